// frakt in the browser: builds the emulated PC with drive C: in the page's
// storage (mounted by the page before the program starts), opens the page's
// front end and runs the program on it. The browser has no environment of its
// own; the PC's settings are fixed here.
#include <emscripten.h>

#include <cstring>
#include <memory>
#include <string>

#include "app/app.h"
#include "frontend/frontend.h"
#include "pc/host.h"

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

int main() {
    PcConfig config;
    config.getenv = web_getenv;
    std::string error;
    if (!pc_config_from_env(config, error) || !pc_init(config, error)) {
        tell_page("frakt cannot start: " + error);
        return 2;
    }
    std::unique_ptr<FrontEnd> frontend = frontend_web_create();
    frontend->open(error);
    std::string crash;
    int status = frontend_run(*frontend, app_main, crash);
    tell_page(crash.empty() ? "frakt has ended (exit status " + std::to_string(status) + "); reload the page to start it again."
                            : "frakt stopped on an internal error: " + crash);
    return status;
}
