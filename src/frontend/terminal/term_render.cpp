// The terminal's output renderer: cells of the text screen and the diff of
// two frames as terminal bytes.
#include "frontend/terminal/term_render.h"

#include <array>

#include "frakt/base/cp437.h"
#include "pc/bios/video.h"

namespace frakt {

// Indexed by PC colour number, where bit 0 is blue and bit 2 red, the reverse of ANSI order (see
// term_pc_to_ansi). Entry 6 is brown, with its green halved.
const uint32_t TERM_CGA_RGB[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Enters the alternate screen, hides the cursor and turns autowrap off. The renderer counts on the
// last: a glyph in the last column must not push the cursor to the next row.
const char TERM_SETUP[] = "\x1b[?1049h\x1b[?25l\x1b[?7l";

namespace {

// The pen after ESC [ 0 m: the terminal's default colours.
constexpr uint32_t DEFAULT_COLOR = 0xFFFFFFFE;

bool is_blank(uint8_t ch) { return ch == ' ' || ch == 0; }

// Glyphs of the control range are symbols that some terminals draw wider
// than one cell; after one, the column is not trusted.
bool width_risky(uint8_t ch) { return (ch > 0 && ch < 0x20) || ch == 0x7F; }

// Digits come out lowest first into buf and are copied back reversed. The do-while makes 0 print
// as "0", and 12 bytes hold the 10 digits of a 32-bit value.
void append_num(std::string& out, unsigned v) {
    char buf[12];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    while (n) out += buf[--n];
}

// Appends the SGR parameters of one colour to the list in p. Numbers below 16 use the short forms:
// background 12 becomes 100 + 12 - 8 = 104. A TERM_RGB value carries its red, green and blue in
// the low 24 bits.
void color_params(uint32_t c, bool fg, std::string& p) {
    if (!p.empty()) p += ';';
    if (c & TERM_RGB) {
        p += fg ? "38;2;" : "48;2;";
        append_num(p, (c >> 16) & 0xFF);
        p += ';';
        append_num(p, (c >> 8) & 0xFF);
        p += ';';
        append_num(p, c & 0xFF);
    } else if (c < 8) {
        append_num(p, (fg ? 30 : 40) + c);
    } else if (c < 16) {
        append_num(p, (fg ? 90 : 100) + c - 8);
    } else {
        p += fg ? "38;5;" : "48;5;";
        append_num(p, c & 0xFF);
    }
}

void add(std::string& p, const char* s) {
    if (!p.empty()) p += ';';
    p += s;
}

// The SGR that turns the pen `from` (unknown when !known) into `to`; the pen
// in effect afterwards is returned in `to` (a foreground left as it was where
// any would do).
std::string pen_change(const TermCell& from, bool known, TermCell& to) {
    // Settles TERM_ANY first, so that the comparison below finds no foreground change and the
    // caller never stores TERM_ANY as the pen.
    if (to.fg == TERM_ANY) to.fg = known ? from.fg : DEFAULT_COLOR;
    std::string inc;
    if (known) {
        if (to.fg != from.fg) color_params(to.fg, true, inc);
        if (to.bg != from.bg) color_params(to.bg, false, inc);
        if ((to.flags ^ from.flags) & TERM_UNDERLINE) add(inc, to.flags & TERM_UNDERLINE ? "4" : "24");
        if ((to.flags ^ from.flags) & TERM_BLINK) add(inc, to.flags & TERM_BLINK ? "5" : "25");
        if (inc.empty()) return {};
    }
    // The alternative starts with a reset, so attributes that are off need no code of their own.
    // It is the only choice when the pen is unknown.
    std::string full = "0";
    if (to.fg != DEFAULT_COLOR) color_params(to.fg, true, full);
    color_params(to.bg, false, full);
    if (to.flags & TERM_UNDERLINE) add(full, "4");
    if (to.flags & TERM_BLINK) add(full, "5");
    // Both lists give the same pen. Going from underlined and blinking to plain 7 on 0 with both
    // colours changed, "37;40;24;25" loses to "0;37;40"; when only the foreground changes, the
    // short list wins.
    const std::string& best = known && inc.size() <= full.size() ? inc : full;
    return "\x1b[" + best + "m";
}

// A count of 1 is left out because terminals take a missing parameter as 1.
std::string csi_n(unsigned n, char f) {
    std::string s = "\x1b[";
    if (n != 1) append_num(s, n);
    s += f;
    return s;
}

// Takes 0-based positions and leaves out parameters equal to 1: (0,0) gives ESC [ H, (3,0) gives
// ESC [ 4 H, and (0,4) needs both, ESC [ 1 ; 5 H.
std::string cup(int row, int col) {
    std::string s = "\x1b[";
    if (row != 0 || col != 0) append_num(s, static_cast<unsigned>(row + 1));
    if (col != 0) {
        s += ';';
        append_num(s, static_cast<unsigned>(col + 1));
    }
    s += 'H';
    return s;
}

// The shortest bytes that move the cursor to (row, col).
std::string move_to(const TermRenderer& r, int row, int col) {
    if (r.row_known && r.col_known && r.cur_row == row && r.cur_col == col) return {};
    // The absolute move is right whatever is known of the cursor, so it is the fallback that the
    // relative moves have to beat.
    std::string best = cup(row, col);
    if (!r.row_known) return best;
    // A vertical part, then a horizontal one; LF keeps the column (no output
    // processing) and never scrolls, as the target row exists.
    std::array<std::string, 3> vert;
    int nv = 0;
    const int dr = row - r.cur_row;
    if (dr == 0) {
        vert[nv++] = "";
    } else if (dr > 0) {
        // More than four line feeds cannot win: ESC [ n B takes four bytes for n from 2 to 9.
        if (dr <= 4) vert[nv++] = std::string(static_cast<std::size_t>(dr), '\n');
        vert[nv++] = csi_n(static_cast<unsigned>(dr), 'B');
    } else {
        vert[nv++] = csi_n(static_cast<unsigned>(-dr), 'A');
    }
    std::array<std::string, 3> horiz;
    int nh = 0;
    // CR and the absolute column (G) work even when the current column is unknown, as it is after
    // a doubtful glyph; C and D below need it known.
    if (col == 0) horiz[nh++] = "\r";
    else horiz[nh++] = csi_n(static_cast<unsigned>(col + 1), 'G');
    if (r.col_known) {
        const int dc = col - r.cur_col;
        if (dc == 0) horiz[nh++] = "";
        else if (dc > 0) horiz[nh++] = csi_n(static_cast<unsigned>(dc), 'C');
        else horiz[nh++] = csi_n(static_cast<unsigned>(-dc), 'D');
    }
    // Tries each vertical part with each horizontal one. From (5,10) to (6,0), LF and CR take two
    // bytes against four for ESC [ 7 H. On a tie the earlier candidate stays.
    for (int v = 0; v < nv; ++v)
        for (int h = 0; h < nh; ++h)
            if (vert[v].size() + horiz[h].size() < best.size()) best = vert[v] + horiz[h];
    return best;
}

// Whether a cell can be written again with the pen as it is.
bool fits_pen(const TermCell& c, const TermCell& pen) {
    return c.bg == pen.bg && c.flags == pen.flags && (c.fg == TERM_ANY || c.fg == pen.fg);
}

// Writes one cell where the cursor already stands, so go_to must come first; row and col only
// update the record of the position. The pen is stored as pen_change resolved it.
void put_cell(TermRenderer& r, int row, int col, const TermCell& c, std::string& out) {
    TermCell want = c;
    out += pen_change(r.pen, r.pen_known, want);
    r.pen = want;
    r.pen_known = true;
    out += term_glyph(c.ch);
    r.cur_row = row;
    r.row_known = true;
    if (col + 1 >= r.term_cols || width_risky(c.ch)) {
        r.col_known = false;  // at the margin (no autowrap) or a glyph of doubtful width
    } else {
        r.cur_col = col + 1;
        r.col_known = true;
    }
}

// Moves to (row, col): by writing the unchanged cells in between again where
// that is shorter than a cursor move.
void go_to(TermRenderer& r, const TermCell* cells, int cols, int row, int col, std::string& out) {
    std::string move = move_to(r, row, col);
    if (move.empty()) return;
    if (r.row_known && r.col_known && r.pen_known && r.cur_row == row && r.cur_col < col) {
        std::size_t cost = 0;
        bool ok = true;
        // Cells between the cursor and the target already show what `cells` holds, so writing them
        // again changes nothing on screen. Each must suit the current pen and be of certain width,
        // or the column would be lost.
        for (int c = r.cur_col; c < col && ok; ++c) {
            const TermCell& cell = cells[row * cols + c];
            ok = fits_pen(cell, r.pen) && !width_risky(cell.ch);
            cost += term_glyph(cell.ch).size();
        }
        // Skipping two ASCII cells costs two bytes, while ESC [ 2 C costs four.
        if (ok && cost <= move.size()) {
            for (int c = r.cur_col; c < col; ++c) out += term_glyph(cells[row * cols + c].ch);
            r.cur_col = col;
            return;
        }
    }
    out += move;
    r.cur_row = row;
    r.cur_col = col;
    r.row_known = r.col_known = true;
}

// Appends the bytes of one update, inside synchronized output where the
// terminal has it.
void append_update(const TermRenderer& r, const std::string& f, std::string& out) {
    if (r.sync) out += "\x1b[?2026h";
    out += f;
    if (r.sync) out += "\x1b[?2026l";
}

std::array<std::string, 256> make_glyphs() {
    std::array<std::string, 256> g;
    for (int i = 0; i < 256; ++i) g[static_cast<std::size_t>(i)] = cp437_char_to_utf8(static_cast<uint8_t>(i));
    return g;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::string& term_glyph(uint8_t ch) {
    static const std::array<std::string, 256> glyphs = make_glyphs();
    return glyphs[ch];
}

// Cells that look alike are made equal, so the frame diff does not redraw them: 0 becomes a space,
// and a blank without underline loses its foreground and blink. An underlined blank keeps its
// foreground, since the line is drawn in it.
TermCell term_cell(uint8_t ch, uint32_t fg, uint32_t bg, uint8_t flags) {
    TermCell c;
    c.ch = ch == 0 ? ' ' : ch;
    c.fg = fg;
    c.bg = bg;
    c.flags = flags;
    if (is_blank(c.ch) && !(flags & TERM_UNDERLINE)) {
        c.fg = TERM_ANY;
        c.flags = 0;
    }
    return c;
}

// Swaps bits 0 and 2 (blue and red) and keeps green and intensity: 1 becomes 4, 6 becomes 3, 12
// becomes 9. Applied twice it gives back the number.
int term_pc_to_ansi(int pc) {
    return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2) | (pc & 8);
}

std::string term_palette_set(bool linux_console) {
    static const char hex[] = "0123456789abcdef";
    auto h2 = [](uint32_t v) { return std::string{hex[(v >> 4) & 15], hex[v & 15]}; };
    std::string s;
    for (int pc = 0; pc < 16; ++pc) {
        const uint32_t c = TERM_CGA_RGB[pc];
        const int ansi = term_pc_to_ansi(pc);
        // The Linux console takes one hex digit for the colour and six for its value, with no
        // terminator. The other form is OSC 4, ended by ST.
        if (linux_console) {
            s += "\x1b]P";
            s += "0123456789ABCDEF"[ansi];
            s += h2(c >> 16) + h2(c >> 8) + h2(c);
        } else {
            s += "\x1b]4;" + std::to_string(ansi) + ";rgb:" + h2(c >> 16) + "/" + h2(c >> 8) + "/" + h2(c) + "\x1b\\";
        }
    }
    return s;
}

// Direct colours are sent as RGB; otherwise the result is an ANSI number from 0 to 15, whose look
// depends on the terminal's palette.
uint32_t term_pc_color(int pc, TermColorMode mode) {
    pc &= 15;
    if (mode == TermColorMode::Direct) return TERM_RGB | TERM_CGA_RGB[pc];
    return static_cast<uint32_t>(term_pc_to_ansi(pc));
}

// s.cells holds a character and an attribute byte for each cell, row by row, so it must have at
// least 2 * cols * rows bytes.
void term_text_cells(const PcScreen& s, TermColorMode mode, std::vector<TermCell>& out) {
    const int n = s.cols * s.rows;
    out.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const uint8_t ch = s.cells[2 * i];
        uint8_t attr = s.cells[2 * i + 1];
        // The mouse cursor inverts the colour bits and leaves blink and intensity: 07h becomes
        // 70h. The test of mouse_col keeps a column past the right edge from marking a cell in the
        // next row.
        if (s.mouse_visible && i == s.mouse_row * s.cols + s.mouse_col && s.mouse_col < s.cols) attr ^= 0x77;
        int fg, bg;
        uint8_t flags = (attr & 0x80) ? TERM_BLINK : 0;
        if (s.mono) {
            // The mask leaves out blink and intensity, so 08h, 80h and 88h are invisible too.
            if ((attr & 0x77) == 0x00) {
                fg = bg = 0;  // invisible
            } else if ((attr & 0x77) == 0x70) {
                fg = 0;  // reverse
                bg = 7;
            } else {
                fg = (attr & 0x08) ? 15 : 7;
                bg = 0;
                // Foreground 1 means underline on a monochrome screen: 01h and 09h, for instance.
                if ((attr & 0x07) == 1) flags |= TERM_UNDERLINE;
            }
        } else {
            fg = attr & 0x0F;
            // Bit 7 is taken as blink above, which leaves three bits and so eight background
            // colours.
            bg = (attr >> 4) & 0x07;
        }
        // An invisible cell shows nothing of its character.
        const uint8_t shown_ch = (fg == bg && !(flags & TERM_UNDERLINE)) ? ' ' : ch;
        out[static_cast<std::size_t>(i)] = term_cell(shown_ch, term_pc_color(fg, mode), term_pc_color(bg, mode), flags);
    }
}

TermCursor term_text_cursor(const PcScreen& s) {
    TermCursor c;
    c.visible = s.text && s.cursor_visible && s.cursor_col >= 0 && s.cursor_col < s.cols && s.cursor_row >= 0 &&
                s.cursor_row < s.rows;
    c.col = s.cursor_col;
    c.row = s.cursor_row;
    const int lines = pc_video_cursor_lines(s.mode);
    const int start = s.cursor_start & 0x1F, end = s.cursor_end & 0x1F;
    // Shape 1 is a block, 3 an underline. With 8 lines to a character, a cursor from 6 to 7 has 2
    // lines, fewer than 4, and is an underline; one from 0 to 7 is a block.
    c.shape = end - start + 1 >= lines / 2 ? 1 : 3;
    return c;
}

// Makes the next frame clear the screen and draw every cell. cursor_on and cursor_shape are kept,
// so a caller that changes the cursor itself must set them.
void term_render_invalidate(TermRenderer& r) {
    r.valid = false;
    r.pen_known = false;
    r.row_known = r.col_known = false;
}

// Unlike term_render_invalidate this leaves r.valid set, so the next frame of the same size writes
// every cell over the old picture without clearing it first.
void term_render_rewrite(TermRenderer& r) {
    // No cell of a frame has these flags, so none counts as shown.
    for (TermCell& c : r.shown) c.flags = 0xFF;
}

// Brings the terminal from r.shown to `cells` and records the result in r. The output must reach
// the terminal whole and in order, since the next call builds on that record.
void term_render_frame(TermRenderer& r, const TermCell* cells, int cols, int rows, const TermCursor& cursor,
                       std::string& out) {
    std::string f;
    const bool full = !r.valid || r.cols != cols || r.rows != rows;
    if (full) {
        // After this the cursor is known to be at the top left, but the pen counts as unknown, so
        // the first cell sets its colours in full.
        f += "\x1b[0m\x1b[2J\x1b[H";
        r.pen_known = false;
        r.cur_row = r.cur_col = 0;
        r.row_known = r.col_known = true;
        r.shown.assign(static_cast<std::size_t>(cols * rows), TermCell{});
        r.cols = cols;
        r.rows = rows;
        r.valid = true;
    }
    bool drew = false;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            const std::size_t i = static_cast<std::size_t>(row * cols + col);
            // After a clear even blank cells are written, because the cleared screen has the
            // terminal's default background and not the cell's.
            if (!full && cells[i] == r.shown[i]) continue;
            // Done once, before the first changed cell. With synchronized output the terminal
            // shows the update in one go, so hiding is not needed.
            if (!drew && r.cursor_on && !r.sync) {
                f += "\x1b[?25l";  // no cursor running over the screen while it is drawn
                r.cursor_on = false;
            }
            drew = true;
            go_to(r, cells, cols, row, col, f);
            put_cell(r, row, col, cells[i], f);
            r.shown[i] = cells[i];
        }
    }
    // Comes after the cells, since drawing leaves the cursor behind the last one written. Shape
    // and visibility are sent only when they differ from what r records.
    if (cursor.visible) {
        f += move_to(r, cursor.row, cursor.col);
        r.cur_row = cursor.row;
        r.cur_col = cursor.col;
        r.row_known = r.col_known = true;
        if (r.cursor_shape != cursor.shape) {
            f += "\x1b[";
            append_num(f, static_cast<unsigned>(cursor.shape));
            f += " q";
            r.cursor_shape = cursor.shape;
        }
        if (!r.cursor_on) {
            f += "\x1b[?25h";
            r.cursor_on = true;
        }
    } else if (r.cursor_on) {
        f += "\x1b[?25l";
        r.cursor_on = false;
    }
    // A frame without changes sends nothing, not even the synchronized-output pair.
    if (!f.empty()) append_update(r, f, out);
}

// Draws a whole row without a TermRenderer: absolute position, first pen in full, no diff. No
// renderer learns of the cursor and pen it leaves behind.
void term_render_row(const TermCell* cells, int cols, int row, std::string& out) {
    out += cup(row, 0);
    TermCell pen;
    bool known = false;
    for (int c = 0; c < cols; ++c) {
        TermCell want = cells[c];
        out += pen_change(pen, known, want);
        pen = want;
        known = true;
        out += term_glyph(cells[c].ch);
    }
}

std::string term_too_small_message(const std::string& program, int need_cols, int need_rows, int cols, int rows) {
    return (program.empty() ? std::string("The program") : program) + " needs a terminal of at least " +
           std::to_string(need_cols) + " × " + std::to_string(need_rows) + " characters; this one has " +
           std::to_string(cols) + " × " + std::to_string(rows) + ". Please make the window larger.";
}

void term_render_message(TermRenderer& r, const std::string& utf8, std::string& out) {
    // Words of the message, wrapped at the terminal's width (counted in
    // characters: UTF-8 continuation bytes take no room).
    auto width = [](const std::string& s) {
        int n = 0;
        // Counts the bytes that begin a character, so "×", two bytes in UTF-8, counts as one.
        for (unsigned char c : s) n += (c & 0xC0) != 0x80;
        return n;
    };
    std::vector<std::string> lines(1);
    std::string word;
    const int w = r.term_cols > 0 ? r.term_cols : 1;
    auto place = [&](const std::string& wd) {
        if (wd.empty()) return;
        std::string& line = lines.back();
        // The 1 is the space before the word. An empty line takes any word, even one too long, so
        // no blank line is put before it.
        if (!line.empty() && width(line) + 1 + width(wd) > w) lines.emplace_back();
        std::string& l = lines.back();
        if (!l.empty()) l += ' ';
        l += wd;
    };
    // Several spaces in a row act as one, because place ignores an empty word.
    for (char c : utf8) {
        if (c == ' ') {
            place(word);
            word.clear();
        } else {
            word += c;
        }
    }
    place(word);
    std::string f = "\x1b[0m\x1b[2J\x1b[H\x1b[?25l";
    for (std::size_t i = 0; i < lines.size() && static_cast<int>(i) < (r.term_rows > 0 ? r.term_rows : 1); ++i) {
        if (i) f += "\r\n";
        // A word longer than the line is cut (autowrap is off).
        std::string l;
        int n = 0;
        for (unsigned char c : lines[i]) {
            // The test is made only at the first byte of a character, so a cut never splits a
            // UTF-8 sequence.
            if ((c & 0xC0) != 0x80 && ++n > w) break;
            l += static_cast<char>(c);
        }
        f += l;
    }
    // The message has overwritten the frame, so the next one must start with a clear; cursor_on
    // follows the ?25l sent above.
    term_render_invalidate(r);
    r.cursor_on = false;
    append_update(r, f, out);
}

}  // namespace frakt
