// The picture of the PC that the window and the web page show: what a VGA
// monitor shows for a screen record, drawn into a frame of 32-bit pixels at
// the adapter's own resolution (text modes in 9 × 16 character cells,
// graphics modes at their size), and where that frame stands in a window of
// any size (4:3, centred, black borders). Pure functions: no SDL or browser
// calls, so tests and the benchmark can draw without a display.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/host.h"

namespace frakt {

// A text cell as a VGA shows it: 9 dots wide (the ninth repeats the eighth for
// the line characters C0h–DFh), 16 scan lines high, in every text mode.
constexpr int vga_cell_width = 9;
constexpr int vga_cell_height = 16;
// The scan line of a cell that the monochrome display underlines.
constexpr int vga_underline_row = 14;

// A copy of the screen record the PC presented last, kept so that a front end
// can draw it again (blinking, a resized or uncovered window) after present
// has returned. The pointers of `info` are not used.
struct VgaScreen {
    bool valid = false;
    PcScreen info;
    std::vector<uint8_t> cells;   // text: cols × rows (character, attribute) pairs
    std::vector<uint8_t> pixels;  // graphics: width × height colour indexes
    uint8_t palette[256][3] = {};
};

// Copies what the record points to (cells, pixels, palette) into kept.
void vga_screen_keep(VgaScreen& kept, const PcScreen& screen);

// A rectangle of frame pixels, or of window pixels.
struct VgaRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
    bool operator==(const VgaRect&) const = default;
};
// The smallest rectangle holding both.
VgaRect vga_rect_union(VgaRect a, VgaRect b);

// The part of the frame that differs between the kept screen and the new one
// (changed cells, the old and new places of the cursors, changed rows of
// pixels); the whole frame when the mode, size or palette changed.
VgaRect vga_screen_changes(const VgaScreen& kept, const PcScreen& now);
// The part of the frame a change of blink phase repaints.
VgaRect vga_blink_rect(const VgaScreen& screen, bool cursor, bool chars);

// The size of the frame for a screen: cols × 9 by rows × 16 in text modes, the
// mode's pixels otherwise (1 × 1 for an empty record).
void vga_frame_size(const VgaScreen& screen, int& width, int& height);

// The two blink phases of a VGA at 70 frames a second: the cursor toggles
// every 16 frames, blinking characters every 32.
struct VgaBlink {
    bool cursor_on = true;
    bool chars_on = true;
};
VgaBlink vga_blink_at(uint64_t ms);
// Which of the phases the screen shows at all: the hardware cursor, and
// characters with the blink bit.
struct VgaBlinkUse {
    bool cursor = false;
    bool chars = false;
};
VgaBlinkUse vga_blink_use(const VgaScreen& screen);
// The first time after ms at which a used phase changes; UINT64_MAX when the
// screen uses none.
uint64_t vga_blink_next_change(uint64_t ms, VgaBlinkUse use);

// Draws the screen into frame (pixels 0xAARRGGBB, row by row): text with the
// PC's font, its 16 colours (or the attributes of a monochrome display), the
// blink bit as blink, the hardware cursor in its shape and the mouse cursor as
// the driver's inverted cell; graphics with the mode's palette and the
// driver's arrow while the mouse cursor is shown. Only the cells or rows in
// `part` are drawn again, unless the frame does not have the screen's size
// yet: then it is resized and drawn whole.
constexpr VgaRect vga_whole_frame{0, 0, 1 << 20, 1 << 20};
void vga_render(const VgaScreen& screen, VgaBlink blink, std::vector<uint32_t>& frame,
                VgaRect part = vga_whole_frame);

// The largest 4:3 rectangle centred in a window of this size.
VgaRect vga_fit_4x3(int width, int height);

// The frame pixel under window pixel (x, y) when the frame fills `picture`;
// points in the borders go to the nearest edge pixel.
void vga_window_to_frame(VgaRect picture, int frame_w, int frame_h, int x, int y, int& fx, int& fy);

// Copies the part `part` of the frame, scaled to fill `picture` (nearest
// neighbour: each window pixel takes the frame pixel under its top-left
// corner), into a window of 32-bit pixels with `pitch` pixels per row.
// Returns the window pixels written; a part of the whole frame covers the
// picture exactly, so parts drawn one by one match a drawing of the whole.
VgaRect vga_scale(const uint32_t* frame, int frame_w, int frame_h, VgaRect part, uint32_t* window, int pitch,
                  VgaRect picture);

}  // namespace frakt
