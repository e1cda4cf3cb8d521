// The video adapter of the emulated PC as its own files and the front ends see
// it: the table of BIOS modes, the palettes and the picture decoding (the
// public frakt/pc/adapter.h), the font loader and a helper for drawing the
// hardware cursor. Included by src/pc and src/frontend (and their tests and
// benchmarks) only; the program's layers use interrupt 10h.
#pragma once

#include <cstdint>
#include <string>

#include "frakt/pc/adapter.h"
#include "pc/host.h"

namespace frakt {

// ------------------------------------------------------------ font
// Reads an 8 × 16 console font (PSF version 1, gzip-compressed or plain) into
// out: 256 glyphs of 16 rows, bit 7 the leftmost pixel. False with a message
// naming the file when it is missing or not such a font.
bool pc_font_read(const char* path, uint8_t out[256 * 16], std::string& error);

// Loads the PC's font once from the file installed with frakt (found from the
// running program's place); later calls return the first result. False with
// a message naming the file, or every place it was looked for.
bool pc_font_load(std::string& error);

// Tests: forget the loaded font; the next pc_font_load reads `path` instead
// of the installed file (null: the installed file again).
void pc_font_use_file_for_tests(const char* path);

// The source row of the 8 × 16 font shown in row `row` of a cell `height`
// scan lines high (8, 14 or 16): 8 takes every second row, 14 drops the first
// and the last.
int pc_font_source_row(int height, int row);

// ------------------------------------------------------------ front ends
// The hardware cursor as scan lines of a character cell of cell_height pixel
// rows: false when the cursor is not shown (hidden by its shape, off the
// screen, or a graphics mode), else the first and last pixel row to paint.
// The colour text modes count the shape in 8 scan lines (as the CGA did and
// the VGA BIOS still does: 6, 7 is the underline), mode 7 in 14.
bool pc_video_cursor_rows(const PcScreen& screen, int cell_height, int& first, int& last);

// The scan lines a cursor shape is counted in for this mode (8 or 14).
int pc_video_cursor_lines(uint8_t mode);

}  // namespace frakt
