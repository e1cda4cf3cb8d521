// The two failure paths of the user interface: the DOS critical-error handler
// (a failing device during a DOS call asks the user to retry or to give up;
// giving up makes that call fail and the program goes on) and err_fatal, the
// end of the program when heap memory runs out. The boxes speak the language
// chosen (lang_set).
//
// Both show their boxes with msg_box (frakt/dialog/msg.h), a layer above this
// one: the one call upwards in the library. It stays so on purpose. Memory
// runs out in the window layer and the menus as well as in the dialogs, and
// each ends through err_fatal; moved up into the dialogs, err_fatal would
// turn those calls upwards instead, and a box handed down at run time could
// be missing when the first allocation fails. The library is one archive, so
// a program links both either way.
#pragma once

#include <cstdint>

#include "frakt/base/namespace.h"

namespace frakt {

// The critical-error handler's answers, as DOS takes them in AL.
enum : uint8_t {
    ERR_CRIT_RETRY = 1,  // DOS repeats the operation
    ERR_CRIT_FAIL = 3,   // the interrupted DOS call fails (carry set)
};

// Makes err_crit_handler the critical-error handler of the PC (interrupt
// 24h), through a small entry routine that passes it (error code, AX, BP, SI)
// and hands its answer back. Installing it again changes nothing.
void err_install_crit();

// Asks the user about a failed device. ax: bit 15 (bit 7 of AH) clear for a
// disk, whose drive is the low byte (0 = A:); set for another device, which
// cannot be retried. Returns ERR_CRIT_RETRY when the user chose to retry a
// disk access, else ERR_CRIT_FAIL. The error code, bp and si are not used.
int16_t err_crit_handler(uint16_t code, uint16_t ax, uint16_t bp, uint16_t si);

// Out of heap memory: shows the run-time error box, waits for Esc and ends
// the program through the normal exit path with status 0.
[[noreturn]] void err_fatal();

}  // namespace frakt
