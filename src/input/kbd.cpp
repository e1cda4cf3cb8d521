// Keyboard, shift flags and clock through the BIOS and DOS services.
#include "frakt/input/kbd.h"

#include <array>

#include "frakt/pc/pc.h"
#include "frakt/support/txt.h"

namespace frakt {

namespace {

constexpr std::array<KeyCode, 256> make_alt_codes() {
    std::array<KeyCode, 256> t{};
    // Scan codes of the letter keys, A to Z, on the standard key positions.
    constexpr uint8_t letters[26] = {
        0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
        0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
    };
    for (int i = 0; i < 26; ++i) t['A' + i] = static_cast<KeyCode>(256 + letters[i]);
    // With Alt the top row gives its own codes: 1..9 are 78h..80h, 0 is 81h.
    for (int i = 1; i <= 9; ++i) t['0' + i] = static_cast<KeyCode>(256 + 0x77 + i);
    t['0'] = 256 + 0x81;
    t['-'] = 256 + 0x82;
    t['='] = 256 + 0x83;
    return t;
}

}  // namespace

const std::array<KeyCode, 256> KBD_ALT_CODES = make_alt_codes();

int16_t kbd_key_waiting() {
    Regs r;
    r.set_ah(0x0B);
    pc_int(0x21, r);
    return r.al() != 0 ? 1 : 0;
}

KeyCode kbd_read_key() {
    if (!kbd_key_waiting()) return 0;
    Regs r;
    r.set_ah(0x00);
    pc_int(0x16, r);
    if (r.al() != 0) return r.al();
    return static_cast<KeyCode>(256 + r.ah());
}

uint16_t kbd_shift_state() {
    Regs r;
    r.set_ah(0x02);
    pc_int(0x16, r);
    return r.al();
}

uint32_t clk_ticks() {
    Regs r;
    r.set_ah(0x00);
    pc_int(0x1A, r);
    return (static_cast<uint32_t>(r.cx) << 16) | r.dx;
}

KeyCode kbd_alt_code(int ch) {
    int c = txt_upcase_char(ch);
    if (c < 0 || c > 255) return 0;
    return KBD_ALT_CODES[c];
}

int16_t cycle_range(int16_t low, int16_t high, int16_t v) {
    if (v < low) return high;
    if (v > high) return low;
    return v;
}

uint16_t clamp_range(uint16_t low, uint16_t high, uint16_t v) {
    if (v < low) return low;
    if (v > high) return high;
    return v;
}

}  // namespace frakt
