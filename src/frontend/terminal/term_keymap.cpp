// What the terminal reported, as PC keystrokes: the BIOS's scan code and
// character for each key and modifier, the shift flags around it.
#include <cctype>
#include <cstring>

#include "frontend/terminal/term_input.h"
#include "pc/bios/keynames.h"
#include "pc/bios/keys.h"
#include "frakt/base/cp437.h"

namespace frakt {

namespace {

// The PC flags for the terminal's modifiers, keeping which Shift key is held
// when the terminal told us.
uint8_t flags_for(const TermDecoder& d, unsigned mods) {
    uint8_t f = 0;
    if (mods & TERM_MOD_SHIFT) f |= (d.shift & 0x03) ? (d.shift & 0x03) : PC_SHIFT_LEFT;
    if (mods & TERM_MOD_CTRL) f |= PC_SHIFT_CTRL;
    if (mods & TERM_MOD_ALT) f |= PC_SHIFT_ALT;
    return f;
}

// Posts a keystroke with its shift flags. A terminal that reports modifier
// keys has already set them (or the key corrects them); otherwise they are
// held only around this key.
void post_word(TermDecoder& d, uint16_t word, unsigned mods, TermInputOut& out) {
    if (word == 0) return;
    const uint8_t before = d.shift;
    term_post_shift(d, flags_for(d, mods), out);
    out.inputs.push_back(pc_input_key(word));
    if (!d.key_events) term_post_shift(d, before, out);
}

// The column of the key table for these modifiers.
uint16_t word_for(const PcKey* key, unsigned mods) {
    if (!key) return 0;
    if (mods & TERM_MOD_ALT) return key->alt;
    if (mods & TERM_MOD_CTRL) return key->ctrl;
    if (mods & TERM_MOD_SHIFT) return key->shift;
    return key->plain;
}

// The key that carries an ASCII character on a PC keyboard.
const PcKey* key_for_ascii(uint8_t c) {
    if (std::isalpha(c)) {
        const char name[2] = {static_cast<char>(std::toupper(c)), 0};
        return pc_key_by_name(name);
    }
    return pc_key_for_char(c, nullptr);
}

// The German letters sit where a German keyboard has them, so that their scan
// codes are the ones a German keyboard driver stores.
uint8_t scan_for_national(uint8_t c) {
    switch (c) {
    case 0x84: case 0x8E: return 0x28;  // ä Ä
    case 0x94: case 0x99: return 0x27;  // ö Ö
    case 0x81: case 0x9A: return 0x1A;  // ü Ü
    case 0xE1: return 0x0C;             // ß
    default: return 0;
    }
}

}  // namespace

void term_post_shift(TermDecoder& d, uint8_t flags, TermInputOut& out) {
    if (flags == d.shift) return;
    d.shift = flags;
    out.inputs.push_back(pc_input_shift(flags));
}

void term_post_mouse(TermDecoder& d, int col, int row, uint8_t buttons, TermInputOut& out) {
    if (!d.mouse) return;
    int x = (col - 1) * 8, y = (row - 1) * 8;
    x = x < 0 ? 0 : x > 639 ? 639 : x;
    y = y < 0 ? 0 : y > 199 ? 199 : y;
    if (x == d.mouse_x && y == d.mouse_y && buttons == d.buttons) return;
    d.mouse_x = static_cast<int16_t>(x);
    d.mouse_y = static_cast<int16_t>(y);
    d.buttons = buttons;
    out.inputs.push_back(pc_input_mouse(d.mouse_x, d.mouse_y, buttons));
}

void term_key_named(TermDecoder& d, const char* name, unsigned mods, TermInputOut& out) {
    const PcKey* key = pc_key_by_name(name);
    post_word(d, word_for(key, mods), mods, out);
}

void term_key_char(TermDecoder& d, uint8_t c, unsigned mods, TermInputOut& out) {
    const PcKey* key = c < 0x80 ? key_for_ascii(c) : nullptr;
    if (mods & TERM_MOD_ALT) {
        if (key && key->alt) {
            post_word(d, key->alt, mods, out);
            return;
        }
        mods &= ~TERM_MOD_ALT;  // no Alt code: the character itself
    }
    if (mods & TERM_MOD_CTRL) {
        if (key) post_word(d, key->ctrl, mods, out);
        return;
    }
    const uint8_t scan = key ? key->scan : scan_for_national(c);
    post_word(d, static_cast<uint16_t>((scan << 8) | c), mods, out);
}

void term_key_control(TermDecoder& d, uint8_t b, unsigned mods, TermInputOut& out) {
    switch (b) {
    case 0x1B: term_key_named(d, "Esc", mods, out); return;
    case 0x08: case 0x7F: term_key_named(d, "Backspace", mods, out); return;
    case 0x09: term_key_named(d, "Tab", mods, out); return;
    case 0x0D: term_key_named(d, "Enter", mods, out); return;
    case 0x0A: term_key_named(d, "Enter", mods | TERM_MOD_CTRL, out); return;
    case 0x00: term_key_char(d, '2', mods | TERM_MOD_CTRL, out); return;
    case 0x1C: term_key_char(d, '\\', mods | TERM_MOD_CTRL, out); return;
    case 0x1D: term_key_char(d, ']', mods | TERM_MOD_CTRL, out); return;
    case 0x1E: term_key_char(d, '6', mods | TERM_MOD_CTRL, out); return;
    case 0x1F: term_key_char(d, '-', mods | TERM_MOD_CTRL, out); return;
    default:
        if (b >= 0x01 && b <= 0x1A) term_key_char(d, static_cast<uint8_t>('a' + b - 1), mods | TERM_MOD_CTRL, out);
        return;
    }
}

void term_key_unicode(TermDecoder& d, uint32_t cp, unsigned mods, TermInputOut& out) {
    if (cp < 0x20 || cp == 0x7F) {
        term_key_control(d, static_cast<uint8_t>(cp), mods, out);
        return;
    }
    if (cp < 0x80) {
        term_key_char(d, static_cast<uint8_t>(cp), mods, out);
        return;
    }
    if (cp > 0x10FFFF) return;
    const int b = cp437_from_unicode(static_cast<char32_t>(cp));
    // Code points that stand for the glyphs of the control range would type
    // control codes; they are not characters one types.
    if (b < 0x80) return;
    term_key_char(d, static_cast<uint8_t>(b), mods, out);
}

namespace {

struct KittyNamed {
    uint32_t code;
    const char* name;
};
constexpr KittyNamed KITTY_NAMED[] = {
    {27, "Esc"},       {13, "Enter"},     {9, "Tab"},        {127, "Backspace"}, {8, "Backspace"},
    {57414, "Enter"},  {57417, "Left"},   {57418, "Right"},  {57419, "Up"},      {57420, "Down"},
    {57421, "PgUp"},   {57422, "PgDn"},   {57423, "Home"},   {57424, "End"},     {57425, "Ins"},
    {57426, "Del"},
};

struct KittyChar {
    uint32_t code;
    char ch;
};
constexpr KittyChar KITTY_KEYPAD[] = {
    {57399, '0'}, {57400, '1'}, {57401, '2'}, {57402, '3'}, {57403, '4'}, {57404, '5'},
    {57405, '6'}, {57406, '7'}, {57407, '8'}, {57408, '9'}, {57409, '.'}, {57410, '/'},
    {57411, '*'}, {57412, '-'}, {57413, '+'}, {57415, '='}, {57416, ','},
};

uint8_t kitty_modifier_bit(uint32_t code) {
    switch (code) {
    case 57441: return PC_SHIFT_LEFT;
    case 57447: return PC_SHIFT_RIGHT;
    case 57442: case 57448: return PC_SHIFT_CTRL;
    case 57443: case 57449: return PC_SHIFT_ALT;
    default: return 0;
    }
}

}  // namespace

void term_key_kitty(TermDecoder& d, uint32_t code, uint32_t shifted, unsigned mods, int event, uint32_t text,
                    TermInputOut& out) {
    if (const uint8_t bit = kitty_modifier_bit(code)) {
        uint8_t flags = d.shift;
        if (event == 3) flags = static_cast<uint8_t>(flags & ~bit);
        else flags |= bit;
        // Releasing one Shift key while the terminal still reports Shift.
        if (event == 3 && (bit & 0x03) && (mods & TERM_MOD_SHIFT) && !(flags & 0x03)) flags |= PC_SHIFT_LEFT;
        term_post_shift(d, flags, out);
        return;
    }
    if (event == 3) return;  // releases matter for the modifiers only
    for (const KittyNamed& k : KITTY_NAMED)
        if (k.code == code) {
            term_key_named(d, k.name, mods, out);
            return;
        }
    for (const KittyChar& k : KITTY_KEYPAD)
        if (k.code == code) {
            term_key_char(d, static_cast<uint8_t>(k.ch), mods, out);
            return;
        }
    if (code >= 0xE000 && code <= 0xF8FF) return;  // other functional keys
    if (mods & (TERM_MOD_ALT | TERM_MOD_CTRL)) {
        // The Alt and Ctrl codes belong to the key, whatever Shift makes of it.
        term_key_unicode(d, code, mods, out);
        return;
    }
    uint32_t ch = code;
    if (text) ch = text;
    else if (mods & TERM_MOD_SHIFT) ch = shifted ? shifted : (code >= 'a' && code <= 'z') ? code - 32 : code;
    else if ((mods & 64) && code >= 'a' && code <= 'z') ch = code - 32;  // caps lock
    term_key_unicode(d, ch, mods, out);
}

bool term_gate_pass(TermGate& g, const HostInput& in, bool hidden, HostInput& pass) {
    pass = in;
    if (hidden) {
        if (in.kind == HostInput::Key) return false;
        if (in.kind == HostInput::Shift) {
            pass.shift = in.shift & g.shift;
            if (pass.shift == g.shift) return false;
        } else if (in.kind == HostInput::Mouse) {
            pass = pc_input_mouse(g.x, g.y, in.buttons & g.buttons);
            if (pass.buttons == g.buttons) return false;
        }
    }
    if (pass.kind == HostInput::Shift) g.shift = pass.shift;
    if (pass.kind == HostInput::Mouse) {
        g.buttons = pass.buttons;
        g.x = pass.x;
        g.y = pass.y;
    }
    return true;
}

}  // namespace frakt
