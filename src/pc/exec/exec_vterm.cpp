// The shell's terminal: libvterm emulates it, and its cells become the PC's
// text screen. Keys of the PC keyboard go in through the emulator, so cursor
// keys follow the shell's cursor-key mode.
#include <vterm.h>

#include <climits>
#include <cstring>
#include <utility>

#include "pc/exec/exec.h"
#include "pc/internal.h"
#include "pc/bios/keys.h"
#include "frakt/base/cp437.h"

namespace frakt {

namespace {

// The emulator's size and the row stride in text memory; exec_pty.cpp gives the pty the same 25 by
// 80, and the two must agree or programs lay out their lines wrongly.
constexpr int kCols = 80, kRows = 25;

// ANSI colour numbers 0..7 as CGA colours: the red and blue bits swap places.
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The position in this table is the colour number that goes into the attribute byte, so the order
// must stay as it is.
constexpr uint8_t kCga[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

uint8_t pc_color(const ShellColor& c, uint8_t fallback) {
    switch (c.kind) {
    case ShellColor::Indexed: return shell_pc_color_for_index(c.index);
    case ShellColor::Rgb: return shell_nearest_pc_color(c.r, c.g, c.b);
    default: return fallback;
    }
}

}  // namespace

// Picks the entry with the least squared distance in RGB. The strict comparison lets the lower
// number win a tie: (255, 135, 0) is 9725 away from both 6 and 12, and gives 6.
uint8_t shell_nearest_pc_color(uint8_t r, uint8_t g, uint8_t b) {
    int best = 0;
    long best_distance = LONG_MAX;
    for (int i = 0; i < 16; ++i) {
        long dr = long(r) - kCga[i][0], dg = long(g) - kCga[i][1], db = long(b) - kCga[i][2];
        long d = dr * dr + dg * dg + db * db;
        if (d < best_distance) { best_distance = d; best = i; }
    }
    return static_cast<uint8_t>(best);
}

uint8_t shell_pc_color_for_index(uint8_t index) {
    if (index < 8) return kAnsiToPc[index];
    // The bright eight are the same colours with the intensity bit: index 9 is kAnsiToPc[1] = 4,
    // with 8 added 12, light red.
    if (index < 16) return static_cast<uint8_t>(kAnsiToPc[index - 8] | 8);
    if (index < 232) {
        // xterm's 6 × 6 × 6 colour cube.
        static constexpr uint8_t level[6] = {0, 95, 135, 175, 215, 255};
        // The index less 16 is a three-digit number in base 6, red first: 208 gives 192, digits 5,
        // 2, 0, so (255, 135, 0).
        int i = index - 16;
        return shell_nearest_pc_color(level[i / 36], level[(i / 6) % 6], level[i % 6]);
    }
    // The grey ramp runs from 8 at index 232 to 238 at 255, so the sum fits a byte.
    uint8_t grey = static_cast<uint8_t>(8 + 10 * (index - 232));
    return shell_nearest_pc_color(grey, grey, grey);
}

// Builds the attribute byte: foreground in bits 0 to 3, background in bits 4 to 6, blink in bit 7.
// Bold red on the default background gives 4 | 8 = 0x0C.
uint8_t shell_attr(const ShellStyle& s, bool mono) {
    uint8_t fg = pc_color(s.fg, 7);
    uint8_t bg = pc_color(s.bg, 0);
    uint8_t blink = s.blink ? 0x80 : 0x00;
    bool intense = s.bold || (fg & 8);
    if (mono) {
        // The monochrome display knows no colours: a coloured background
        // shows as inverse, anything else as normal, intense or underlined.
        if (s.reverse || (bg & 7) != 0) return static_cast<uint8_t>(0x70 | blink);
        // On this adapter foreground 1 means underlined and 7 normal; with the intensity bit they
        // become 0x09 and 0x0F.
        uint8_t a = s.underline ? 0x01 : 0x07;
        if (intense) a |= 0x08;
        return static_cast<uint8_t>(a | blink);
    }
    // Bold brightens the text colour before the swap. In reversed text that bit lands in the
    // background, where the mask drops it, so bold reversed default text is 0x70 and does not
    // blink by accident.
    if (s.bold) fg |= 8;
    if (s.reverse) std::swap(fg, bg);
    return static_cast<uint8_t>((fg & 0x0F) | ((bg & 0x07) << 4) | blink);
}

// ------------------------------------------------------------ keyboard

namespace {

// Pairs a name in the PC's key table with libvterm's key; a name that pc_key_by_name does not find
// is skipped in extended_key.
struct NamedKey {
    const char* name;
    VTermKey key;
};
constexpr NamedKey kNamedKeys[] = {
    {"Enter", VTERM_KEY_ENTER}, {"Tab", VTERM_KEY_TAB}, {"Backspace", VTERM_KEY_BACKSPACE},
    {"Esc", VTERM_KEY_ESCAPE}, {"Up", VTERM_KEY_UP}, {"Down", VTERM_KEY_DOWN},
    {"Left", VTERM_KEY_LEFT}, {"Right", VTERM_KEY_RIGHT}, {"Ins", VTERM_KEY_INS},
    {"Del", VTERM_KEY_DEL}, {"Home", VTERM_KEY_HOME}, {"End", VTERM_KEY_END},
    {"PgUp", VTERM_KEY_PAGEUP}, {"PgDn", VTERM_KEY_PAGEDOWN},
    {"F1", VTermKey(VTERM_KEY_FUNCTION(1))}, {"F2", VTermKey(VTERM_KEY_FUNCTION(2))},
    {"F3", VTermKey(VTERM_KEY_FUNCTION(3))}, {"F4", VTermKey(VTERM_KEY_FUNCTION(4))},
    {"F5", VTermKey(VTERM_KEY_FUNCTION(5))}, {"F6", VTermKey(VTERM_KEY_FUNCTION(6))},
    {"F7", VTermKey(VTERM_KEY_FUNCTION(7))}, {"F8", VTermKey(VTERM_KEY_FUNCTION(8))},
    {"F9", VTermKey(VTERM_KEY_FUNCTION(9))}, {"F10", VTermKey(VTERM_KEY_FUNCTION(10))},
    {"F11", VTermKey(VTERM_KEY_FUNCTION(11))}, {"F12", VTermKey(VTERM_KEY_FUNCTION(12))},
};

ShellKey make_key(VTermKey key, int mods) {
    ShellKey k;
    k.kind = ShellKey::Key;
    k.key = key;
    k.mods = mods;
    return k;
}

ShellKey make_char(uint32_t ch, int mods) {
    ShellKey k;
    k.kind = ShellKey::Char;
    k.ch = ch;
    k.mods = mods;
    return k;
}

// A keystroke without a character: a cursor, editing or function key in one
// of its combinations, or Alt with a character key.
ShellKey extended_key(uint8_t scan, uint8_t shift) {
    // The key table's codes have the scan code in the high byte and the character in the low one.
    // The low byte is left zero here, so a 0xE0 prefix character does not disturb the comparison.
    const uint16_t code = static_cast<uint16_t>(scan << 8);
    const int shifted = (shift & (PC_SHIFT_LEFT | PC_SHIFT_RIGHT)) ? VTERM_MOD_SHIFT : 0;
    if (code == 0) return {};
    for (const NamedKey& nk : kNamedKeys) {
        const PcKey* k = pc_key_by_name(nk.name);
        if (!k) continue;
        // The cursor keys give the same code with Shift as without: the
        // shift flags tell them apart.
        if (k->plain == code) return make_key(nk.key, shifted);
        // These combinations have codes of their own, so the modifier follows from the code that
        // matched and not from the shift flags.
        if (k->shift == code) return make_key(nk.key, VTERM_MOD_SHIFT);
        if (k->ctrl == code) return make_key(nk.key, VTERM_MOD_CTRL);
        if (k->alt == code) return make_key(nk.key, VTERM_MOD_ALT);
    }
    for (const PcKey* k = PC_KEYS; k->name; ++k) {
        if (k->alt == code) {
            // Alt gives the same code with or without Shift, so the flags choose the character.
            // The cast keeps the entry's low byte, and Shift is not passed on as it is already in
            // the character.
            uint8_t c = static_cast<uint8_t>(shifted ? k->shift : k->plain);
            if (c >= 0x20 && c < 0x7F) return make_char(c, VTERM_MOD_ALT);
        }
        if (k->ctrl == code) return make_char(0, 0);  // Ctrl+2: NUL
    }
    return {};
}

}  // namespace

// Turns a BIOS keystroke into one for the emulator. 0xE0 marks an extended key only with a scan
// code; with scan code 0 it is a character and goes through the CP437 table.
ShellKey shell_key_for(uint8_t scan, uint8_t ch, uint8_t shift) {
    if (ch == 0 || (ch == 0xE0 && scan != 0)) return extended_key(scan, shift);
    // Decided by character alone, so Ctrl+M, which also yields 0x0D, arrives as Enter.
    switch (ch) {
    case 0x0D: return make_key(VTERM_KEY_ENTER, 0);
    case 0x09: return make_key(VTERM_KEY_TAB, 0);
    case 0x1B: return make_key(VTERM_KEY_ESCAPE, 0);
    default: break;
    }
    // The scan code separates Backspace from Ctrl+H: both give 0x08, but Ctrl+H goes on as a raw
    // character.
    if (scan == PC_SCAN_BACKSPACE && ch == 0x08) return make_key(VTERM_KEY_BACKSPACE, 0);
    if (scan == PC_SCAN_BACKSPACE && ch == 0x7F) return make_char(0x08, 0);  // Ctrl+Backspace
    if (ch < 0x80) return make_char(ch, 0);  // ASCII, control characters raw
    return make_char(CP437_TO_UNICODE[ch], 0);
}

// ------------------------------------------------------------ terminal

struct ShellTerm {
    VTerm* vt = nullptr;
    // Belongs to vt and goes with it.
    VTermScreen* screen = nullptr;
    // Bytes for the program: encoded keys and answers to its queries. They stay here until the pty
    // has taken them.
    std::string output;
    bool dirty = true;
    bool cursor_visible = true;
    VTermPos cursor{0, 0};
    // What the BIOS cursor shows now (-1: not set yet).
    int shown_row = -1, shown_col = -1;
    int shown_visible = -1;
    uint16_t visible_shape = 0x0607;
};

namespace {

int on_damage(VTermRect, void* user) {
    static_cast<ShellTerm*>(user)->dirty = true;
    return 1;
}

// Returning 1 tells libvterm the move is dealt with, so it reports no damage for it; dirty must
// therefore be set here too.
int on_moverect(VTermRect, VTermRect, void* user) {
    static_cast<ShellTerm*>(user)->dirty = true;
    return 1;
}

// Leaves dirty alone: no cell changes, and shell_term_show compares the position by itself.
int on_movecursor(VTermPos pos, VTermPos, int visible, void* user) {
    auto* t = static_cast<ShellTerm*>(user);
    t->cursor = pos;
    t->cursor_visible = visible != 0;
    return 1;
}

int on_settermprop(VTermProp prop, VTermValue* value, void* user) {
    auto* t = static_cast<ShellTerm*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) t->cursor_visible = value->boolean != 0;
    return 1;
}

void on_output(const char* bytes, size_t length, void* user) {
    static_cast<ShellTerm*>(user)->output.append(bytes, length);
}

// Filled by position, in the order of libvterm's struct. The null entries mean that the bell is
// ignored and lines scrolled off are not kept.
const VTermScreenCallbacks kCallbacks = {
    on_damage, on_moverect, on_movecursor, on_settermprop, nullptr, nullptr, nullptr, nullptr,
};

// The default test comes first because a default colour also carries a concrete value; taken as
// such, it would miss the fallback in pc_color.
ShellColor shell_color(const VTermColor& c, bool foreground) {
    ShellColor s;
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return s;
    if (VTERM_COLOR_IS_INDEXED(&c)) {
        s.kind = ShellColor::Indexed;
        s.index = c.indexed.idx;
    } else {
        s.kind = ShellColor::Rgb;
        s.r = c.rgb.red;
        s.g = c.rgb.green;
        s.b = c.rgb.blue;
    }
    return s;
}

// The BIOS data area holds the CRT controller's port, 3B4h for monochrome and 3D4h for colour; the
// configured adapter decides only if it holds neither.
bool mono_adapter() {
    uint16_t crtc = pc_peekw(0x0040, 0x0063);
    if (crtc == 0x3B4) return true;
    if (crtc == 0x3D4) return false;
    return pc_config().adapter == PcAdapter::Mono;
}

void bios_cursor(uint8_t ah, uint16_t cx, uint16_t dx) {
    Regs r;
    r.ax = static_cast<uint16_t>(ah << 8);
    r.bx = 0;  // page 0
    r.cx = cx;
    r.dx = dx;
    pc_int(0x10, r);
}

}  // namespace

ShellTerm* shell_term_new() {
    auto* t = new ShellTerm;
    t->vt = vterm_new(kRows, kCols);
    vterm_set_utf8(t->vt, 1);
    vterm_output_set_callback(t->vt, on_output, t);
    t->screen = vterm_obtain_screen(t->vt);
    vterm_screen_set_callbacks(t->screen, &kCallbacks, t);
    // Gives full-screen programs a separate screen, so that the earlier text returns when they
    // leave it.
    vterm_screen_enable_altscreen(t->screen, 1);
    vterm_screen_reset(t->screen, 1);
    t->dirty = true;

    // The shape the cursor has when the shell starts is the shape it shows
    // while the shell wants it; an already hidden cursor becomes the
    // adapter's underline.
    Regs r;
    r.ax = 0x0300;
    r.bx = 0;
    pc_int(0x10, r);
    if (r.cx != 0 && !(r.ch() & 0x20)) t->visible_shape = r.cx;
    else t->visible_shape = mono_adapter() ? 0x0B0C : 0x0607;
    return t;
}

// Accepts null, since a run that fails before its terminal is made still comes here from its
// destructor.
void shell_term_free(ShellTerm* term) {
    if (!term) return;
    vterm_free(term->vt);
    delete term;
}

// Parsing may call on_output with answers, so the caller has to write out the pending output
// afterwards.
void shell_term_input(ShellTerm* term, const char* bytes, std::size_t length) {
    vterm_input_write(term->vt, bytes, length);
}

// Only appends the key's bytes to the output; nothing reaches the program until the caller writes
// them to the pty.
void shell_term_key(ShellTerm* term, const ShellKey& key) {
    auto mods = static_cast<VTermModifier>(key.mods);
    if (key.kind == ShellKey::Key) vterm_keyboard_key(term->vt, static_cast<VTermKey>(key.key), mods);
    else if (key.kind == ShellKey::Char) vterm_keyboard_unichar(term->vt, key.ch, mods);
}

std::string& shell_term_output(ShellTerm* term) { return term->output; }

void shell_term_show(ShellTerm* term) {
    // Damage still held back by libvterm reaches on_damage here, so this has to precede the test
    // of dirty.
    vterm_screen_flush_damage(term->screen);
    const bool mono = mono_adapter();
    if (term->dirty) {
        term->dirty = false;
        uint8_t* text = pc_mem(mono ? 0xB000 : 0xB800, 0);
        for (int row = 0; row < kRows; ++row) {
            for (int col = 0; col < kCols; ++col) {
                VTermScreenCell cell;
                std::memset(&cell, 0, sizeof cell);
                vterm_screen_get_cell(term->screen, VTermPos{row, col}, &cell);
                // Each cell is a character byte followed by its attribute: row 1, column 2 is at
                // offset 2 * 82 = 164.
                uint8_t* out = text + 2 * (row * kCols + col);
                ShellStyle style;
                style.fg = shell_color(cell.fg, true);
                style.bg = shell_color(cell.bg, false);
                style.bold = cell.attrs.bold;
                style.underline = cell.attrs.underline != 0;
                style.reverse = cell.attrs.reverse;
                style.blink = cell.attrs.blink;
                out[1] = shell_attr(style, mono);
                // One cell holds one character, so combining marks after the first code point are
                // dropped.
                uint32_t cp = cell.chars[0];
                if (cp == 0 || cp == 0xFFFFFFFFu) {
                    out[0] = ' ';  // blank, or the right half of a wide character
                } else if (cell.width > 1) {
                    // The mark takes the left half and the blank above the right, which keeps the
                    // columns after it in place.
                    out[0] = '?';
                } else {
                    int b = cp < 0x20 ? -1 : cp437_from_unicode(cp);
                    out[0] = b < 0 ? '?' : static_cast<uint8_t>(b);
                }
            }
        }
    }
    const bool visible = term->cursor_visible;
    // The BIOS is called only on a change; the initial -1 makes the first show of a visible cursor
    // set its shape.
    if (visible != (term->shown_visible == 1)) {
        uint16_t shape = visible ? static_cast<uint16_t>(term->visible_shape & ~0x2000)
                                 : static_cast<uint16_t>(term->visible_shape | 0x2000);
        // Bit 5 of CH hides the cursor: shape 0x0607 becomes 0x2607 and keeps its lines.
        bios_cursor(0x01, shape, 0);
        term->shown_visible = visible ? 1 : 0;
    }
    if (term->cursor.row != term->shown_row || term->cursor.col != term->shown_col) {
        // The row goes in DH and the column in DL: the last cell, row 24 and column 79, is 0x184F.
        bios_cursor(0x02, 0, static_cast<uint16_t>((term->cursor.row << 8) | term->cursor.col));
        term->shown_row = term->cursor.row;
        term->shown_col = term->cursor.col;
    }
}

}  // namespace frakt
