// The signals whose default action ends a process, sorted by how the
// library's programs end on them. What the default would end at once, the
// host entry (frakt/host/host_main.h) ends its own way: the terminal or
// window given back, a file in the making removed, the command shell's jobs
// ended, and then the same signal again, so that a parent still sees why
// (128 + n in a shell). A host tool that ends on its own (frakt-png) sorts
// them the same way.
//
// - The quit signals (end_signals_quit): every such signal that a program
//   can catch, but those below. They end a program as SIGTERM does: at its
//   next poll, the long way.
// - The crash signals (end_signals_crash): SIGSEGV, SIGBUS, SIGFPE, SIGILL,
//   SIGABRT, SIGTRAP, SIGSYS. The program's own fault (or sent as one): its
//   state is not to be trusted, so only what is safe in a handler is done,
//   and the signal's previous action follows at once.
// - SIGXFSZ is ignored instead: a write past the file-size limit then fails
//   with EFBIG, as on a full disk, and the usual error path runs.
// - SIGKILL and SIGSTOP cannot be caught.
//
// The sets are filled with plain calls (sigemptyset, sigaddset), so a
// handler may use them.
#pragma once

#include <signal.h>

#include "frakt/base/namespace.h"

namespace frakt {

// Fills set with the quit signals (and nothing else).
void end_signals_quit(sigset_t& set);
// Fills set with the crash signals (and nothing else).
void end_signals_crash(sigset_t& set);

}  // namespace frakt
