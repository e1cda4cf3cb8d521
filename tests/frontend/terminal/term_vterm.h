// A terminal emulator (libvterm) that the terminal front end's output is fed
// through, and the PC screens the tests build; for the front-end tests.
#pragma once

#include <vterm.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/terminal/term_render.h"
#include "pc/host.h"

namespace term_test {

// What one emulated cell shows.
struct Shown {
    uint32_t ch = ' ';
    uint32_t fg = 0, bg = 0;  // 0xRRGGBB
    // The colours are given as they appear, already exchanged when reverse is set; a test must not
    // swap them again.
    bool blink = false, underline = false, reverse = false;
};

// Cells and cursor position are read from libvterm on demand. What libvterm only reports as it
// happens, the cursor's look and the palette settings, arrives through the callbacks and is kept
// in the public fields.
class Emulator {
public:
    explicit Emulator(int cols = 80, int rows = 25) : cols_(cols), rows_(rows) {
        // libvterm takes rows before columns, the other way round from this constructor.
        vt_ = vterm_new(rows, cols);
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_enable_altscreen(screen_, 1);
        vterm_screen_reset(screen_, 1);
        // Static because libvterm keeps the pointer, not a copy. All emulators share the table;
        // the user pointer tells them apart.
        static VTermScreenCallbacks cbs = {};
        cbs.settermprop = &Emulator::on_prop;
        vterm_screen_set_callbacks(screen_, &cbs, this);
        static VTermParserCallbacks fb = {};
        fb.osc = &Emulator::on_osc;
        vterm_screen_set_unrecognised_fallbacks(screen_, &fb, this);
        // Comes after the callbacks are set, so that cursor properties changed by the setup reach
        // the fields.
        feed(TERM_SETUP);  // as the front end sets the terminal up
    }
    ~Emulator() { vterm_free(vt_); }
    // The callbacks hold this object's address and the destructor frees vt_, so a copy would free
    // it twice.
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

    Shown cell(int col, int row) const {
        VTermScreenCell c;
        VTermPos pos{row, col};
        vterm_screen_get_cell(screen_, pos, &c);
        Shown s;
        // A cell that was erased or never written holds 0 and counts as a space.
        s.ch = c.chars[0] ? c.chars[0] : ' ';
        VTermColor fg = c.fg, bg = c.bg;
        // Turns a palette index into the colour set for it; index_of() reads the cell without this
        // step to see the index itself.
        vterm_screen_convert_color_to_rgb(screen_, &fg);
        vterm_screen_convert_color_to_rgb(screen_, &bg);
        s.fg = uint32_t(fg.rgb.red) << 16 | uint32_t(fg.rgb.green) << 8 | fg.rgb.blue;
        s.bg = uint32_t(bg.rgb.red) << 16 | uint32_t(bg.rgb.green) << 8 | bg.rgb.blue;
        s.blink = c.attrs.blink;
        s.underline = c.attrs.underline != 0;
        s.reverse = c.attrs.reverse;
        // libvterm reports the colours as they were set and the reversal apart from them.
        if (s.reverse) std::swap(s.fg, s.bg);
        return s;
    }
    // The palette index of a cell's colours, -1 when not indexed.
    int fg_index(int col, int row) const { return index_of(col, row, true); }

    void cursor(int& col, int& row) const {
        VTermPos p;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
        col = p.col;
        row = p.row;
    }
    bool cursor_visible = true;
    int cursor_shape = VTERM_PROP_CURSORSHAPE_BLOCK;
    bool cursor_blink = false;
    int osc4_count = 0;

    // One character for each column, blanks at the end included, so an offset in the string is a
    // column; anything beyond ASCII becomes '?'.
    std::string row_text(int row) const {
        std::string s;
        for (int c = 0; c < cols_; ++c) {
            uint32_t ch = cell(c, row).ch;
            if (ch < 0x80) s += char(ch);
            else s += '?';
        }
        return s;
    }

private:
    int index_of(int col, int row, bool fg) const {
        VTermScreenCell c;
        VTermPos pos{row, col};
        vterm_screen_get_cell(screen_, pos, &c);
        const VTermColor& k = fg ? c.fg : c.bg;
        return VTERM_COLOR_IS_INDEXED(&k) ? k.indexed.idx : -1;
    }
    static int on_prop(VTermProp prop, VTermValue* val, void* user) {
        auto* self = static_cast<Emulator*>(user);
        if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible = val->boolean;
        if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape = val->number;
        if (prop == VTERM_PROP_CURSORBLINK) self->cursor_blink = val->boolean;
        return 1;
    }
    // OSC 4 ; index ; rgb:rr/gg/bb — libvterm keeps no palette of its own
    // settings, so the test applies them.
    static int on_osc(const char* cmd, size_t len, void* user) {
        auto* self = static_cast<Emulator*>(user);
        std::string s(cmd, len);
        if (s.rfind("4;", 0) != 0) return 0;
        std::size_t p = 2;
        // One sequence may set several colours. In "4;1;rgb:00/00/AA;2;rgb:00/AA/00" the first
        // round reads index 1 and its colour, then p moves to 17, where index 2 starts.
        while (p < s.size()) {
            std::size_t semi = s.find(';', p);
            if (semi == std::string::npos) break;
            int idx = std::atoi(s.substr(p, semi - p).c_str());
            std::size_t end = s.find(';', semi + 1);
            std::string spec = s.substr(semi + 1, end == std::string::npos ? std::string::npos : end - semi - 1);
            unsigned r = 0, g = 0, b = 0;
            // Components are hexadecimal, two digits each. A specification of another form, such
            // as the query "?", is passed over and not counted.
            if (std::sscanf(spec.c_str(), "rgb:%x/%x/%x", &r, &g, &b) == 3) {
                VTermColor col;
                vterm_color_rgb(&col, uint8_t(r), uint8_t(g), uint8_t(b));
                vterm_state_set_palette_color(vterm_obtain_state(self->vt_), idx, &col);
                ++self->osc4_count;
            }
            if (end == std::string::npos) break;
            p = end + 1;
        }
        return 1;
    }

    // Owned and freed by the destructor; screen_ belongs to it and goes with it.
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    int cols_, rows_;
};

// A text screen of the tests: its cells and the record pointing at them.
struct TextScreen {
    std::vector<uint8_t> cells = std::vector<uint8_t>(80 * 25 * 2, 0);
    PcScreen s;
    // Starts as spaces in normal grey with the cursor hidden, so a test sets only what it is
    // about.
    TextScreen() {
        for (int i = 0; i < 80 * 25; ++i) {
            cells[2 * i] = ' ';
            cells[2 * i + 1] = 0x07;
        }
        s.cursor_visible = false;
        sync();
    }
    // Call this before handing the screen on: s holds a bare pointer, and in a copied TextScreen
    // it still points at the cells of the source.
    const PcScreen& sync() {
        s.cells = cells.data();
        return s;
    }
    // Does not check the place: column 80 of row 0 is column 0 of row 1, and row 25 lies past the
    // end of the cells.
    void put(int col, int row, uint8_t ch, uint8_t attr) {
        cells[2 * (row * 80 + col)] = ch;
        cells[2 * (row * 80 + col) + 1] = attr;
    }
    // Cuts off at the right edge instead of wrapping. The string ends at its first 0, so character
    // 0 needs put().
    void text(int col, int row, const char* cp437, uint8_t attr) {
        for (; *cp437 && col < 80; ++cp437, ++col) put(col, row, uint8_t(*cp437), attr);
    }
    // No clipping, so the whole box must lie on the screen; a width or height of 0 writes nothing.
    void fill(int col, int row, int w, int h, uint8_t ch, uint8_t attr) {
        for (int r = row; r < row + h; ++r)
            for (int c = col; c < col + w; ++c) put(c, r, ch, attr);
    }
};

}  // namespace term_test
