// The host entry in the browser (frakt/host/host_main.h): builds the emulated
// PC with drive C: in the page's storage (mounted by the page before the
// program starts), opens the page's front end and runs the program on it.
// The browser has no environment of its own; the PC's settings are fixed
// here, and the command line is not looked at.
#include <emscripten.h>

#include <cstring>
#include <memory>
#include <string>

#include "frakt/host/host_main.h"
#include "frontend/frontend.h"
#include "pc/host.h"

namespace frakt {

namespace {

// The PC's environment: C: is the folder the page keeps in IndexedDB, and
// there is no command processor to start.
const char* web_getenv(const char* name) {
    if (!std::strcmp(name, "FRAKT_DRIVE_C")) return "/c";
    if (!std::strcmp(name, "COMSPEC")) return "";
    return nullptr;
}

void tell_page(const std::string& line) {
    EM_ASM({ if (Module['frakt'] && Module['frakt'].ended) Module['frakt'].ended(UTF8ToString($0)); },
           line.c_str());
}

}  // namespace

int host_main(int, char**, const HostProgram& program) {
    const std::string name = program.name && *program.name ? program.name : "The program";
    PcConfig config;
    config.getenv = web_getenv;
    std::string error;
    if (!program.entry) error = "it has no entry function";
    if (!error.empty() || !pc_config_from_env(config, error) || !pc_init(config, error)) {
        tell_page(name + " cannot start: " + error);
        return 2;
    }
    std::unique_ptr<FrontEnd> frontend = frontend_web_create();
    frontend->open(error);
    std::string crash;
    int status = frontend_run(*frontend, program.entry, crash);
    tell_page(crash.empty() ? name + " has ended (exit status " + std::to_string(status) +
                                  "); reload the page to start it again."
                            : name + " stopped on an internal error: " + crash);
    return status;
}

}  // namespace frakt
