// The front ends that show the PC to a person: in the terminal the program
// was started from, in a desktop window, or nowhere (headless, for tests and
// scripted runs).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "pc/host.h"

namespace frakt {

// Whose PC a front end shows: the program's name (the window's class and app
// id, the terminal's messages), the window's title, and its icon (a PNG file:
// an absolute path, or a name looked for below the data folders of
// base/data_files.h; empty: none).
struct FrontEndProgram {
    std::string name{}, title{}, icon{};
};

std::unique_ptr<FrontEnd> frontend_headless_create(const std::string& script);
std::unique_ptr<FrontEnd> frontend_terminal_create(const FrontEndProgram& program);
std::unique_ptr<FrontEnd> frontend_window_create(const FrontEndProgram& program);
// The web page's canvas (only in the browser build).
std::unique_ptr<FrontEnd> frontend_web_create();

// Runs program on the PC shown by frontend (already open) and returns its exit
// status; 1 with crash set when it ended on an exception. Afterwards the last
// screen has been presented, the front end closed and the PC shut down.
int frontend_run(FrontEnd& frontend, const std::function<void()>& program, std::string& crash);

}  // namespace frakt
