// What the window module's files share: screen writes cut at the screen's
// edge, and the byte that remembers whether the operation in progress hid the
// mouse cursor. Only src/window includes this.
#pragma once

#include <cstdint>

#include "frakt/window/win.h"

namespace frakt {

// Whether the operation in progress found the mouse cursor shown (and so has
// to show it again when it is done).
extern uint8_t win_mouse_was_shown;

// Hides the mouse cursor and remembers whether it was shown; shows it again.
void win_hide_mouse();
void win_restore_mouse();

// An attribute of win_colors for the display in use (detecting it first).
uint8_t win_color(int entry);

bool win_on_screen(int col, int row);
// One cell, dropped when it lies outside the screen.
void win_clip_cell(int col, int row, int ch, int attr);
void win_clip_attr(int col, int row, int attr);
// The characters of text from (col, row) on, at most 255, cut where they
// leave the screen (to the left as to the right); with keep_attr the cells
// keep their attributes, else they get attr.
void win_clip_text(int col, int row, const char* text, int attr, bool keep_attr);
// The part of a rectangle that lies on the screen; false when none does.
bool win_clip_rect(int& col, int& row, int& width, int& height);

}  // namespace frakt
