// Pictures of the graphics modes in a terminal: as half-block characters
// (▀ with the upper pixel as foreground and the lower as background), as a
// sixel image, or through the kitty graphics protocol.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/terminal/term_render.h"
#include "pc/host.h"

namespace frakt {

// The RGB (0xRRGGBB) of a pixel of a graphics screen.
uint32_t term_pixel_rgb(const PcScreen& s, int x, int y);

// A 24-bit colour in the terminal's colours: itself, the nearest of xterm's
// colours 16-255, or the nearest of the 16 CGA colours (as its ANSI index).
uint32_t term_quantize(uint32_t rgb, TermColorMode mode);

// The screen's pixels over cols × rows cells, each cell two pixels high: the
// average colour of the pixels each half covers.
void term_gfx_halfblocks(const PcScreen& s, TermColorMode mode, int cols, int rows, std::vector<TermCell>& out);

// The cell sizes (pixels) a sixel picture is drawn for. A terminal that
// reports cells outside them (65535 × 65535 pixels, say) is not believed:
// its pictures are shown as half-blocks. The largest make a 5120 × 3200
// picture, what a font of 128 pixels on a large screen asks for; the smallest
// are still finer than half-blocks.
constexpr int TERM_CELL_MIN_W = 2, TERM_CELL_MIN_H = 4, TERM_CELL_MAX_W = 64, TERM_CELL_MAX_H = 128;
bool term_gfx_cell_ok(int w, int h);

// A sixel image of the screen scaled to width × height pixels (nearest
// pixel), with colour registers for the colours it uses.
void term_gfx_sixel(const PcScreen& s, int width, int height, std::string& out);

// The screen as a sixel picture over cols × rows cells of w × h pixels at
// the terminal's top-left corner, exactly, without scrolling the terminal
// (term_rows high; sixel_mode as DECRQM reported mode 80). Where the cells
// reach the terminal's last row, an image must not scroll it: in sixel
// display mode (DECSDM: at the top-left corner, no scrolling; switched on
// around the image when it is off) the image covers all rows, its last band
// partly transparent; without it, one row less. Below it, that last row in
// half-blocks (in `colors`), for what the image leaves of it: some terminals
// draw no band that starts inside their last row, even in display mode.
struct TermSixelArea {
    int cols = 80, rows = 25;
    int cell_w = 8, cell_h = 16;
    int term_rows = 25;
    int sixel_mode = 0;
    TermColorMode colors = TermColorMode::Ansi16;
};
void term_gfx_sixel_area(const PcScreen& s, const TermSixelArea& a, std::string& out);

// The kitty graphics protocol: the screen's pixels (24-bit, compressed) sent
// as image 1 and placed at the cursor over cols × rows cells, the cursor
// staying where it is. Replaces an earlier picture.
void term_gfx_kitty(const PcScreen& s, int cols, int rows, std::string& out);

// Deletes the kitty picture.
const char* term_gfx_kitty_delete();

}  // namespace frakt
