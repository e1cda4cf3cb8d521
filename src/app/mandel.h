// Pictures of the Mandelbrot set over one fixed window of the complex plane:
// the mode-19 drawing by recursive subdivision into square blocks, and the
// coarse test picture of block characters on the text screen.
//
// A pixel in column i and row j stands for c = (origin_x + i * step_x,
// origin_y + j * step_y); row 0 is the top and has the smallest imaginary
// part. Its colour is the iteration count mod gfx_colors. Both commands
// expect the caller to have hidden the mouse cursor.
#pragma once

#include <cstdint>

#include "fix.h"

// ----------------------------------------------------------- the window
// Real part at column 0 and of the right edge, imaginary part at row 0 and of
// the bottom edge. No command changes them.
extern double mandel_x_min;
extern double mandel_x_max;
extern double mandel_y_min;
extern double mandel_y_max;

// From a real number to Fix25 (2^25).
inline constexpr float FIX_SCALE = 33554432.0f;

// The edges in Fix25 and the distance between neighbouring columns and rows,
// recomputed at the start of every picture by mandel_setup_window.
extern Fix25 origin_x;
extern Fix25 limit_x;
extern Fix25 origin_y;
extern Fix25 limit_y;
extern Fix25 step_x;
extern Fix25 step_y;

// The video mode of mandel_draw: 19 (320 x 200, 256 colours).
extern int16_t mandel_mode;

// Side of the blocks of the drawing grid, and of the strip below it.
inline constexpr int16_t MANDEL_BLOCK = 64;
inline constexpr int16_t MANDEL_STRIP_BLOCK = 8;

// ----------------------------------------------------------- operations
// The six Fix25 values from the window and the current gfx_width and
// gfx_height (truncating conversions and divisions).
void mandel_setup_window();

// The point of a pixel: origin + index * step, in wrapping 32-bit arithmetic.
Fix25 mandel_point_x(int16_t column);
Fix25 mandel_point_y(int16_t row);

// 1 when a key waits in the keyboard buffer (BIOS 16h 01h with a non-zero key
// word); the key stays there.
int16_t mandel_key_waiting();

// Draws the square block of columns x0..x1 and rows y0..y1 (inclusive; the
// side a power of two). A block whose four corners have one count is filled
// without looking inside; any other is split into quarters down to single
// pixels. hint is the count the caller computed at the corner it shares with
// this block; it colours the block when the block is a single pixel.
void mandel_block(int16_t x0, int16_t x1, int16_t y0, int16_t y1, int16_t hint);

// Covers the current graphics screen with 64-pixel blocks, and a strip of
// 8-pixel blocks below them when the screen is 200 rows high; stops before
// the next block as soon as a key waits (the key stays).
void mandel_draw_blocks();

// The "#Zeichnen " command: mode 19, the picture, the work file, then one key
// (also the key that stopped the drawing) and back to text mode 3.
void mandel_draw();

// The "#Testen " command: every cell of rows 1 .. gfx_height - 1 of the
// current (text) mode iterated and shown, column by column until a key waits.
// Row 0 is left alone, the mode is not changed and the key is not taken.
void mandel_test_picture();
