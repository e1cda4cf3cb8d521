// Video BIOS: scrolling a window (06h, 07h) and character output and input
// (08h, 09h, 0Ah, 0Eh), in text modes on the cells of a page, in graphics
// modes on the pixels of character cells 8 pixels wide and as high as the
// mode's characters.
#include <cstring>

#include "pc/bios/video_state.h"

namespace frakt {

namespace {

// The area scrolled or written: cell rows top..bottom, columns left..right.
struct Window {
    int top, left, bottom, right;
};

// Moves the lines of a window by n lines (up or down) and fills the freed
// lines; n ≥ the window's height fills all of it. A "line" is a cell row in a
// text mode and a pixel row in a graphics mode; copy and fill work on `bytes`
// bytes starting at `first` of each line, lines `stride` bytes apart.
template <typename Fill>
void shift_lines(uint8_t* first, std::size_t stride, std::size_t bytes, int lines, int n, bool up, Fill fill) {
    if (n <= 0 || n > lines) n = lines;
    auto line = [&](int i) { return first + static_cast<std::size_t>(i) * stride; };
    if (up) {
        for (int i = 0; i + n < lines; ++i) std::memmove(line(i), line(i + n), bytes);
        for (int i = lines - n; i < lines; ++i) fill(line(i));
    } else {
        for (int i = lines - 1; i >= n; --i) std::memmove(line(i), line(i - n), bytes);
        for (int i = 0; i < n; ++i) fill(line(i));
    }
}

void scroll_area(const Window& w, int n, bool up, uint8_t fill_value) {
    const PcVideoMode* m = g_video.mode;
    const int width = w.right - w.left + 1;
    if (m->text) {
        const std::size_t stride = static_cast<std::size_t>(m->cols) * 2;
        uint8_t* first = video_page_cells(video_active_page()) + w.top * stride + w.left * 2;
        shift_lines(first, stride, width * 2u, w.bottom - w.top + 1, n, up, [&](uint8_t* p) {
            for (int i = 0; i < width; ++i) {
                p[2 * i] = 0x20;
                p[2 * i + 1] = fill_value;
            }
        });
    } else {
        const int ch = m->char_height;
        uint8_t* first = g_video.pixels + static_cast<std::size_t>(w.top) * ch * m->width + w.left * 8;
        const uint8_t colour = fill_value & g_video.color_mask;
        shift_lines(first, m->width, width * 8u, (w.bottom - w.top + 1) * ch, n * ch, up,
                    [&](uint8_t* p) { std::memset(p, colour, width * 8u); });
    }
}

// The pixels of a character cell of a graphics mode.
uint8_t* cell_pixels(int col, int row) {
    const PcVideoMode* m = g_video.mode;
    return g_video.pixels + static_cast<std::size_t>(row) * m->char_height * m->width + col * 8;
}

// Draws a glyph into a cell of a graphics mode: foreground in `colour`,
// background 0; with bit 7 of the colour set (except in mode 13h) the
// foreground pixels are XORed with it and the background stays.
void draw_glyph(int col, int row, uint8_t ch, uint8_t colour) {
    const PcVideoMode* m = g_video.mode;
    const uint8_t* glyph = pc_font_8x16() + ch * 16;
    const bool xored = (colour & 0x80) && g_video.pixel_xor;
    const uint8_t c = colour & g_video.color_mask;
    uint8_t* p = cell_pixels(col, row);
    for (int y = 0; y < m->char_height; ++y, p += m->width) {
        const uint8_t bits = glyph[pc_font_source_row(m->char_height, y)];
        for (int x = 0; x < 8; ++x) {
            const bool on = bits & (0x80 >> x);
            if (xored) {
                if (on) p[x] ^= c;
            } else {
                p[x] = on ? c : 0;
            }
        }
    }
}

// Reads a cell of a graphics mode back as a character: the first glyph whose
// rows match the cell's set pixels (0 when none matches), and the colour of
// the first set pixel.
void match_glyph(int col, int row, uint8_t& ch, uint8_t& colour) {
    const PcVideoMode* m = g_video.mode;
    uint8_t rows[16] = {};
    colour = 0;
    const uint8_t* p = cell_pixels(col, row);
    for (int y = 0; y < m->char_height; ++y, p += m->width)
        for (int x = 0; x < 8; ++x)
            if (p[x]) {
                rows[y] |= static_cast<uint8_t>(0x80 >> x);
                if (!colour) colour = p[x];
            }
    const uint8_t* font = pc_font_8x16();
    for (int c = 0; c < 256; ++c) {
        int y = 0;
        while (y < m->char_height && font[c * 16 + pc_font_source_row(m->char_height, y)] == rows[y]) ++y;
        if (y == m->char_height) {
            ch = static_cast<uint8_t>(c);
            return;
        }
    }
    ch = 0;
}

// The byte offset of a cell within its text page; false when the cell lies
// past the page's memory.
bool text_offset(uint8_t col, uint8_t row, std::size_t& offset) {
    const PcVideoMode* m = g_video.mode;
    offset = (static_cast<std::size_t>(row) * m->cols + col) * 2;
    return offset + 2 <= m->page_size;
}

}  // namespace

void video_scroll(const Regs& r, bool up) {
    const PcVideoMode* m = g_video.mode;
    Window w{r.ch(), r.cl(), r.dh(), r.dl()};
    if (w.right >= m->cols) w.right = m->cols - 1;
    if (w.bottom >= m->rows) w.bottom = m->rows - 1;
    if (w.top > w.bottom || w.left > w.right) return;
    scroll_area(w, r.al(), up, r.bh());
}

void video_read_char(Regs& r) {
    const PcVideoMode* m = g_video.mode;
    if (m->text) {
        std::size_t off;
        if (r.bh() < m->pages && text_offset(video_cursor_col(r.bh()), video_cursor_row(r.bh()), off)) {
            const uint8_t* cell = video_page_cells(r.bh()) + off;
            r.set_al(cell[0]);
            r.set_ah(cell[1]);
        } else {
            r.ax = 0;
        }
        return;
    }
    const int col = video_cursor_col(0), row = video_cursor_row(0);
    uint8_t ch = 0, colour = 0;
    if (col < m->cols && row < m->rows) match_glyph(col, row, ch, colour);
    r.set_al(ch);
    r.set_ah(colour);
}

void video_write_char(const Regs& r, bool with_attr) {
    const PcVideoMode* m = g_video.mode;
    if (m->text) {
        // CX cells from the cursor on, continuing into the next rows; nothing
        // is written past the end of the page.
        std::size_t off;
        if (r.bh() >= m->pages || !text_offset(video_cursor_col(r.bh()), video_cursor_row(r.bh()), off)) return;
        uint8_t* cells = video_page_cells(r.bh());
        std::size_t count = r.cx;
        if (count > (m->page_size - off) / 2) count = (m->page_size - off) / 2;
        for (std::size_t i = 0; i < count; ++i, off += 2) {
            cells[off] = r.al();
            if (with_attr) cells[off + 1] = r.bl();
        }
        return;
    }
    // Graphics modes draw in colour BL either way, on page 0, through the
    // cells of the screen; a cursor off the screen draws nothing.
    int col = video_cursor_col(0), row = video_cursor_row(0);
    if (col >= m->cols) return;
    for (unsigned i = 0; i < r.cx; ++i) {
        if (col >= m->cols) {
            col = 0;
            ++row;
        }
        if (row >= m->rows) break;
        draw_glyph(col++, row, r.al(), r.bl());
    }
}

void video_teletype(const Regs& r) {
    const PcVideoMode* m = g_video.mode;
    const uint8_t page = video_active_page();
    int col = video_cursor_col(page), row = video_cursor_row(page);
    switch (r.al()) {
    case 0x07:  // bell: nothing to show
        return;
    case 0x08:
        if (col > 0) --col;
        break;
    case 0x0A:
        ++row;
        break;
    case 0x0D:
        col = 0;
        break;
    default:
        if (col < m->cols && row < m->rows) {
            if (m->text)
                video_page_cells(page)[(row * m->cols + col) * 2] = r.al();
            else
                draw_glyph(col, row, r.al(), r.bl());
        }
        if (++col >= m->cols) {
            col = 0;
            ++row;
        }
        break;
    }
    if (row >= m->rows) {
        // Scroll the whole screen up by one line; the new line takes the
        // attribute of the cell at the cursor in text modes, colour 0 else.
        row = m->rows - 1;
        uint8_t fill = 0;
        if (m->text) {
            const int c = col < m->cols ? col : m->cols - 1;
            fill = video_page_cells(page)[(row * m->cols + c) * 2 + 1];
        }
        scroll_area(Window{0, 0, m->rows - 1, m->cols - 1}, 1, true, fill);
    }
    video_set_cursor(page, static_cast<uint8_t>(col), static_cast<uint8_t>(row));
}

}  // namespace frakt
