// A PC without pseudo-terminals (the browser): no host program can run, so
// every start of the command processor fails as for a missing program, and
// no shell's session is ever left to end. The front end is told, so that the
// person learns why nothing happened.
#ifdef FRAKT_NO_PTY
#include <cerrno>

#include "pc/exec/exec.h"
#include "pc/host.h"

namespace frakt {

PcShellResult pc_shell_run(const std::string&, const std::vector<std::string>&, const std::vector<std::string>&,
                           const std::string&) {
    if (FrontEnd* frontend = pc_get_frontend()) frontend->notice(FrontEnd::Notice::NoCommandProcessor);
    PcShellResult result;
    result.error = ENOENT;
    return result;
}

void pc_sessions_finish() {}
void pc_shell_sessions_end_from_signal() {}

}  // namespace frakt
#endif
