// See end_signals.h.
#include "frakt/base/end_signals.h"

namespace frakt {

namespace {

// Those of the fixed numbers whose default action ends the process
// (signal(7)); the real-time signals are added from their range.
constexpr int kQuit[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
constexpr int kCrash[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

}  // namespace

void end_signals_quit(sigset_t& set) {
    sigemptyset(&set);
    for (int sig : kQuit) sigaddset(&set, sig);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    // SIGRTMIN is what the C library leaves to programs: the ones below it
    // are its own.
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
#endif
}

void end_signals_crash(sigset_t& set) {
    sigemptyset(&set);
    for (int sig : kCrash) sigaddset(&set, sig);
}

}  // namespace frakt
