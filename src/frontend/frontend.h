// The front ends that show the PC to a person: in the terminal frakt was
// started from, in a desktop window, or nowhere (headless, for tests and
// scripted runs).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "pc/host.h"

namespace frakt {

std::unique_ptr<FrontEnd> frontend_headless_create(const std::string& script);
std::unique_ptr<FrontEnd> frontend_terminal_create();
std::unique_ptr<FrontEnd> frontend_window_create();
// The web page's canvas (only in the browser build).
std::unique_ptr<FrontEnd> frontend_web_create();

// Runs program on the PC shown by frontend (already open) and returns its exit
// status; 1 with crash set when it ended on an exception. Afterwards the last
// screen has been presented, the front end closed and the PC shut down.
int frontend_run(FrontEnd& frontend, const std::function<void()>& program, std::string& crash);

}  // namespace frakt
