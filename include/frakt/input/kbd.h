// The keyboard and the clock as the BIOS delivers them: key codes, reading a
// key, the shift flags, the tick count; the code of Alt plus a hotkey
// character; and two small range operations for list navigation.
#pragma once

#include <array>
#include <cstdint>

#include "frakt/base/namespace.h"

namespace frakt {

// One keystroke: the character code (1..255) when the BIOS gives one, else
// 256 + the scan code; 0 for no key.
using KeyCode = uint16_t;

// Keys the user interface uses.
enum : KeyCode {
    KEY_NONE = 0,
    KEY_CTRL_U = 21,
    KEY_CTRL_Y = 25,
    KEY_BACKSPACE = 8,
    KEY_TAB = 9,
    KEY_ENTER = 13,
    KEY_ESC = 27,
    KEY_SPACE = 32,
    KEY_EXTENDED = 256,       // 256 + scan code for keys without a character
    KEY_SHIFT_TAB = 271,
    KEY_F1 = 315,
    KEY_F2 = 316,
    KEY_F3 = 317,
    KEY_F4 = 318,
    KEY_F5 = 319,
    KEY_F6 = 320,
    KEY_F7 = 321,
    KEY_F8 = 322,
    KEY_F9 = 323,
    KEY_F10 = 324,
    KEY_HOME = 327,
    KEY_UP = 328,
    KEY_PGUP = 329,
    KEY_LEFT = 331,
    KEY_RIGHT = 333,
    KEY_END = 335,
    KEY_DOWN = 336,
    KEY_PGDN = 337,
    KEY_INS = 338,
    KEY_DEL = 339,
    KEY_CTRL_LEFT = 371,
    KEY_CTRL_RIGHT = 372,
};

// Bits of the BIOS shift-flags byte.
enum : uint16_t {
    KBD_RIGHT_SHIFT = 0x01,
    KBD_LEFT_SHIFT = 0x02,
    KBD_CTRL = 0x04,
    KBD_ALT = 0x08,
    KBD_SCROLL_LOCK = 0x10,
    KBD_NUM_LOCK = 0x20,
    KBD_CAPS_LOCK = 0x40,
    KBD_INSERT = 0x80,
};

// The KeyCode of Alt plus each character, indexed by the (upper-case)
// character: 256 + the scan code of the key that carries it on the standard
// PC keyboard, for the letters, the digits, '-' and '='; 0 for every other
// character (no key).
extern const std::array<KeyCode, 256> KBD_ALT_CODES;

// The next key, removed from the keyboard buffer; 0 at once when none waits.
KeyCode kbd_read_key();
// 1 when a key waits in the buffer (DOS input status), else 0.
int16_t kbd_key_waiting();
// The BIOS shift-flags byte.
uint16_t kbd_shift_state();
// BIOS clock ticks since midnight (about 18.2 per second).
uint32_t clk_ticks();
// The KeyCode of Alt plus ch, after upper-casing ch with txt_upcase_char.
// 0 for characters outside KBD_ALT_CODES' keys (and for values outside a
// character's range).
KeyCode kbd_alt_code(int ch);

// v when low <= v <= high; high when v < low; low when v > high (signed).
int16_t cycle_range(int16_t low, int16_t high, int16_t v);
// low when v < low, high when v > high, else v (unsigned).
uint16_t clamp_range(uint16_t low, uint16_t high, uint16_t v);

}  // namespace frakt
