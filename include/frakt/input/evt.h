// The event stream: keyboard, Alt key and mouse polled in one loop and
// reported one event at a time. Every interactive part of the user interface
// waits in evt_wait.
#pragma once

#include <cstdint>

#include "frakt/input/kbd.h"

namespace frakt {

// Filled by evt_wait; the caller owns it.
struct InputEvent {
    uint16_t shift;   // BIOS shift flags at the last poll
    uint16_t key;     // KeyCode of a key event, 0 for every other event
    int16_t buttons;  // mouse button bits at the last poll; untouched without a mouse
    uint32_t ticks;   // BIOS clock ticks at the last poll
    uint16_t col;     // mouse column at the last poll (text cells)
    uint16_t row;     // mouse row at the last poll
};

// Event kinds.
enum : int16_t {
    EVT_NONE = 0,        // evt_poll_mouse only: nothing happened
    EVT_KEY = 1,         // a key was read; `key` holds it
    EVT_ALT_DOWN = 2,    // the Alt key went down
    EVT_ALT_UP = 3,      // the Alt key went up while no key was waiting
    EVT_MOUSE_MOVE = 4,  // the mouse moved to another cell, left button unchanged
    EVT_LEFT_DOWN = 5,   // the left button went down
    EVT_LEFT_UP = 6,     // the left button went up
};

// The record the message box, the input line and the file-selection dialog
// share; after the input line returns, its col and row tell where the mouse
// event that ended the editing happened.
extern InputEvent last_event;

// ------------------------------------------------------------ module state
// All 0 at start. The Alt state last seen (0 or 1), and the mouse position
// and left-button state last seen; all-zero mouse memory stands for "nothing
// remembered yet".
extern uint8_t evt_alt_state;
extern uint16_t evt_mouse_row;
extern uint16_t evt_mouse_col;
extern uint16_t evt_mouse_left;

// Waits for the next event, fills *event and returns its kind (1..6).
// Within one polling pass: a left-button change, then a move to another cell,
// then an Alt change, then a key. Alt up is reported only when no key waits,
// so that a key typed with Alt arrives as a key event instead.
int16_t evt_wait(InputEvent* event);
// The mouse half of evt_wait: reads the mouse into *event (col, row,
// buttons) and returns EVT_LEFT_DOWN, EVT_LEFT_UP, EVT_MOUSE_MOVE or 0.
int16_t evt_poll_mouse(InputEvent* event);

}  // namespace frakt
