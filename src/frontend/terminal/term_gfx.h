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

// A sixel image of the screen scaled to width × height pixels (nearest
// pixel), with colour registers for the colours it uses.
void term_gfx_sixel(const PcScreen& s, int width, int height, std::string& out);

// The kitty graphics protocol: the screen's pixels (24-bit, compressed) sent
// as image 1 and placed at the cursor over cols × rows cells, the cursor
// staying where it is. Replaces an earlier picture.
void term_gfx_kitty(const PcScreen& s, int cols, int rows, std::string& out);

// Deletes the kitty picture.
const char* term_gfx_kitty_delete();

}  // namespace frakt
