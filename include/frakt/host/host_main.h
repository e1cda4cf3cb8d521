// The host entry: the one `main` of every program on the emulated PC.
//
// A program of this library is a function that runs on the PC (it draws with
// the layers' calls and ends by returning or by pc_exit). host_main does the
// rest, the same way for every program: it answers --help and --version and
// refuses any other argument; reads the PC's settings, the FRAKT_ variables
// (FRAKT_FRONTEND, FRAKT_DRIVE_x, FRAKT_ADAPTER, FRAKT_MOUSE, FRAKT_LANG,
// FRAKT_SCRIPT, ...: they are the library's, as SDL_ variables are SDL's, and
// mean the same in every program) and checks them all before anything is
// drawn; opens the window, the terminal or no screen at all (headless) and
// falls back to the terminal when no window can be opened; runs the program
// there; and gives the terminal or window back on every way out. Messages go
// to stderr as "<name>: ...". The exit status is the program's (0 when its
// function returns, the value given to pc_exit), 2 for a bad argument or
// setting, 1 when the program ended on an exception ("<name>: internal
// error: ..."); a quit signal (SIGTERM, SIGINT, SIGHUP, ...) ends the
// program at its next poll, and then the process by that signal (128 + n in
// a shell), with every job still running in the PC's command shell; a second
// one ends it at once.
//
//     int main(int argc, char** argv) {
//         return frakt::host_main(argc, argv, {.name = "hello", .version = "1.0",
//                                              .usage = "Usage: hello\n", .entry = hello});
//     }
//
// In the browser build the same call runs the program on the page's canvas
// (no arguments, fixed settings, drive C: in the page's storage) and tells
// the page how it ended.
#pragma once

#include "frakt/base/namespace.h"

namespace frakt {

struct HostProgram {
    // The program's name: in messages ("hello: ..."), --version, the
    // window's class and app id (the name of its desktop entry).
    const char* name = nullptr;
    const char* version = nullptr;  // --version prints "<name> <version>"
    const char* usage = nullptr;    // --help prints it as it is
    // The program itself, run on the PC's thread.
    void (*entry)() = nullptr;
    // The window's title; null: the name.
    const char* title = nullptr;
    // The window's icon, a PNG file: an absolute path, or a name looked for
    // like the library's files (e.g. "icons/hicolor/48x48/apps/hello.png"
    // below share/ beside the program, or ../share). Null: the desktop's own.
    const char* icon = nullptr;
    // Where the program found this header when it was compiled: the
    // library's own files (the PC's font) are installed beside the headers
    // (share/ beside include/), so a program built against a package finds
    // them there, wherever the package was moved. A program looks for them
    // beside itself first (share/, ../share), then there, then where the
    // library was configured to be installed. Leave it.
    const char* library_header = __FILE__;
};

// Runs `program` as described above and returns the process's exit status
// (or does not return, when a signal ends the process). Call it once, from
// main, on the main thread.
int host_main(int argc, char** argv, const HostProgram& program);

}  // namespace frakt
