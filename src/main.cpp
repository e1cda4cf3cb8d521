// frakt: builds the emulated PC from the settings, opens a front end and runs
// the program on it. The program takes no command-line arguments.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "app/app.h"
#include "frontend/frontend.h"
#include "pc/host.h"

namespace {

constexpr int EXIT_SETTINGS = 2;

int fail(const std::string& message) {
    std::fprintf(stderr, "frakt: %s\n", message.c_str());
    return EXIT_SETTINGS;
}

// The first signal asks the program to end at its next poll; a second one,
// if it does not, ends frakt the default way.
void on_signal(int sig) {
    pc_request_quit();
    std::signal(sig, SIG_DFL);
}

enum class Choice { Unset, Terminal, Window, Headless };

bool parse_frontend(const char* v, Choice& choice) {
    if (!v || !*v) choice = Choice::Unset;
    else if (!strcasecmp(v, "terminal")) choice = Choice::Terminal;
    else if (!strcasecmp(v, "window")) choice = Choice::Window;
    else if (!strcasecmp(v, "headless")) choice = Choice::Headless;
    else return false;
    return true;
}

// Opens the chosen front end; null with a message when none can be opened.
std::unique_ptr<FrontEnd> open_frontend(Choice choice, const std::string& script, std::string& error) {
    std::string why;
    if (choice == Choice::Headless) {
        auto fe = frontend_headless_create(script);
        if (!fe || !fe->open(why)) { error = why.empty() ? "the headless front end is not available" : why; return nullptr; }
        return fe;
    }
    if (choice == Choice::Window ||
        (choice == Choice::Unset && (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")))) {
        auto fe = frontend_window_create();
        if (fe && fe->open(why)) return fe;
        std::string msg = "cannot open the window" + (why.empty() ? std::string(" (not built in)") : ": " + why);
        if (choice == Choice::Window) { error = msg; return nullptr; }
        std::fprintf(stderr, "frakt: %s; using the terminal\n", msg.c_str());
        why.clear();
    }
    auto fe = frontend_terminal_create();
    if (fe && fe->open(why)) return fe;
    error = "cannot use the terminal" + (why.empty() ? std::string(" (not built in)") : ": " + why);
    return nullptr;
}

}  // namespace

int main() {
    PcConfig config;
    std::string error;
    if (!pc_config_from_env(config, error)) return fail(error);

    Choice choice;
    const char* frontend_name = std::getenv("FRAKT_FRONTEND");
    if (!parse_frontend(frontend_name, choice))
        return fail(std::string("FRAKT_FRONTEND=") + frontend_name +
                    ": unknown front end (use terminal, window or headless)");
    const char* script_env = std::getenv("FRAKT_SCRIPT");
    std::string script = script_env ? script_env : "";
    if (!script.empty() && choice != Choice::Headless)
        return fail("FRAKT_SCRIPT is used only with FRAKT_FRONTEND=headless");

    // Every setting is checked before anything is drawn.
    if (!pc_init(config, error)) return fail(error);
    // Installed before the front end opens, so that a front end with its own
    // handling of these signals (the terminal's) keeps it.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) std::signal(sig, on_signal);
    std::unique_ptr<FrontEnd> frontend = open_frontend(choice, script, error);
    if (!frontend) {
        pc_shutdown();
        return fail(error);
    }
    pc_set_frontend(frontend.get());

    int status = 0;
    std::string crash;
    try {
        status = pc_run(app_main);
    } catch (const std::exception& e) {
        crash = e.what();
        status = 1;
    } catch (...) {
        crash = "unknown exception";
        status = 1;
    }
    // The front end gives the terminal or window back on every way out.
    try {
        pc_present_now();
    } catch (...) {
    }
    frontend->close();
    pc_set_frontend(nullptr);
    pc_shutdown();
    if (!crash.empty()) std::fprintf(stderr, "frakt: internal error: %s\n", crash.c_str());
    return status;
}
