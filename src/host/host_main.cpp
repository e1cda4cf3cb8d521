// The host entry (frakt/host/host_main.h): builds the emulated PC from the
// settings, opens a front end and runs the program on it. A program on the PC
// takes no arguments; on the host it answers --help and --version and refuses
// anything else.
#include <signal.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "frakt/host/host_main.h"
#include "base/data_files.h"
#include "frakt/base/end_signals.h"
#include "frontend/frontend.h"
#include "pc/host.h"
#include "frakt/support/lang.h"

// The data folder relative to the installed host_main.h's folder; the build
// defines it.
#ifndef FRAKT_DATA_FROM_HEADER
#define FRAKT_DATA_FROM_HEADER "../../../share"
#endif

namespace frakt {

namespace {

constexpr int EXIT_SETTINGS = 2;

// The program being run: its name starts every message.
const HostProgram* g_program = nullptr;
const char* g_name = "";

int fail(const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", g_name, message.c_str());
    return EXIT_SETTINGS;
}

// Answers the command line. True when the program is to run; otherwise
// `status` is what it exits with, and nothing has been drawn.
bool parse_arguments(int argc, char** argv, int& status) {
    if (argc <= 1) return true;
    const std::string first = argv[1];
    const bool help = first == "--help" || first == "-h", version = first == "--version";
    if (argc == 2 && help) {
        if (g_program->usage) std::fputs(g_program->usage, stdout);
        else std::printf("Usage: %s [--help | --version]\n", g_name);
        status = 0;
    } else if (argc == 2 && version) {
        if (g_program->version) std::printf("%s %s\n", g_name, g_program->version);
        else std::printf("%s\n", g_name);
        status = 0;
    } else {
        const bool known = help || version;
        std::fprintf(stderr, "%s: %s '%s'; see '%s --help'\n", g_name,
                     known ? "unexpected argument" : "unknown argument", known ? argv[2] : argv[1], g_name);
        status = EXIT_SETTINGS;
    }
    std::fflush(stdout);
    return false;
}

// The quit signals (frakt/base/end_signals.h: SIGTERM, SIGINT, SIGHUP, SIGQUIT,
// SIGUSR1, SIGALRM, SIGPIPE, SIGXCPU and every other one whose default would
// end the process, but the crash signals and SIGXFSZ): the first asks the
// program to end at its next poll (the host then gives the terminal or window
// back, removes a file in the making, ends the shell's jobs and ends by that
// signal); a second, if the program has not ended yet, ends the process at
// once with the command shell's jobs.
void on_quit_signal(int sig) {
    if (pc_quit_signal() == 0) {
        pc_request_quit_for_signal(sig);
        return;
    }
    pc_shell_sessions_end_from_signal();
    std::signal(sig, SIG_DFL);
    raise(sig);  // delivered when the handler returns
}

struct sigaction g_crash_old[NSIG];

// A crash takes the command shell's jobs along, then the previous action
// (the default, or a sanitizer's report) takes over: a fault happens again
// when the handler returns, a signal sent from outside is sent again, and so
// are a trap and a refused system call, which do not happen again by
// themselves.
void on_crash(int sig, siginfo_t* info, void*) {
    pc_shell_sessions_end_from_signal();
    sigaction(sig, &g_crash_old[sig], nullptr);
    if (!info || info->si_code <= 0 || sig == SIGTRAP || sig == SIGSYS) raise(sig);
}

void install_signals() {
    sigset_t quit, crash;
    end_signals_quit(quit);
    end_signals_crash(crash);
    struct sigaction sa {};
    sa.sa_mask = quit;
    sa.sa_flags = SA_RESTART;
    sa.sa_handler = on_quit_signal;
    struct sigaction crash_sa {};
    sigemptyset(&crash_sa.sa_mask);
    crash_sa.sa_flags = SA_SIGINFO;
    crash_sa.sa_sigaction = on_crash;
    for (int s = 1; s < NSIG; ++s) {
        if (sigismember(&quit, s) == 1) sigaction(s, &sa, nullptr);
        else if (sigismember(&crash, s) == 1) sigaction(s, &crash_sa, &g_crash_old[s]);
    }
    // A write past the file-size limit fails (EFBIG) and takes the way of a
    // full disk, instead of ending the program in the middle of it.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, nullptr);
    // A parent may have left them blocked; the host's own ending needs them.
    sigprocmask(SIG_UNBLOCK, &quit, nullptr);
}

// Once the program has ended, the process ends as it did. The terminal is
// given back in its line mode before the process is gone (and it may still
// wait for the second of the shell's jobs): a Ctrl+C, Ctrl+\ or Ctrl+Z typed then, or
// a quit signal sent then, waits blocked and goes with the exit. A signal that
// had already asked for the end still ends the process (end_by_signal).
void hold_signals_to_the_end() {
    sigset_t hold;
    end_signals_quit(hold);
    sigaddset(&hold, SIGTSTP);
    sigprocmask(SIG_BLOCK, &hold, nullptr);
}

// The program, with the signals held from its end on, whichever way it
// ends (a return, pc_exit, an exception).
void run_program() {
    struct HoldAtEnd {
        ~HoldAtEnd() { hold_signals_to_the_end(); }
    } hold;
    g_program->entry();
}

// After a quit signal, the process ends as that signal's default action
// would, so that its parent sees why (status 128 + n in a shell).
[[noreturn]] void end_by_signal(int sig) {
    std::fflush(nullptr);
    std::signal(sig, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    sigprocmask(SIG_UNBLOCK, &one, nullptr);
    raise(sig);
    _exit(128 + sig);  // not reached: the default action of these signals ends the process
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
    FrontEndProgram shown;
    shown.name = g_name;
    shown.title = g_program->title ? g_program->title : g_name;
    if (g_program->icon) shown.icon = g_program->icon;
    std::string why;
    if (choice == Choice::Headless) {
        auto fe = frontend_headless_create(script);
        if (!fe || !fe->open(why)) { error = why.empty() ? "the headless front end is not available" : why; return nullptr; }
        return fe;
    }
    if (choice == Choice::Window ||
        (choice == Choice::Unset && (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")))) {
        auto fe = frontend_window_create(shown);
        if (fe && fe->open(why)) return fe;
        std::string msg = "cannot open the window" + (why.empty() ? std::string(" (not built in)") : ": " + why);
        if (choice == Choice::Window) { error = msg; return nullptr; }
        std::fprintf(stderr, "%s: %s; using the terminal\n", g_name, msg.c_str());
        why.clear();
    }
    auto fe = frontend_terminal_create(shown);
    if (fe && fe->open(why)) return fe;
    error = "cannot use the terminal" + (why.empty() ? std::string(" (not built in)") : ": " + why);
    return nullptr;
}

// The data folder of the installation whose headers the program was compiled
// with: relative to the folder of host_main.h as the library was configured
// to be installed. Empty when that place is not known.
std::string library_data_folder(const HostProgram& program) {
    if (!program.library_header || program.library_header[0] != '/') return {};
    const std::filesystem::path header(program.library_header);
    return (header.parent_path() / FRAKT_DATA_FROM_HEADER).lexically_normal().string();
}

// The program's name: as given, else the name it was started by.
const char* program_name(const HostProgram& program, int argc, char** argv) {
    if (program.name && *program.name) return program.name;
    if (argc < 1 || !argv[0] || !*argv[0]) return "program";
    const char* slash = std::strrchr(argv[0], '/');
    return slash ? slash + 1 : argv[0];
}

}  // namespace

int host_main(int argc, char** argv, const HostProgram& program) {
    g_program = &program;
    g_name = program_name(program, argc, argv);
    int argument_status = 0;
    if (!parse_arguments(argc, argv, argument_status)) return argument_status;

    PcConfig config;
    std::string error;
    if (!pc_config_from_env(config, error)) return fail(error);

    Choice choice;
    const char* frontend_name = std::getenv("FRAKT_FRONTEND");
    if (!parse_frontend(frontend_name, choice))
        return fail(std::string("FRAKT_FRONTEND=") + frontend_name +
                    ": unknown front end (use terminal, window or headless)");
    // The language of the library's texts on the PC's screen; LANG is not
    // followed, German is the library's own (a program may choose at its start).
    const char* lang_name = std::getenv("FRAKT_LANG");
    const int lang = lang_parse(lang_name);
    if (lang < 0) return fail(std::string("FRAKT_LANG=") + lang_name + ": unknown language (use de or en)");
    lang_set(lang);
    const char* script_env = std::getenv("FRAKT_SCRIPT");
    std::string script = script_env ? script_env : "";
    if (!script.empty() && choice != Choice::Headless)
        return fail("FRAKT_SCRIPT is used only with FRAKT_FRONTEND=headless");

    if (!program.entry) return fail("the program has no entry function");
    if (const std::string folder = library_data_folder(program); !folder.empty())
        data_file_set_library_folder(folder);

    // Every setting is checked before anything is drawn.
    if (!pc_init(config, error)) return fail(error);
    // Installed before the front end opens, so that a front end with its own
    // handling of these signals (the terminal's) keeps it and hands crashes on.
    install_signals();
    std::unique_ptr<FrontEnd> frontend = open_frontend(choice, script, error);
    if (!frontend) {
        pc_shutdown();
        return fail(error);
    }

    // The front end gives the terminal or window back on every way out.
    std::string crash;
    int status = frontend_run(*frontend, run_program, crash);
    if (!crash.empty()) std::fprintf(stderr, "%s: internal error: %s\n", g_name, crash.c_str());
    if (const int sig = pc_quit_signal()) end_by_signal(sig);
    return status;
}

}  // namespace frakt
