// The host entry in the browser (frakt/host/host_main.h): builds the emulated
// PC with drive C: in the page's storage (mounted by the page before the
// program starts), opens the page's front end and runs the program on it.
// The page's environment is what the page set before main (its language
// switch); the PC's other settings are fixed here, and the command line is
// not looked at.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "frakt/host/host_main.h"
#include "frakt/support/lang.h"
#include "frontend/frontend.h"
#include "pc/host.h"

extern "C" void frakt_web_fine_file_times();  // web_library.js

namespace frakt {

namespace {

// The PC's environment: C: is the folder the page keeps in IndexedDB; the
// command processor is named, as on a PC, but the browser can start no
// program, so its start fails and the page says why. FRAKT_LANG comes from
// the page, as it comes from the shell on the host, and reaches the PC's
// environment too.
const char* web_getenv(const char* name) {
    if (!std::strcmp(name, "FRAKT_DRIVE_C")) return "/c";
    if (!std::strcmp(name, "COMSPEC")) return "COMMAND.COM";
    if (!std::strcmp(name, "FRAKT_LANG")) return std::getenv("FRAKT_LANG");
    return nullptr;
}

void tell_page(const std::string& line) {
    EM_ASM({ if (Module['frakt'] && Module['frakt'].ended) Module['frakt'].ended(UTF8ToString($0)); },
           line.c_str());
}

}  // namespace

int host_main(int, char**, const HostProgram& program) {
    const std::string name = program.name && *program.name ? program.name : "The program";
    frakt_web_fine_file_times();
    PcConfig config;
    config.getenv = web_getenv;
    std::string error;
    if (!program.entry) error = "it has no entry function";
    if (!error.empty() || !pc_config_from_env(config, error) || !pc_init(config, error)) {
        tell_page(name + " cannot start: " + error);
        return 2;
    }
    // The language of the library's texts, as the page's switch chose it
    // (the page sets only de or en).
    const char* lang_name = std::getenv("FRAKT_LANG");
    const int lang = lang_parse(lang_name);
    if (lang < 0) {
        tell_page(name + " cannot start: FRAKT_LANG=" + lang_name + ": unknown language (use de or en)");
        return 2;
    }
    lang_set(lang);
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
