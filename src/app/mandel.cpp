// The Mandelbrot pictures: the window in fixed point, the block subdivision
// of the graphics drawing and the block-character test picture.
#include "mandel.h"

#include <frakt/pc/pc.h>

#include "gfx.h"
#include "pic.h"

double mandel_x_min = -2.0;
double mandel_x_max = 1.2;
double mandel_y_min = -1.2;
double mandel_y_max = 1.2;

Fix25 origin_x = 0;
Fix25 limit_x = 0;
Fix25 origin_y = 0;
Fix25 limit_y = 0;
Fix25 step_x = 0;
Fix25 step_y = 0;

int16_t mandel_mode = 19;

namespace {

// Truncates toward zero, as a C cast does.
Fix25 to_fix(double value) { return static_cast<Fix25>(value * FIX_SCALE); }

// origin + index * step with the wrap of 32-bit arithmetic.
Fix25 point(Fix25 origin, Fix25 step, int16_t index) {
    const uint32_t product = static_cast<uint32_t>(static_cast<int32_t>(index)) * static_cast<uint32_t>(step);
    return static_cast<Fix25>(static_cast<uint32_t>(origin) + product);
}

uint16_t count_at(int16_t column, int16_t row) {
    return mandel_iterate(mandel_point_x(column), mandel_point_y(row));
}

int16_t color_of(uint16_t count) { return static_cast<int16_t>(count % static_cast<uint16_t>(gfx_colors)); }

// Takes one key from the keyboard buffer, waiting for it (DOS 07h).
void wait_key() {
    Regs r;
    r.set_ah(0x07);
    pc_int(0x21, r);
}

}  // namespace

void mandel_setup_window() {
    origin_x = to_fix(mandel_x_min);
    limit_x = to_fix(mandel_x_max);
    origin_y = to_fix(mandel_y_min);
    limit_y = to_fix(mandel_y_max);
    // 32-bit differences that wrap, divided truncating toward zero.
    const int32_t span_x = static_cast<int32_t>(static_cast<uint32_t>(limit_x) - static_cast<uint32_t>(origin_x));
    const int32_t span_y = static_cast<int32_t>(static_cast<uint32_t>(limit_y) - static_cast<uint32_t>(origin_y));
    step_x = gfx_width != 0 ? span_x / gfx_width : 0;
    step_y = gfx_height != 0 ? span_y / gfx_height : 0;
}

Fix25 mandel_point_x(int16_t column) { return point(origin_x, step_x, column); }
Fix25 mandel_point_y(int16_t row) { return point(origin_y, step_y, row); }

int16_t mandel_key_waiting() {
    Regs r;
    r.set_ah(0x01);
    pc_int(0x16, r);
    // Carry stands for the zero flag: set when no key waits.
    return !r.carry && r.ax != 0 ? 1 : 0;
}

void mandel_block(int16_t x0, int16_t x1, int16_t y0, int16_t y1, int16_t hint) {
    if (x0 == x1) {
        gfx_put_pixel(x0, y0, static_cast<int16_t>(hint % gfx_colors));
        return;
    }
    // Not a block at all; a reversed range would split into itself forever.
    if (x1 < x0 || y1 < y0) return;
    const uint16_t top_left = count_at(x0, y0);
    const uint16_t top_right = count_at(x1, y0);
    const uint16_t bottom_left = count_at(x0, y1);
    const uint16_t bottom_right = count_at(x1, y1);
    if (top_left == top_right && top_left == bottom_left && top_left == bottom_right) {
        gfx_fill_block(x0, x1, y0, y1, color_of(top_left));
        return;
    }
    // Half the side, less one; the column range alone decides it.
    const int16_t h = static_cast<int16_t>(((x1 - x0 + 1) >> 1) - 1);
    const auto at = [](int v) { return static_cast<int16_t>(v); };
    mandel_block(x0, at(x0 + h), y0, at(y0 + h), static_cast<int16_t>(top_left));
    mandel_block(at(x1 - h), x1, y0, at(y0 + h), static_cast<int16_t>(top_right));
    mandel_block(x0, at(x0 + h), at(y1 - h), y1, static_cast<int16_t>(bottom_left));
    mandel_block(at(x1 - h), x1, at(y1 - h), y1, static_cast<int16_t>(bottom_right));
}

void mandel_draw_blocks() {
    // Every block row ends at its first key test once a key waits, so a key
    // stops the drawing within one block.
    for (int r = 0; r < gfx_height / MANDEL_BLOCK; ++r)
        for (int c = 0; c < gfx_width / MANDEL_BLOCK && !mandel_key_waiting(); ++c)
            mandel_block(static_cast<int16_t>(MANDEL_BLOCK * c), static_cast<int16_t>(MANDEL_BLOCK * c + MANDEL_BLOCK - 1),
                         static_cast<int16_t>(MANDEL_BLOCK * r), static_cast<int16_t>(MANDEL_BLOCK * r + MANDEL_BLOCK - 1), 0);
    // 200 rows are three rows of 64-pixel blocks and 8 rows more.
    if (gfx_height == 200) {
        const int16_t top = 200 - MANDEL_STRIP_BLOCK;
        for (int k = 0; k < gfx_width / MANDEL_STRIP_BLOCK && !mandel_key_waiting(); ++k)
            mandel_block(static_cast<int16_t>(MANDEL_STRIP_BLOCK * k),
                         static_cast<int16_t>(MANDEL_STRIP_BLOCK * k + MANDEL_STRIP_BLOCK - 1), top, 199, 0);
    }
}

void mandel_draw() {
    gfx_set_mode(mandel_mode);
    mandel_setup_window();
    mandel_draw_blocks();
    // Also after a key stopped the drawing: the file holds what is visible.
    pic_write_work();
    // The key that stopped the drawing, if any, is taken here at once.
    wait_key();
    gfx_set_mode(3);
}

void mandel_test_picture() {
    mandel_setup_window();
    for (int i = 0; i < gfx_width && !mandel_key_waiting(); ++i)
        for (int j = 1; j < gfx_height; ++j) {
            const int16_t column = static_cast<int16_t>(i), row = static_cast<int16_t>(j);
            gfx_put_pixel(column, row, color_of(count_at(column, row)));
        }
}
