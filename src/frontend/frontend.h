// The front ends that show the PC to a person: in the terminal frakt was
// started from, in a desktop window, or nowhere (headless, for tests and
// scripted runs).
#pragma once

#include <memory>
#include <string>

#include "pc/host.h"

std::unique_ptr<FrontEnd> frontend_headless_create(const std::string& script);
std::unique_ptr<FrontEnd> frontend_terminal_create();
std::unique_ptr<FrontEnd> frontend_window_create();
// The web page's canvas (only in the browser build).
std::unique_ptr<FrontEnd> frontend_web_create();
