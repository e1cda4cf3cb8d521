// The keys of a standard PC keyboard as the BIOS reports them: the scan code
// of each key and the character (or extended code) it gives alone, with Shift,
// with Ctrl and with Alt. Front ends and the key-name parser turn host keys
// into these (scan code, character) pairs.
#pragma once

#include <cstdint>

#include "frakt/base/namespace.h"

namespace frakt {

struct PcKey {
    const char* name;   // "A", "1", "Enter", "F1", "Up", ...
    uint8_t scan;       // make code of the key
    // Each of the four entries is (scan << 8) | character as the BIOS stores
    // it in the keyboard buffer, 0 when the combination gives no key.
    uint16_t plain, shift, ctrl, alt;
};

// Shift-flag bits of the BIOS data area byte 0040:0017.
enum : uint8_t {
    PC_SHIFT_RIGHT = 0x01,
    PC_SHIFT_LEFT = 0x02,
    PC_SHIFT_CTRL = 0x04,
    PC_SHIFT_ALT = 0x08,
    PC_SHIFT_SCROLL = 0x10,
    PC_SHIFT_NUM = 0x20,
    PC_SHIFT_CAPS = 0x40,
    PC_SHIFT_INSERT = 0x80,
};

// Scan codes of the keys without a character.
enum : uint8_t {
    PC_SCAN_ESC = 0x01, PC_SCAN_BACKSPACE = 0x0E, PC_SCAN_TAB = 0x0F, PC_SCAN_ENTER = 0x1C,
    PC_SCAN_SPACE = 0x39,
    PC_SCAN_F1 = 0x3B, PC_SCAN_F2, PC_SCAN_F3, PC_SCAN_F4, PC_SCAN_F5, PC_SCAN_F6,
    PC_SCAN_F7, PC_SCAN_F8, PC_SCAN_F9, PC_SCAN_F10,
    PC_SCAN_HOME = 0x47, PC_SCAN_UP = 0x48, PC_SCAN_PGUP = 0x49, PC_SCAN_LEFT = 0x4B,
    PC_SCAN_RIGHT = 0x4D, PC_SCAN_END = 0x4F, PC_SCAN_DOWN = 0x50, PC_SCAN_PGDN = 0x51,
    PC_SCAN_INS = 0x52, PC_SCAN_DEL = 0x53,
    PC_SCAN_F11 = 0x57, PC_SCAN_F12 = 0x58,
};

// The table of keys, ended by an entry with a null name.
extern const PcKey PC_KEYS[];

// The key with this name (case-insensitive for names longer than one
// character; "a" and "A" are the same key), or null.
const PcKey* pc_key_by_name(const char* name);
// The key whose plain or shifted character is ch (ASCII), or null; *shifted
// tells whether Shift is needed.
const PcKey* pc_key_for_char(uint8_t ch, bool* shifted);
// The key with this scan code, or null.
const PcKey* pc_key_by_scan(uint8_t scan);

}  // namespace frakt
