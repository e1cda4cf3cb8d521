// Window front end. Placeholder.
#include "frontend/frontend.h"

std::unique_ptr<FrontEnd> frontend_window_create() { return nullptr; }
