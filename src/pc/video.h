// The video adapter of the emulated PC as its own files and the front ends see
// it: the table of BIOS modes, the palettes, the font loader and a helper for
// drawing the hardware cursor. Included by src/pc and src/frontend (and their
// tests, tools and benchmarks) only; the program's layers use interrupt 10h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/host.h"

// One BIOS video mode as the adapter implements it.
struct PcVideoMode {
    uint8_t number;
    bool text;
    uint8_t cols, rows;      // character cells (graphics modes too: cells of 09h)
    uint16_t width, height;  // graphics: pixels; text: 0
    uint16_t colors;         // text: 16
    uint8_t char_height;     // scan lines of a character cell
    uint16_t page_size;      // bytes of one display page (BIOS data 0040:004C)
    uint8_t pages;           // display pages 02h/05h accept
    uint16_t segment;        // text memory (B800h / B000h); A000h for mode 13h; 0 otherwise
    uint16_t crtc;           // I/O port of the CRT controller (3D4h / 3B4h)
};

// The mode with this number (bit 7 ignored), or null when the adapter has no
// such mode. Covers 00h–07h and 0Dh–13h.
const PcVideoMode* pc_video_mode_info(uint8_t mode);

// ------------------------------------------------------------ palettes
// The palette of a mode after it was set: 256 entries of 8-bit R, G, B (the
// entries past the mode's colours are black). For text modes the 16 colours of
// the attributes. With mono set, the grey a monochrome monitor shows for each
// entry (its luminance). Null for a mode the adapter does not have.
using PcRgb = uint8_t[3];
const PcRgb* pc_palette_for_mode(uint8_t mode, bool mono);

// The standard VGA default DAC table (6-bit values per component), which mode
// 13h starts with; the 8-bit palettes above scale it by v * 255 / 63.
const PcRgb* pc_palette_vga_dac();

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

// ------------------------------------------------------------ picture files
// A picture file of frakt (one mode byte, then one colour byte per pixel, row
// by row) as the adapter shows it, for the tools and front ends that turn one
// into an image.

// The largest picture file: the mode byte and 640 × 480 pixels.
constexpr std::size_t PC_PICTURE_MAX_BYTES = 1 + 640 * 480;
// The graphics modes pictures are drawn and loaded in, for messages.
inline constexpr const char* PC_PICTURE_MODE_LIST = "13, 14, 16, 18 or 19";

struct PcPicture {
    const PcVideoMode* info = nullptr;  // the mode: its size and colours
    const PcRgb* palette = nullptr;     // the mode's palette as it is set
    std::vector<uint8_t> indexes;       // width × height colour indexes
    std::size_t pixel_bytes = 0;        // pixel bytes in the file, more or fewer than the picture's
};

// True for the modes of PC_PICTURE_MODE_LIST.
bool pc_picture_mode(uint8_t mode);
// Decodes a picture file of any content: false when it is empty or its mode
// is no picture mode. A short file is black (index 0) where it ends, a longer
// one is cut; in the 16-colour modes a colour keeps its low four bits, as the
// adapter does.
bool pc_picture_decode(const uint8_t* file, std::size_t size, PcPicture& out);
