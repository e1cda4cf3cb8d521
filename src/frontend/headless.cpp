// Headless front end. Placeholder.
#include "frontend/frontend.h"

std::unique_ptr<FrontEnd> frontend_headless_create(const std::string&) { return nullptr; }
