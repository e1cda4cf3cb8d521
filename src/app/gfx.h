// Graphics modes and single pixels through the BIOS video service (10h),
// display page 0. In the 80-column text mode a pixel is a character cell
// holding the full block 219 with the colour as its attribute, so the same
// drawing code serves the text screen.
#pragma once

#include <cstdint>

#include <frakt/pc/pc.h>

// Size and colour count of the current mode: 80, 25 and 16 at start (the text
// mode). Only gfx_set_mode changes them, and only for the modes it knows
// (3, 13, 14, 16, 18, 19). A width of 80 means text mode.
extern int16_t gfx_width;
extern int16_t gfx_height;
extern int16_t gfx_colors;

// Sets the BIOS video mode (which clears the screen); for a known mode also
// the three values above.
void gfx_set_mode(int16_t mode);

// Sets the current BIOS mode again (clears the screen); the values stay.
void gfx_reset_mode();

namespace gfx_detail {
// A text-mode pixel: the cell's block character and attribute, the cursor
// put back.
void put_cell(int16_t x, int16_t y, int16_t color);
uint8_t get_cell(int16_t x, int16_t y);
}  // namespace gfx_detail

// Writes one pixel; no clipping. In text mode the cursor is unchanged
// afterwards. Inline, as a picture's inner loops call these once a pixel.
inline void gfx_put_pixel(int16_t x, int16_t y, int16_t color) {
    if (gfx_width == 80) return gfx_detail::put_cell(x, y, color);
    Regs r;
    r.set_ah(0x0C);
    r.set_al(static_cast<uint8_t>(color));
    r.set_bh(0);
    r.cx = static_cast<uint16_t>(x);
    r.dx = static_cast<uint16_t>(y);
    pc_int(0x10, r);
}

// The colour of one pixel (in text mode the cell's attribute).
inline uint8_t gfx_get_pixel(int16_t x, int16_t y) {
    if (gfx_width == 80) return gfx_detail::get_cell(x, y);
    Regs r;
    r.set_ah(0x0D);
    r.set_bh(0);
    r.cx = static_cast<uint16_t>(x);
    r.dx = static_cast<uint16_t>(y);
    pc_int(0x10, r);
    return r.al();
}

// Fills the rectangle of columns x0..x1 and rows y0..y1 (inclusive, note the
// order), row by row from y0, each row from x0. Empty when x0 > x1 or y0 > y1.
void gfx_fill_block(int16_t x0, int16_t x1, int16_t y0, int16_t y1, int16_t color);

// A line from (x0, y0) to (x1, y1). Horizontal and vertical lines are solid;
// any other line gets exactly one pixel per column, starting at its left end
// point and stepping toward the other end's row, so steep lines have gaps.
void gfx_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t color);
