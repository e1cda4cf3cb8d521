// The event loop: one polling pass after the other over mouse, Alt key and
// keyboard until something happened.
#include "frakt/input/evt.h"

#include "frakt/input/mou.h"

namespace frakt {

InputEvent last_event = {};

uint8_t evt_alt_state = 0;
uint16_t evt_mouse_row = 0;
uint16_t evt_mouse_col = 0;
uint16_t evt_mouse_left = 0;

int16_t evt_poll_mouse(InputEvent* event) {
    mou_get_state(&event->col, &event->row, &event->buttons);
    const uint16_t left = static_cast<uint16_t>(event->buttons & MOU_LEFT);
    // Nothing remembered yet: take the current state over silently.
    if (evt_mouse_row == 0 && evt_mouse_col == 0 && evt_mouse_left == 0) {
        evt_mouse_row = event->row;
        evt_mouse_col = event->col;
        evt_mouse_left = left;
    }
    if (left != evt_mouse_left) {
        // The position stays as remembered, so a move made together with the
        // press is reported on the next pass.
        evt_mouse_left = left;
        return left ? EVT_LEFT_DOWN : EVT_LEFT_UP;
    }
    if (event->col != evt_mouse_col || event->row != evt_mouse_row) {
        evt_mouse_col = event->col;
        evt_mouse_row = event->row;
        return EVT_MOUSE_MOVE;
    }
    return EVT_NONE;
}

int16_t evt_wait(InputEvent* event) {
    event->key = 0;
    // Whether a mouse is there is known only after the driver's reset.
    if (!mou_initialised) mou_init();
    for (;;) {
        event->shift = kbd_shift_state();
        event->ticks = clk_ticks();
        if (mou_present) {
            int16_t r = evt_poll_mouse(event);
            if (r >= EVT_MOUSE_MOVE) return r;
        }
        const uint8_t alt = (event->shift & KBD_ALT) ? 1 : 0;
        if (alt != evt_alt_state) {
            evt_alt_state = alt;
            if (alt) return EVT_ALT_DOWN;
            if (!kbd_key_waiting()) return EVT_ALT_UP;
        }
        if (kbd_key_waiting()) {
            event->key = kbd_read_key();
            return EVT_KEY;
        }
    }
}

}  // namespace frakt
