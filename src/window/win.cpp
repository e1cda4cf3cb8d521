// Windows: the record, drawing, the interior, cells, the cursor and the marks.
// The stack of saved areas is in win_stack.cpp, the notice box in
// win_notice.cpp.
#include "frakt/window/win.h"

#include <cstring>

#include "frakt/input/mou.h"
#include "frakt/pc/pc.h"
#include "frakt/support/txt.h"
#include "window/win_internal.h"

namespace frakt {

// Draws framed windows directly on the text screen and reads and writes the cells inside them. The
// record holds only place, size, flags, title and cursor shape; what a window shows lives on the
// screen alone, so covered contents must be saved elsewhere. win_define fills the record, the
// setters adjust it, win_draw paints it, and the cell functions then take positions relative to
// the interior. Cell writes pass through the win_clip functions, which drop what lies off the
// screen, while scrolling and cursor moves go to the video BIOS.
ColorScheme<5> win_colors = {
    {0x0F, 0x17, 0x17, 0x0C, 0x0C},  // colour
    {0x70, 0x07, 0x07, 0x70, 0x70},  // monochrome
};

// This is one flag, not a count: a second win_hide_mouse before the restore overwrites what the
// first one found, so the pairs must not be nested.
uint8_t win_mouse_was_shown = 0;

namespace {

constexpr int MAX_TEXT = 255;  // the screen layer writes at most this many characters
// Bit 5 of the cursor's start line switches the cursor off.
constexpr uint8_t CURSOR_HIDDEN_START = 0x20;
constexpr uint8_t UP_ARROW = 0x18;
constexpr uint8_t DOWN_ARROW = 0x19;

uint8_t frame_char(const Window* w, int which) { return win_frame_char(win_frame_style(w), which); }

// Screen position of a window-relative cell.
int screen_col(const Window* w, int rel_col) { return w->col + 1 + rel_col; }
// Interior row 0 lies just below the top frame: with w->row 5, rel_row 0 is screen row 6 and -1 is
// the frame itself.
int screen_row(const Window* w, int rel_row) { return w->row + 1 + rel_row; }

// A horizontal run of n copies of ch from (col, row), cut at the screen.
void clip_run(int col, int row, int n, uint8_t ch, int attr) {
    // A window of width 1 has no interior, and win_hline then arrives here with n = 0.
    if (n <= 0) return;
    char line[MAX_TEXT + 1];
    txt_fill(line, ch, n > MAX_TEXT ? MAX_TEXT : n);
    win_clip_text(col, row, line, attr, false);
}

void scroll(const Window* w, int n, bool up) {
    int col = w->col + 1, row = w->row + 1;
    // The frame stands at col and col + width, so width 10 at column 5 has frame columns 5 and 15
    // and nine interior columns, 6 to 14.
    int width = w->width - 1, height = w->height - 1;
    if (!win_clip_rect(col, row, width, height)) return;  // no interior on the screen
    Regs r;
    r.set_ah(up ? 0x06 : 0x07);
    // A count of 0 makes the BIOS blank the whole rectangle, which win_clear relies on. Only the
    // low byte is passed, so 256 would clear as well.
    r.set_al(static_cast<uint8_t>(n));
    r.set_bh(win_color(WIN_COLOR_INTERIOR));
    r.set_ch(static_cast<uint8_t>(row));
    r.set_cl(static_cast<uint8_t>(col));
    // The BIOS takes the bottom right corner as part of the rectangle, hence the - 1.
    r.set_dh(static_cast<uint8_t>(row + height - 1));
    r.set_dl(static_cast<uint8_t>(col + width - 1));
    pc_int(0x10, r);
}

// The three cells of a mark: right tee, arrow, left tee from column `first`.
void draw_mark(const Window* w, int first, uint8_t arrow) {
    win_hide_mouse();
    const uint8_t frame = win_color(WIN_COLOR_FRAME);
    win_clip_cell(first, w->row, frame_char(w, WIN_FC_RIGHT_TEE), frame);
    win_clip_cell(first + 1, w->row, arrow, win_color(WIN_COLOR_MARK));
    win_clip_cell(first + 2, w->row, frame_char(w, WIN_FC_LEFT_TEE), frame);
    win_restore_mouse();
}

// Puts the plain frame line back. Title letters that the mark covered return only with the next
// win_draw.
void erase_mark(const Window* w, int first) {
    win_hide_mouse();
    clip_run(first, w->row, 3, frame_char(w, WIN_FC_HLINE), win_color(WIN_COLOR_FRAME));
    win_restore_mouse();
}

}  // namespace

// ------------------------------------------------------------ shared helpers

void win_hide_mouse() { win_mouse_was_shown = static_cast<uint8_t>(mou_hide() == 1); }

void win_restore_mouse() {
    if (win_mouse_was_shown) mou_show();
}

uint8_t win_color(int entry) {
    // Detection comes first because scr_pick chooses between the colour and the monochrome row.
    if (!scr_ready) scr_init();
    return scr_pick(win_colors, static_cast<std::size_t>(entry));
}

bool win_on_screen(int col, int row) { return col >= 0 && col < SCR_COLS && row >= 0 && row < SCR_ROWS; }

void win_clip_cell(int col, int row, int ch, int attr) {
    if (win_on_screen(col, row)) scr_put_cell(col, row, ch, attr);
}

void win_clip_attr(int col, int row, int attr) {
    if (win_on_screen(col, row)) scr_put_attr(col, row, attr);
}

void win_clip_text(int col, int row, const char* text, int attr, bool keep_attr) {
    if (!text || row < 0 || row >= SCR_ROWS) return;
    int len = static_cast<int>(strnlen(text, MAX_TEXT));
    // Characters left of the screen are skipped: "Window" at column -3 loses three and puts "dow"
    // at column 0.
    int skip = col < 0 ? -col : 0;
    if (skip >= len || col + skip >= SCR_COLS) return;
    col += skip;
    int n = len - skip;
    // col is at least 0 by now, so n is at most SCR_COLS and fits in part with its terminator.
    if (n > SCR_COLS - col) n = SCR_COLS - col;
    char part[SCR_COLS + 1];
    std::memcpy(part, text + skip, static_cast<std::size_t>(n));
    part[n] = 0;
    if (keep_attr)
        scr_put_chars(col, row, part);
    else
        scr_put_text(col, row, part, attr);
}

// Works on the arguments in place: column -2 with width 10 becomes column 0 with width 8. After
// false they hold leftovers, perhaps negative sizes, and the caller must not use them as a
// rectangle.
bool win_clip_rect(int& col, int& row, int& width, int& height) {
    if (col < 0) {
        width += col;
        col = 0;
    }
    if (row < 0) {
        height += row;
        row = 0;
    }
    if (col + width > SCR_COLS) width = SCR_COLS - col;
    if (row + height > SCR_ROWS) height = SCR_ROWS - row;
    return width > 0 && height > 0;
}

// ---------------------------------------------------------------- the record

Window* win_define(Window* w, int col, int row, int width, int height, const char* title) {
    // Place and size are cut to bytes, so a column of -1 becomes 255.
    w->col = static_cast<uint8_t>(col);
    w->row = static_cast<uint8_t>(row);
    w->width = static_cast<uint8_t>(width);
    w->height = static_cast<uint8_t>(height);
    // A new window has frame style 1 and a centred title (alignment 1).
    w->flags = static_cast<uint8_t>(1 | (1 << WIN_TITLE_ALIGN_SHIFT));
    // An earlier title is not freed, since the record may come in uninitialised, as the one in
    // win_notice does. A window that is defined again needs win_release first.
    w->title = nullptr;
    if (title && *title) {
        const std::size_t len = std::strlen(title);
        char* copy = static_cast<char*>(pc_calloc(len + 1, 1));
        if (!copy) return nullptr;
        std::memcpy(copy, title, len);
        w->title = copy;
    }
    // Records the present cursor shape, so that win_cursor_on has one to set even if
    // win_cursor_off was never called.
    win_cursor_get(w, nullptr, nullptr, &w->cursor_start, &w->cursor_end);
    return w;
}

void win_set_frame(Window* w, int style) {
    w->flags = static_cast<uint8_t>((w->flags & ~WIN_FRAME_STYLE_MASK) | (style & 3));
}

void win_set_title_align(Window* w, int align) {
    w->flags = static_cast<uint8_t>((w->flags & ~WIN_TITLE_ALIGN_MASK) | ((align & 7) << WIN_TITLE_ALIGN_SHIFT));
}

void win_set_shadow(Window* w, int on) {
    // Only the lowest bit of on counts: 1 sets the shadow, 2 clears it.
    w->flags = static_cast<uint8_t>((w->flags & ~WIN_SHADOW_BIT) | ((on & 1) ? WIN_SHADOW_BIT : 0));
}

// Frees the title copy made by win_define; the record itself stays with the caller.
void win_release(Window* w) {
    pc_free(w->title);
    w->title = nullptr;
}

// ------------------------------------------------------------------- drawing

void win_draw(const Window* w) {
    win_hide_mouse();
    const uint8_t frame = win_color(WIN_COLOR_FRAME);
    const int left = w->col, top = w->row;
    // The right and bottom frame lie at col + width and row + height, so the box takes up width +
    // 1 by height + 1 cells.
    const int right = w->col + w->width, bottom = w->row + w->height;

    const uint8_t hline = frame_char(w, WIN_FC_HLINE);
    // The run is w->width cells long and ends on the right corner, so the corners have to be drawn
    // after the lines.
    clip_run(left + 1, top, w->width, hline, frame);
    clip_run(left + 1, bottom, w->width, hline, frame);
    const uint8_t vline = frame_char(w, WIN_FC_VLINE);
    for (int y = top + 1; y < bottom; ++y) win_clip_cell(left, y, vline, frame);
    for (int y = top + 1; y < bottom; ++y) win_clip_cell(right, y, vline, frame);
    win_clip_cell(left, top, frame_char(w, WIN_FC_TOP_LEFT), frame);
    win_clip_cell(left, bottom, frame_char(w, WIN_FC_BOTTOM_LEFT), frame);
    win_clip_cell(right, bottom, frame_char(w, WIN_FC_BOTTOM_RIGHT), frame);
    win_clip_cell(right, top, frame_char(w, WIN_FC_TOP_RIGHT), frame);

    if (w->title) {
        int len = static_cast<int>(std::strlen(w->title));
        int x;
        // With left = 10, width = 21 and a title of 5 letters, the title starts at column 13
        // (left), 18 (centred) or 23 (right).
        switch (win_title_align(w)) {
        case 0: x = left + 3; break;
        case 1: x = left + (w->width - len) / 2; break;
        default: x = left + w->width - 3 - len; break;
        }
        // A title too long for its place stays between the corners: it
        // starts no further left than the first cell after the top-left
        // corner and is cut before the top-right one.
        if (x < left + 1) x = left + 1;
        if (x + len > right) len = right - x;
        // In a window of width 0 or 1 no cell lies between the corners, len ends up at -1 or 0,
        // and no title is drawn.
        if (len > 0) {
            char part[MAX_TEXT + 1];
            if (len > MAX_TEXT) len = MAX_TEXT;
            std::memcpy(part, w->title, static_cast<std::size_t>(len));
            part[len] = 0;
            win_clip_text(x, top, part, win_color(WIN_COLOR_TITLE), false);
        }
    }

    if (win_has_shadow(w)) {
        const uint8_t shade = scr_mono ? WIN_SHADOW_MONO_CHAR : ' ';
        // The shadow is set off two columns to the right and one row down: with left = 10 and
        // width = 20 it runs from column 12 to 32, two past the right frame. win_push saves width
        // + 3 by height + 2 cells to cover it; the two must change together.
        clip_run(left + 2, bottom + 1, w->width + 1, shade, WIN_SHADOW_ATTR);
        for (int y = top + 1; y <= bottom; ++y) {
            win_clip_cell(right + 1, y, shade, WIN_SHADOW_ATTR);
            win_clip_cell(right + 2, y, shade, WIN_SHADOW_ATTR);
        }
    }
    win_restore_mouse();
}

void win_clear(const Window* w) { win_scroll_up(w, 0); }
void win_scroll_up(const Window* w, int n) { scroll(w, n, true); }
void win_scroll_down(const Window* w, int n) { scroll(w, n, false); }

// Recolours the interior and leaves its characters as they are.
void win_fill_attr(const Window* w, int attr) {
    win_hide_mouse();
    for (int y = w->row + 1; y < w->row + w->height; ++y)
        for (int x = w->col + 1; x < w->col + w->width; ++x) win_clip_attr(x, y, attr);
    win_restore_mouse();
}

// line counts from the top frame, not from the interior: 1 is the first interior row, which the
// cell functions call 0. The side frames are not touched.
void win_hline(const Window* w, int line) {
    clip_run(w->col + 1, w->row + line, w->width - 1, frame_char(w, WIN_FC_HLINE), win_color(WIN_COLOR_FRAME));
}

// --------------------------------------------------------------------- cells

void win_print(const Window* w, int rel_row, int rel_col, const char* text) {
    // The text is cut at the screen's edge, not at the window's, so a long one runs over the right
    // frame unless the caller shortens it.
    win_hide_mouse();
    win_clip_text(screen_col(w, rel_col), screen_row(w, rel_row), text, 0, true);
    win_restore_mouse();
}

// Unlike win_print this sets the attributes too and leaves the mouse cursor alone.
void win_write_text(const Window* w, int rel_row, int rel_col, const char* text, int attr) {
    win_clip_text(screen_col(w, rel_col), screen_row(w, rel_row), text, attr, false);
}

void win_put_cell(const Window* w, int rel_row, int rel_col, int ch, int attr) {
    win_hide_mouse();
    win_clip_cell(screen_col(w, rel_col), screen_row(w, rel_row), ch, attr);
    win_restore_mouse();
}

void win_put_attr(const Window* w, int rel_row, int rel_col, int attr) {
    win_hide_mouse();
    win_clip_attr(screen_col(w, rel_col), screen_row(w, rel_row), attr);
    win_restore_mouse();
}

// Both output pointers must be valid. A cell off the screen reads as character 0 with attribute 0.
void win_get_cell(const Window* w, int rel_row, int rel_col, uint8_t* ch_out, uint8_t* attr_out) {
    const int col = screen_col(w, rel_col), row = screen_row(w, rel_row);
    if (win_on_screen(col, row)) {
        scr_get_cell(col, row, ch_out, attr_out);
    } else {
        *ch_out = 0;
        *attr_out = 0;
    }
}

uint8_t win_get_attr(const Window* w, int rel_row, int rel_col) {
    uint8_t ch = 0, attr = 0;
    win_get_cell(w, rel_row, rel_col, &ch, &attr);
    return attr;
}

uint8_t win_get_char(const Window* w, int rel_row, int rel_col) {
    uint8_t ch = 0, attr = 0;
    win_get_cell(w, rel_row, rel_col, &ch, &attr);
    return ch;
}

// -------------------------------------------------------------------- cursor

void win_cursor_to(const Window* w, int rel_row, int rel_col) {
    int mode = 0, cols = 0, page = 0;
    // The BIOS keeps a cursor position for each display page, so the active page has to be asked
    // for first.
    scr_get_mode(&mode, &cols, &page);
    Regs r;
    r.set_ah(0x02);
    r.set_bh(static_cast<uint8_t>(page));
    // The position is not clipped as cell writes are; it is only cut to a byte.
    r.set_dh(static_cast<uint8_t>(screen_row(w, rel_row)));
    r.set_dl(static_cast<uint8_t>(screen_col(w, rel_col)));
    pc_int(0x10, r);
}

int win_cursor_get(const Window* w, int16_t* rel_row_out, int16_t* rel_col_out, uint8_t* start_out,
                   uint8_t* end_out) {
    int mode = 0, cols = 0, page = 0;
    scr_get_mode(&mode, &cols, &page);
    Regs r;
    r.set_ah(0x03);
    r.set_bh(static_cast<uint8_t>(page));
    pc_int(0x10, r);
    // Turns the screen position back into an interior one, the reverse of screen_row; it is
    // negative when the cursor stands above the interior.
    if (rel_row_out) *rel_row_out = static_cast<int16_t>(r.dh() - (w->row + 1));
    if (rel_col_out) *rel_col_out = static_cast<int16_t>(r.dl() - (w->col + 1));
    if (start_out) *start_out = r.ch();
    if (end_out) *end_out = r.cl();
    return page;
}

// Brings back the saved shape but not the old position: the cursor goes to the first interior
// cell.
void win_cursor_on(const Window* w) {
    scr_cursor_shape(w->cursor_start, w->cursor_end);
    win_cursor_to(w, 0, 0);
}

void win_cursor_off(Window* w) {
    // The shape has to be read before it is changed, or win_cursor_on would bring back the hidden
    // one.
    win_cursor_get(w, nullptr, nullptr, &w->cursor_start, &w->cursor_end);
    scr_cursor_shape(CURSOR_HIDDEN_START, 0);
}

// --------------------------------------------------------------------- marks

void win_mark_up(Window* w) {
    // With col = 10 and width = 20 the up mark takes columns 25 to 27 and the down mark 22 to 24,
    // so they stand side by side and can be set or erased separately. win_draw paints over both
    // without looking at their flags, so marks are drawn after it.
    draw_mark(w, w->col + w->width - 5, UP_ARROW);
    w->flags |= WIN_UP_MARK_BIT;
}

void win_mark_down(Window* w) {
    draw_mark(w, w->col + w->width - 8, DOWN_ARROW);
    w->flags |= WIN_DOWN_MARK_BIT;
}

void win_unmark_up(Window* w) {
    erase_mark(w, w->col + w->width - 5);
    w->flags = static_cast<uint8_t>(w->flags & ~WIN_UP_MARK_BIT);
}

void win_unmark_down(Window* w) {
    // The offset must be the one win_mark_down uses, or the wrong three cells are erased.
    erase_mark(w, w->col + w->width - 8);
    w->flags = static_cast<uint8_t>(w->flags & ~WIN_DOWN_MARK_BIT);
}

}  // namespace frakt
