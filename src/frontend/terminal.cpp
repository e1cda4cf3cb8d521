// Terminal front end. Placeholder.
#include "frontend/frontend.h"

std::unique_ptr<FrontEnd> frontend_terminal_create() { return nullptr; }
