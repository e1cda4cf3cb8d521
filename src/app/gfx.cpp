// Graphics modes and pixels through the BIOS video service, page 0.
#include "gfx.h"

#include <cstdlib>

#include <frakt/pc/pc.h>

int16_t gfx_width = 80;
int16_t gfx_height = 25;
int16_t gfx_colors = 16;

namespace {

struct ModeSize {
    int16_t mode, width, height, colors;
};
constexpr ModeSize MODES[] = {
    {3, 80, 25, 16},    {13, 320, 200, 16}, {14, 640, 200, 16},
    {16, 640, 350, 16}, {18, 640, 480, 16}, {19, 320, 200, 256},
};

constexpr uint8_t FULL_BLOCK = 219;

void set_bios_mode(uint8_t mode) {
    Regs r;
    r.ax = mode;  // AH = 00h
    pc_int(0x10, r);
}

// The cursor position of page 0 (DX: row high, column low).
uint16_t cursor_get() {
    Regs r;
    r.set_ah(0x03);
    r.set_bh(0);
    pc_int(0x10, r);
    return r.dx;
}

void cursor_set(uint16_t dx) {
    Regs r;
    r.set_ah(0x02);
    r.set_bh(0);
    r.dx = dx;
    pc_int(0x10, r);
}

uint16_t cell_position(int16_t x, int16_t y) {
    return static_cast<uint16_t>((static_cast<uint8_t>(y) << 8) | static_cast<uint8_t>(x));
}

// A video call on the cell (x, y) of page 0, with the cursor put back.
Regs call_at_cell(int16_t x, int16_t y, Regs r) {
    const uint16_t saved = cursor_get();
    cursor_set(cell_position(x, y));
    pc_int(0x10, r);
    cursor_set(saved);
    return r;
}

}  // namespace

void gfx_set_mode(int16_t mode) {
    set_bios_mode(static_cast<uint8_t>(mode));
    for (const ModeSize& m : MODES) {
        if (m.mode == mode) {
            gfx_width = m.width;
            gfx_height = m.height;
            gfx_colors = m.colors;
            return;
        }
    }
}

void gfx_reset_mode() {
    Regs r;
    r.set_ah(0x0F);
    pc_int(0x10, r);
    set_bios_mode(r.al());
}

void gfx_detail::put_cell(int16_t x, int16_t y, int16_t color) {
    Regs r;
    r.set_ah(0x09);
    r.set_al(FULL_BLOCK);
    r.set_bh(0);
    r.set_bl(static_cast<uint8_t>(color));
    r.cx = 1;
    call_at_cell(x, y, r);
}

uint8_t gfx_detail::get_cell(int16_t x, int16_t y) {
    Regs r;
    r.set_ah(0x08);
    r.set_bh(0);
    return call_at_cell(x, y, r).ah();
}

void gfx_fill_block(int16_t x0, int16_t x1, int16_t y0, int16_t y1, int16_t color) {
    // Wider counters, so that a bound of 32767 ends the loop.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            gfx_put_pixel(static_cast<int16_t>(x), static_cast<int16_t>(y), color);
}

void gfx_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t color) {
    if (x0 == x1 && y0 == y1) {
        gfx_put_pixel(x0, y0, color);
        return;
    }
    if (x0 == x1) {
        const int top = y0 < y1 ? y0 : y1, bottom = y0 < y1 ? y1 : y0;
        for (int y = top; y <= bottom; ++y)
            gfx_put_pixel(x0, static_cast<int16_t>(y), color);
        return;
    }
    if (y0 == y1) {
        const int left = x0 < x1 ? x0 : x1, right = x0 < x1 ? x1 : x0;
        for (int x = left; x <= right; ++x)
            gfx_put_pixel(static_cast<int16_t>(x), y0, color);
        return;
    }
    // One pixel per column from the left end point, each row stepping from
    // that point's row toward the other end's row (down for a falling line,
    // up for a rising one).
    int xa = x0, ya = y0, xb = x1, yb = y1;
    if (xa > xb) {
        int t = xa; xa = xb; xb = t;
        t = ya; ya = yb; yb = t;
    }
    const int64_t dx = static_cast<int64_t>(xb) - xa + 1;
    const int64_t dy = std::llabs(static_cast<int64_t>(yb) - ya) + 1;
    const int step = yb > ya ? 1 : -1;
    for (int64_t i = 0; i < dx; ++i) {
        const int64_t off = (i * dy) / dx;
        gfx_put_pixel(static_cast<int16_t>(xa + i), static_cast<int16_t>(ya + step * off), color);
    }
}
