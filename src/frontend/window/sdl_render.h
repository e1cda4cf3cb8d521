// The window front end's picture of the PC: what a VGA monitor shows for a
// screen record, drawn into a frame of 32-bit pixels at the adapter's own
// resolution (text modes in 9 × 16 character cells, graphics modes at their
// size), and where that frame stands in a window of any size (4:3, centred,
// black borders). Pure functions: no SDL calls, so tests and the benchmark can
// draw without a display.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/host.h"

// A text cell as a VGA shows it: 9 dots wide (the ninth repeats the eighth for
// the line characters C0h–DFh), 16 scan lines high, in every text mode.
constexpr int sdl_cell_width = 9;
constexpr int sdl_cell_height = 16;
// The scan line of a cell that the monochrome display underlines.
constexpr int sdl_underline_row = 14;

// A copy of the screen record the PC presented last, kept so that the window
// can draw it again (blinking, a resized or uncovered window) after present
// has returned. The pointers of `info` are not used.
struct SdlScreen {
    bool valid = false;
    PcScreen info;
    std::vector<uint8_t> cells;   // text: cols × rows (character, attribute) pairs
    std::vector<uint8_t> pixels;  // graphics: width × height colour indexes
    uint8_t palette[256][3] = {};
};

// Copies what the record points to (cells, pixels, palette) into kept.
void sdl_screen_keep(SdlScreen& kept, const PcScreen& screen);

// A rectangle of frame pixels, or of window pixels.
struct SdlRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};
// The smallest rectangle holding both.
SdlRect sdl_rect_union(SdlRect a, SdlRect b);

// The part of the frame that differs between the kept screen and the new one
// (changed cells, the old and new places of the cursors, changed rows of
// pixels); the whole frame when the mode, size or palette changed.
SdlRect sdl_screen_changes(const SdlScreen& kept, const PcScreen& now);
// The part of the frame a change of blink phase repaints.
SdlRect sdl_blink_rect(const SdlScreen& screen, bool cursor, bool chars);

// The size of the frame for a screen: cols × 9 by rows × 16 in text modes, the
// mode's pixels otherwise (1 × 1 for an empty record).
void sdl_frame_size(const SdlScreen& screen, int& width, int& height);

// The two blink phases of a VGA at 70 frames a second: the cursor toggles
// every 16 frames, blinking characters every 32.
struct SdlBlink {
    bool cursor_on = true;
    bool chars_on = true;
};
SdlBlink sdl_blink_at(uint64_t ms);
// Which of the phases the screen shows at all: the hardware cursor, and
// characters with the blink bit.
struct SdlBlinkUse {
    bool cursor = false;
    bool chars = false;
};
SdlBlinkUse sdl_blink_use(const SdlScreen& screen);
// The first time after ms at which a used phase changes; UINT64_MAX when the
// screen uses none.
uint64_t sdl_blink_next_change(uint64_t ms, SdlBlinkUse use);

// Draws the screen into frame (pixels 0xAARRGGBB, row by row): text with the
// PC's font, its 16 colours (or the attributes of a monochrome display), the
// blink bit as blink, the hardware cursor in its shape and the mouse cursor as
// the driver's inverted cell; graphics with the mode's palette and the
// driver's arrow while the mouse cursor is shown. Only the cells or rows in
// `part` are drawn again, unless the frame does not have the screen's size
// yet: then it is resized and drawn whole.
constexpr SdlRect sdl_whole_frame{0, 0, 1 << 20, 1 << 20};
void sdl_render(const SdlScreen& screen, SdlBlink blink, std::vector<uint32_t>& frame,
                SdlRect part = sdl_whole_frame);

// The largest 4:3 rectangle centred in a window of this size.
SdlRect sdl_fit_4x3(int width, int height);

// The frame pixel under window pixel (x, y) when the frame fills `picture`;
// points in the borders go to the nearest edge pixel.
void sdl_window_to_frame(SdlRect picture, int frame_w, int frame_h, int x, int y, int& fx, int& fy);

// Copies the part `part` of the frame, scaled to fill `picture` (nearest
// neighbour: each window pixel takes the frame pixel under its top-left
// corner), into a window of 32-bit pixels with `pitch` pixels per row.
// Returns the window pixels written; a part of the whole frame covers the
// picture exactly, so parts drawn one by one match a drawing of the whole.
SdlRect sdl_scale(const uint32_t* frame, int frame_w, int frame_h, SdlRect part, uint32_t* window, int pitch,
                  SdlRect picture);
