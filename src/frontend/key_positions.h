// The PC scan code of each key position of a PC keyboard, as the window and
// the web page name their keys: by the key's USB HID usage (the numbers of
// SDL's scan codes) and by the name a browser gives it (KeyboardEvent.code).
#pragma once

#include <cstdint>
#include <string_view>

#include "frakt/base/namespace.h"

namespace frakt {

// The scan code of the key with this USB HID usage (keyboard page), 0 for
// none.
uint8_t key_position_scan_by_usage(unsigned usage);

// The scan code of the key with this KeyboardEvent.code ("KeyA", "Numpad7",
// "ArrowUp", ...), 0 for none.
uint8_t key_position_scan_by_code(std::string_view code);

}  // namespace frakt
