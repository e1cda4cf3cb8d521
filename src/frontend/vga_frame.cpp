// Draws the PC's screen as a VGA shows it; see vga_frame.h.
#include "frontend/vga_frame.h"

#include <algorithm>
#include <cstring>

#include "pc/bios/video.h"

namespace frakt {

namespace {

// Opaque black in the 0xAARRGGBB layout of the frame.
constexpr uint32_t BLACK = 0xFF000000u;

// Packs red, green, blue bytes under a full alpha byte: {0xAA, 0x55, 0x00} gives 0xFFAA5500.
uint32_t argb(const uint8_t rgb[3]) {
    return 0xFF000000u | (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | uint32_t(rgb[2]);
}

// 70 frames a second, counted in milliseconds without drift.
uint64_t vga_frame(uint64_t ms) { return ms * 70 / 1000; }
// The first millisecond of a frame.
uint64_t frame_start_ms(uint64_t frame) { return (frame * 1000 + 69) / 70; }

// At 70 frames a second a toggle comes about every 229 ms. The blink count is twice this one, so a
// character toggle falls together with a cursor toggle.
constexpr uint64_t CURSOR_FRAMES = 16;  // frames per cursor toggle
constexpr uint64_t CHAR_FRAMES = 32;    // frames per blink toggle

// The colours of one cell.
struct CellLook {
    // Finished ARGB values, not palette indexes.
    uint32_t fg, bg;
    // In the off half of the blink the glyph is painted in bg, so the cell's background stays.
    bool blink;
    bool underline;
};

// Attribute 0x9E gives foreground pal[14], background pal[1] and blink set.
CellLook color_look(uint8_t attr, const uint32_t* pal) {
    // Bit 7 blinks (the VGA default), so the background has eight colours.
    return {pal[attr & 0x0F], pal[(attr >> 4) & 0x07], (attr & 0x80) != 0, false};
}

// A monochrome display knows normal, intense, underlined, reverse and
// invisible text; the other background bits show black.
CellLook mono_look(uint8_t attr, uint32_t normal, uint32_t intense) {
    CellLook l{BLACK, BLACK, (attr & 0x80) != 0, false};
    // The mask drops intensity (0x08) and blink (0x80), so 0x08 is as invisible as 0x00 and 0x78
    // is reverse too. Attribute 0x09 becomes 0x01 here, lands in the default case and shows
    // intense and underlined.
    switch (attr & 0x77) {
    case 0x00:  // invisible
        break;
    // The foreground stays BLACK from the initialiser, which gives dark text on a lit cell.
    case 0x70:  // reverse
        l.bg = normal;
        break;
    default:
        l.fg = (attr & 0x08) ? intense : normal;
        l.underline = (attr & 0x07) == 0x01;
        break;
    }
    return l;
}

// Draws the cells that lie in the part (frame pixels).
void render_text(const VgaScreen& s, VgaBlink blink, uint32_t* frame, int fw, VgaRect part) {
    // The cells are indexed without further checks, so text_ready must hold before the call. fw is
    // the frame's row length in pixels and must be cols × 9.
    const PcScreen& in = s.info;
    const uint8_t* font = pc_font_8x16();
    uint32_t pal[16];
    for (int i = 0; i < 16; ++i) pal[i] = argb(s.palette[i]);
    const uint32_t normal = pal[7], intense = pal[15];

    // First 0 and last -1 is an empty row range.
    int cur_first = 0, cur_last = -1;
    bool cursor = blink.cursor_on && pc_video_cursor_rows(in, vga_cell_height, cur_first, cur_last);
    const bool mouse = in.mouse_visible && in.mouse_col >= 0 && in.mouse_col < in.cols && in.mouse_row >= 0 &&
                       in.mouse_row < in.rows;

    // The first cell is rounded down and the end rounded up, so a cell the part only touches is
    // drawn whole. With x = 10 and w = 9 the columns run from 10 / 9 = 1 up to, not including, (10
    // + 9 + 8) / 9 = 3.
    const int col0 = std::max(0, part.x / vga_cell_width);
    const int col1 = std::min(in.cols, (part.x + part.w + vga_cell_width - 1) / vga_cell_width);
    const int row0 = std::max(0, part.y / vga_cell_height);
    const int row1 = std::min(in.rows, (part.y + part.h + vga_cell_height - 1) / vga_cell_height);
    for (int row = row0; row < row1; ++row) {
        for (int col = col0; col < col1; ++col) {
            const std::size_t i = (std::size_t(row) * std::size_t(in.cols) + std::size_t(col)) * 2;
            const uint8_t ch = s.cells[i];
            // A local copy, since the mouse changes the picture and not the kept cells. Normal
            // text 0x07 ^ 0x77 becomes 0x70, reverse; bits 3 and 7 keep their intensity and blink.
            uint8_t attr = s.cells[i + 1];
            // The driver's text cursor: the cell with its colours inverted.
            if (mouse && col == in.mouse_col && row == in.mouse_row) attr ^= 0x77;
            const CellLook look = in.mono ? mono_look(attr, normal, intense) : color_look(attr, pal);
            const bool shown = !look.blink || blink.chars_on;
            const uint32_t fg = shown ? look.fg : look.bg;
            // The glyphs are 8 pixels wide and the cells 9. These codes repeat their eighth pixel
            // in the ninth column, so that horizontal lines join from cell to cell; other
            // characters get background there.
            const bool line_char = ch >= 0xC0 && ch <= 0xDF;
            const bool cursor_here = cursor && col == in.cursor_col && row == in.cursor_row;
            const uint8_t* glyph = font + std::size_t(ch) * 16;
            uint32_t* out = frame + std::size_t(row) * vga_cell_height * std::size_t(fw) +
                            std::size_t(col) * vga_cell_width;
            for (int y = 0; y < vga_cell_height; ++y, out += fw) {
                // The cursor's scan lines are in the foreground colour, whatever
                // the character's blink; the underline blinks with it.
                if (cursor_here && y >= cur_first && y <= cur_last) {
                    std::fill_n(out, vga_cell_width, look.fg);
                    continue;
                }
                // The underline replaces the glyph's row across all nine pixels. The cursor is
                // tested first and wins where both want the same row.
                if (look.underline && y == vga_underline_row) {
                    std::fill_n(out, vga_cell_width, fg);
                    continue;
                }
                const uint8_t bits = glyph[y];
                for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? fg : look.bg;
                out[8] = (line_char && (bits & 0x01)) ? fg : look.bg;
            }
        }
    }
}

// The default graphics cursor of a mouse driver: an arrow with its hot spot
// at the tip, drawn as screen mask (AND) and cursor mask (XOR). Every pixel
// the cursor mask inverts the screen mask has cleared first, so drawing the
// arrow twice gives the same picture as once (parts of a frame are drawn
// again around it).
constexpr uint16_t ARROW_SCREEN[16] = {0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
                                       0x003F, 0x001F, 0x01FF, 0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFC3F};
// Bit 15 is the leftmost pixel. In row 1 the screen mask 0x1FFF clears x = 0 to 2 and the cursor
// mask 0x4000 turns x = 1 white, giving black, white, black.
constexpr uint16_t ARROW_CURSOR[16] = {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
                                       0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000};

// Where the arrow stands in the frame. The driver's virtual screen is 640
// wide; the 320-pixel modes halve x.
VgaRect arrow_rect(const PcScreen& s) {
    // An empty rectangle drops out of a union, so callers can pass a hidden mouse without a test
    // of their own.
    if (!s.mouse_visible || s.width <= 0) return {};
    // In a 320-wide mode mouse_x 200 gives x = 100, while y is taken as it is. The rectangle may
    // hang over the frame's edge; users clip it or test each pixel.
    return {s.mouse_x * s.width / 640, s.mouse_y, 16, 16};
}

// Only the corner of the rectangle is read, so an empty one would not stop the drawing: the caller
// has to check mouse_visible first. Pixels outside the frame are skipped one by one.
void render_arrow(const PcScreen& in, uint32_t* frame) {
    const VgaRect at = arrow_rect(in);
    for (int y = 0; y < 16; ++y) {
        const int py = at.y + y;
        if (py < 0 || py >= in.height) continue;
        for (int x = 0; x < 16; ++x) {
            const int px = at.x + x;
            if (px < 0 || px >= in.width) continue;
            const uint16_t bit = uint16_t(0x8000 >> x);
            uint32_t& p = frame[std::size_t(py) * std::size_t(in.width) + std::size_t(px)];
            // The order matters: clear to black, then invert the colour bits, which makes white
            // and leaves alpha full. A pixel in neither step keeps the picture beneath.
            if (!(ARROW_SCREEN[y] & bit)) p = BLACK;
            if (ARROW_CURSOR[y] & bit) p ^= 0x00FFFFFFu;
        }
    }
}

// Draws the rows that lie in the part, and the mouse cursor.
void render_graphics(const VgaScreen& s, uint32_t* frame, VgaRect part) {
    const PcScreen& in = s.info;
    uint32_t pal[256];
    for (int i = 0; i < 256; ++i) pal[i] = argb(s.palette[i]);
    // Whole rows are redrawn; the part's x and w play no role here.
    const int y0 = std::max(0, part.y), y1 = std::min(in.height, part.y + part.h);
    const std::size_t from = std::size_t(y0) * std::size_t(in.width);
    // When the part lies below the frame, y1 is less than y0. The max turns that into an empty
    // range.
    const std::size_t to = std::size_t(std::max(y0, y1)) * std::size_t(in.width);
    for (std::size_t i = from; i < to; ++i) frame[i] = pal[s.pixels[i]];
    // The rows just written may have covered part of the arrow, so it is drawn again in full, even
    // outside the part.
    if (in.mouse_visible) render_arrow(in, frame);
}

// The palette a record shows with: its own, else its mode's (null for a mode
// the adapter does not have).
const PcRgb* record_palette(const PcScreen& s) {
    // Needs the live record: vga_screen_keep clears the palette pointer in its copy, which would
    // always fall back to the mode's palette.
    return s.palette ? s.palette : pc_palette_for_mode(s.mode, s.mono);
}

// The frame size a record asks for: cols × 9 by rows × 16 in text modes, the
// mode's pixels otherwise; 1 × 1 when it gives no size.
void record_frame_size(const PcScreen& s, int& width, int& height) {
    // Set first, so both results are defined on every path. An 80 × 25 text screen then gives 720
    // × 400.
    width = height = 1;
    if (s.text && s.cols > 0 && s.rows > 0) {
        width = s.cols * vga_cell_width;
        height = s.rows * vga_cell_height;
    } else if (!s.text && s.width > 0 && s.height > 0) {
        width = s.width;
        height = s.height;
    }
}

// The guard for all code that indexes the kept cells. A record kept without cell data has an empty
// vector and fails here, so its frame is 1 × 1.
bool text_ready(const VgaScreen& s) {
    return s.valid && s.info.text && s.info.cols > 0 && s.info.rows > 0 &&
           s.cells.size() >= std::size_t(s.info.cols) * std::size_t(s.info.rows) * 2;
}

// The same guard for pixels. It can't hold together with text_ready, as the two ask for opposite
// values of info.text.
bool graphics_ready(const VgaScreen& s) {
    return s.valid && !s.info.text && s.info.width > 0 && s.info.height > 0 &&
           s.pixels.size() >= std::size_t(s.info.width) * std::size_t(s.info.height);
}

// The position is not checked against the screen, so callers clip the result.
VgaRect cell_rect(int col, int row) { return {col * vga_cell_width, row * vga_cell_height, vga_cell_width, vga_cell_height}; }

// x + w and y + h are the first pixels outside. {-5, 0, 16, 16} clipped to {0, 0, 320, 200} leaves
// {0, 0, 11, 16}; rectangles that only touch give an empty one.
VgaRect clip(VgaRect r, VgaRect to) {
    const int x0 = std::max(r.x, to.x), y0 = std::max(r.y, to.y);
    const int x1 = std::min(r.x + r.w, to.x + to.w), y1 = std::min(r.y + r.h, to.y + to.h);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// Rounds up for a of zero or more and b above zero: 5 / 2 gives 3.
int ceil_div(int64_t a, int64_t b) { return int((a + b - 1) / b); }

}  // namespace

void vga_screen_keep(VgaScreen& kept, const PcScreen& s) {
    kept.valid = true;
    kept.info = s;
    // The struct copy took the record's pointers along. The kept screen owns its data in its
    // vectors and palette array, so nothing may go on pointing into the source's buffers.
    kept.info.cells = nullptr;
    kept.info.pixels = nullptr;
    kept.info.palette = nullptr;
    if (s.text && s.cells && s.cols > 0 && s.rows > 0)
        kept.cells.assign(s.cells, s.cells + std::size_t(s.cols) * std::size_t(s.rows) * 2);
    else
        kept.cells.clear();
    if (!s.text && s.pixels && s.width > 0 && s.height > 0)
        kept.pixels.assign(s.pixels, s.pixels + std::size_t(s.width) * std::size_t(s.height));
    else
        kept.pixels.clear();
    // Resolved now, from s, so that later drawing and comparing need no mode lookup for the kept
    // screen. An unknown palette is stored as zeros.
    const PcRgb* pal = record_palette(s);
    if (pal)
        std::memcpy(kept.palette, pal, sizeof kept.palette);
    else
        std::memset(kept.palette, 0, sizeof kept.palette);
}

void vga_frame_size(const VgaScreen& s, int& width, int& height) {
    if (text_ready(s) || graphics_ready(s))
        record_frame_size(s.info, width, height);
    else
        width = height = 1;
}

// Both phases start on at 0 ms. In frame 20, 20 / 16 = 1 is odd and hides the cursor, while 20 /
// 32 = 0 is even and shows the characters.
VgaBlink vga_blink_at(uint64_t ms) {
    const uint64_t f = vga_frame(ms);
    return {(f / CURSOR_FRAMES) % 2 == 0, (f / CHAR_FRAMES) % 2 == 0};
}

VgaBlinkUse vga_blink_use(const VgaScreen& s) {
    VgaBlinkUse use;
    if (!text_ready(s)) return use;
    int first, last;
    // The row numbers are thrown away; what counts is whether the cursor has rows to show.
    use.cursor = pc_video_cursor_rows(s.info, vga_cell_height, first, last);
    const std::size_t n = std::size_t(s.info.cols) * std::size_t(s.info.rows);
    for (std::size_t i = 0; i < n && !use.chars; ++i) use.chars = (s.cells[i * 2 + 1] & 0x80) != 0;
    return use;
}

// Gives the first millisecond after ms at which something in use toggles, or UINT64_MAX when
// nothing blinks. At 300 ms the frame is 21, the next cursor toggle is frame 32, and that starts
// at (32000 + 69) / 70 = 458 ms.
uint64_t vga_blink_next_change(uint64_t ms, VgaBlinkUse use) {
    uint64_t next = UINT64_MAX;
    const uint64_t f = vga_frame(ms);
    if (use.cursor) next = std::min(next, frame_start_ms((f / CURSOR_FRAMES + 1) * CURSOR_FRAMES));
    if (use.chars) next = std::min(next, frame_start_ms((f / CHAR_FRAMES + 1) * CHAR_FRAMES));
    return next;
}

void vga_render(const VgaScreen& s, VgaBlink blink, std::vector<uint32_t>& frame, VgaRect part) {
    int w, h;
    vga_frame_size(s, w, h);
    const VgaRect whole{0, 0, w, h};
    // A frame of another size holds nothing that can be reused, so the requested part is widened
    // to the whole picture.
    if (frame.size() != std::size_t(w) * std::size_t(h)) {
        frame.assign(std::size_t(w) * std::size_t(h), BLACK);
        part = whole;
    } else {
        part = clip(part, whole);
        if (part.empty()) return;
    }
    if (text_ready(s))
        render_text(s, blink, frame.data(), w, part);
    else if (graphics_ready(s))
        render_graphics(s, frame.data(), part);
}

// The smallest rectangle around both, gap included: {0, 0, 9, 16} and {18, 0, 9, 16} give {0, 0,
// 27, 16}. Empty ones are left out first, or their corner would stretch the result.
VgaRect vga_rect_union(VgaRect a, VgaRect b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Finds the frame area to redraw for a new record. Call it before vga_screen_keep takes that
// record, because afterwards the two no longer differ.
VgaRect vga_screen_changes(const VgaScreen& kept, const PcScreen& now) {
    int fw, fh;
    record_frame_size(now, fw, fh);
    const VgaRect full{0, 0, fw, fh};
    const PcScreen& old = kept.info;
    // With another mode or size, the old and new offsets no longer name the same place, so
    // comparing the data would mean nothing.
    if (!kept.valid || old.text != now.text || old.mode != now.mode || old.mono != now.mono ||
        old.cols != now.cols || old.rows != now.rows || old.width != now.width || old.height != now.height)
        return full;
    const PcRgb* pal = record_palette(now);
    // One changed colour can touch pixels anywhere, and their indexes would still compare equal.
    if (!pal || std::memcmp(kept.palette, pal, sizeof kept.palette) != 0) return full;

    VgaRect r;
    if (now.text) {
        const std::size_t row_bytes = std::size_t(now.cols) * 2;
        if (!now.cells || kept.cells.size() != row_bytes * std::size_t(now.rows)) return full;
        for (int row = 0; row < now.rows; ++row) {
            const uint8_t* a = kept.cells.data() + row_bytes * std::size_t(row);
            const uint8_t* b = now.cells + row_bytes * std::size_t(row);
            if (std::memcmp(a, b, row_bytes) == 0) continue;
            // The two scans need no bounds check, because memcmp has already proved that some cell
            // in this row differs. If columns 3 and 7 changed, the result is x = 27 and width 45.
            int first = 0, last = now.cols - 1;
            while (a[first * 2] == b[first * 2] && a[first * 2 + 1] == b[first * 2 + 1]) ++first;
            while (a[last * 2] == b[last * 2] && a[last * 2 + 1] == b[last * 2 + 1]) --last;
            r = vga_rect_union(r, {first * vga_cell_width, row * vga_cell_height,
                                   (last - first + 1) * vga_cell_width, vga_cell_height});
        }
        if (old.cursor_visible != now.cursor_visible || old.cursor_col != now.cursor_col ||
            old.cursor_row != now.cursor_row || old.cursor_start != now.cursor_start ||
            old.cursor_end != now.cursor_end) {
            // The old cell must be drawn again to wipe the cursor, the new one to show it. The
            // mouse cell below works the same way.
            if (old.cursor_visible) r = vga_rect_union(r, cell_rect(old.cursor_col, old.cursor_row));
            if (now.cursor_visible) r = vga_rect_union(r, cell_rect(now.cursor_col, now.cursor_row));
        }
        if (old.mouse_visible != now.mouse_visible || old.mouse_col != now.mouse_col ||
            old.mouse_row != now.mouse_row) {
            if (old.mouse_visible) r = vga_rect_union(r, cell_rect(old.mouse_col, old.mouse_row));
            if (now.mouse_visible) r = vga_rect_union(r, cell_rect(now.mouse_col, now.mouse_row));
        }
    } else {
        const std::size_t w = std::size_t(now.width);
        if (!now.pixels || kept.pixels.size() != w * std::size_t(now.height)) return full;
        // -1 means no changed row so far. Changes in rows 10 and 50 give one band of full width,
        // 41 rows high from row 10.
        int first = -1, last = -1;
        for (int y = 0; y < now.height; ++y)
            if (std::memcmp(kept.pixels.data() + w * std::size_t(y), now.pixels + w * std::size_t(y), w) != 0) {
                if (first < 0) first = y;
                last = y;
            }
        if (first >= 0) r = {0, first, now.width, last - first + 1};
        // Moving the arrow changes no pixel data, so both its old and its new place are added.
        if (old.mouse_visible != now.mouse_visible || old.mouse_x != now.mouse_x || old.mouse_y != now.mouse_y)
            r = vga_rect_union(vga_rect_union(r, arrow_rect(old)), arrow_rect(now));
    }
    // A cursor or arrow can reach past the edge of the screen.
    return clip(r, full);
}

// The flags choose what has toggled. The result is one bounding rectangle, so two blinking cells
// in opposite corners cover the whole frame.
VgaRect vga_blink_rect(const VgaScreen& s, bool cursor, bool chars) {
    if (!text_ready(s)) return {};
    const PcScreen& in = s.info;
    VgaRect r;
    if (cursor && in.cursor_visible) r = cell_rect(in.cursor_col, in.cursor_row);
    if (chars)
        for (int row = 0; row < in.rows; ++row)
            for (int col = 0; col < in.cols; ++col)
                if (s.cells[(std::size_t(row) * std::size_t(in.cols) + std::size_t(col)) * 2 + 1] & 0x80)
                    r = vga_rect_union(r, cell_rect(col, row));
    return clip(r, {0, 0, in.cols * vga_cell_width, in.rows * vga_cell_height});
}

VgaRect vga_scale(const uint32_t* frame, int fw, int fh, VgaRect part, uint32_t* window, int pitch, VgaRect pic) {
    // pic is where the picture stands in the window, and pitch is the window's row length in
    // pixels, not bytes. Writes are not clipped to the window, so pic must lie inside it.
    if (!frame || !window || fw <= 0 || fh <= 0 || pic.empty()) return {};
    part = clip(part, {0, 0, fw, fh});
    if (part.empty()) return {};
    // The window columns and rows whose frame pixel lies in the part.
    const int i0 = ceil_div(int64_t(part.x) * pic.w, fw), i1 = ceil_div(int64_t(part.x + part.w) * pic.w, fw);
    // Rounding up matches the rounding down in the sampling below. With fh = 400, pic.h = 600 and
    // frame row 100, j runs from 150 up to, not including, 152, and both rows map back to 100.
    const int j0 = ceil_div(int64_t(part.y) * pic.h, fh), j1 = ceil_div(int64_t(part.y + part.h) * pic.h, fh);
    // When the picture is shrunk, a thin part may hold no sampled pixel at all.
    if (i1 <= i0 || j1 <= j0) return {};
    // Keeps its memory between calls, and each thread has its own. Every entry is written again
    // below.
    thread_local std::vector<int> xs;
    xs.resize(std::size_t(i1 - i0));
    // The source column is the same for each row, so the division is done once per column.
    for (int i = i0; i < i1; ++i) xs[std::size_t(i - i0)] = int(int64_t(i) * fw / pic.w);
    const std::size_t n = std::size_t(i1 - i0);
    int prev_sy = -1;
    const uint32_t* prev = nullptr;
    for (int j = j0; j < j1; ++j) {
        const int sy = int(int64_t(j) * fh / pic.h);
        uint32_t* out = window + std::size_t(pic.y + j) * std::size_t(pitch) + std::size_t(pic.x + i0);
        // An enlarged picture repeats frame rows, so the window row just written is copied.
        // prev_sy starts at -1, which no row matches, so prev is set before it is first read.
        if (sy == prev_sy) {
            std::memcpy(out, prev, n * sizeof *out);
        } else {
            const uint32_t* src = frame + std::size_t(sy) * std::size_t(fw);
            for (std::size_t k = 0; k < n; ++k) out[k] = src[xs[k]];
            prev_sy = sy;
        }
        prev = out;
    }
    return {pic.x + i0, pic.y + j0, i1 - i0, j1 - j0};
}

VgaRect vga_fit_4x3(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    // The height a width allows, then the width that height has, so that
    // the shape is as near 4:3 as whole pixels come.
    int h = int(std::min<int64_t>(int64_t(width) * 3 / 4, height));
    // 1000 × 600 gives h = min(750, 600) = 600 and w = 800, centred at x = 100. The width can't
    // exceed the window's, since h is at most three quarters of it. A window 1 pixel wide gives an
    // empty rectangle.
    int w = int(int64_t(h) * 4 / 3);
    return {(width - w) / 2, (height - h) / 2, w, h};
}

void vga_window_to_frame(VgaRect pic, int frame_w, int frame_h, int x, int y, int& fx, int& fy) {
    if (pic.w <= 0 || pic.h <= 0 || frame_w <= 0 || frame_h <= 0) {
        fx = fy = 0;
        return;
    }
    // The same rounding as vga_scale, so a point maps to the frame pixel drawn there. With pic.x =
    // 100, pic.w = 800 and a 640-wide frame, x = 500 gives 320.
    fx = int(int64_t(x - pic.x) * frame_w / pic.w);
    fy = int(int64_t(y - pic.y) * frame_h / pic.h);
    if (x < pic.x) fx = 0;
    if (y < pic.y) fy = 0;
    // Points beyond the right or bottom edge land on the last pixel: x = 950 in that example gives
    // 680, cut to 639.
    fx = std::clamp(fx, 0, frame_w - 1);
    fy = std::clamp(fy, 0, frame_h - 1);
}

}  // namespace frakt
