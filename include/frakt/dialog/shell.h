// The command shell: after a confirmation box, a second, interactive command
// processor (COMSPEC) runs on the text screen until the user types EXIT; then
// the whole screen, the hardware cursor's shape and the mouse driver's state
// come back as they were. The box speaks the language chosen (lang_set).
#pragma once

#include <cstdint>

#include "frakt/base/namespace.h"

namespace frakt {

// Bytes of the saved screen: a ScreenRect of the whole 80 x 25 screen.
inline constexpr int SHELL_SCREEN_BYTES = 4 + 80 * 25 * 2;

// 1, or 0 when the command processor could not be started (no COMSPEC, too
// little memory, not runnable); declining in the box gives 1 as well. Out of
// heap memory for the screen copy ends the program through err_fatal.
int16_t dlg_shell();

}  // namespace frakt
