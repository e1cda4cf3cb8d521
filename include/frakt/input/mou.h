// The mouse layer: the one place that talks to the mouse driver (interrupt
// 33h). It resets the driver once, keeps track of whether the mouse cursor is
// shown, converts between the driver's pixel coordinates and text cells, and
// wraps the driver functions the user interface needs.
//
// Every operation works without a mouse: when the driver did not answer the
// reset, an operation does nothing and returns a fixed value, so callers never
// test for a mouse themselves. Every operation other than mou_init runs
// mou_init first while mou_initialised is 0.
//
// Drawing convention: a routine that changes the screen calls mou_hide and
// keeps its result; after drawing it calls mou_show only if that result was 1.
// Nested drawing routines thus never show a cursor an outer routine hid.
#pragma once

#include <cstdint>

#include "frakt/base/namespace.h"

namespace frakt {

// ------------------------------------------------------------ module state
// 0 until the first mou_init has reset the driver.
extern uint8_t mou_initialised;
// 1 when the driver's reset reported a mouse, else 0.
extern uint8_t mou_present;
// 1 while this module has shown the cursor and not hidden it again.
extern uint8_t mou_shown;
// 1 (at start): positions are exchanged in text cells (driver coordinates
// shifted right by 3 on the way in, multiplied by 8 on the way out);
// 0: driver (pixel) coordinates.
extern uint8_t mou_cells;
// Number of buttons the reset reported.
extern int16_t mou_button_count;
// The heap buffer holding a saved driver state between mou_save_state and
// mou_restore_state; null otherwise.
extern void* mou_state_buffer;

// Button bits as the driver reports them.
enum : int16_t {
    MOU_LEFT = 0x01,
    MOU_RIGHT = 0x02,
    MOU_MIDDLE = 0x04,
};

// ------------------------------------------------------------ operations
// Resets the driver (function 00h) on the first call: returns the number of
// buttons, or 0 without a mouse. Later calls change nothing (their result
// carries no meaning).
int16_t mou_init();
// Shows the cursor unless this module already shows it: 0 when it was shown
// now, 1 when nothing was done (also without a mouse).
int16_t mou_show();
// Hides the cursor if this module shows it: 1 when it was shown and is now
// hidden, 0 when nothing was done (also without a mouse).
int16_t mou_hide();
// Current position (cells or pixels, see mou_cells) and button bits.
// Without a mouse the outputs stay untouched.
void mou_get_state(uint16_t* col_out, uint16_t* row_out, int16_t* buttons_out);
// Moves the pointer.
void mou_set_pos(int16_t col, int16_t row);
// Presses of `button` (0 left, 1 right, 2 middle) since the last query:
// current button bits, the count, and the position of the last press.
// Without a mouse the outputs stay untouched.
void mou_press_info(uint16_t* col_out, uint16_t* row_out, int16_t* status_out,
                    int16_t* count_out, int16_t button);
// As mou_press_info, for releases.
void mou_release_info(uint16_t* col_out, uint16_t* row_out, int16_t* status_out,
                      int16_t* count_out, int16_t button);
// Confines the pointer to the rectangle.
void mou_set_limits(int16_t left, int16_t top, int16_t right, int16_t bottom);
// Software text cursor: the cell under the pointer becomes
// (cell AND screen_mask) XOR cursor_mask.
void mou_soft_cursor(uint16_t screen_mask, uint16_t cursor_mask);
// Hardware text cursor between the two scan lines.
void mou_hard_cursor(int16_t start, int16_t end);
// Motion counters (mickeys) since the last read; outputs untouched without a
// mouse.
void mou_motion(int16_t* h_out, int16_t* v_out);
// Mickeys per 8 pixels, horizontally and vertically.
void mou_set_ratio(int16_t h, int16_t v);
// Double-speed threshold in mickeys per second.
void mou_set_threshold(int16_t speed);
// Saves the driver state into a fresh heap buffer (mou_state_buffer):
// 1 when saved, 0 when not (no mouse, or no memory). A buffer still held
// from an earlier save is released first.
int16_t mou_save_state();
// Restores the state saved by mou_save_state and releases the buffer:
// 1 when restored, 0 when no state was saved (no driver call then).
int16_t mou_restore_state();
// Display page of the cursor.
void mou_set_page(int16_t page);
// The cursor's display page, or -1 without a mouse.
int16_t mou_get_page();
// Software reset (function 21h): 0 when the driver answered, else 1.
int16_t mou_soft_reset();
// on = 1 switches to text cells, on = 0 to driver coordinates, any other
// value changes nothing. Returns mou_cells.
uint8_t mou_text_coords(int16_t on);
// The driver's version as major * 100 + minor, or 0 without a mouse.
int16_t mou_version();

}  // namespace frakt
