// The input line editor: edits one line of text in place at a fixed screen
// position. A field of `width` cells shows a text of `length` characters with
// horizontal scrolling; overwrite and insert mode, a filter of accepted
// characters, an undo of every change (Ctrl+U), word-wise cursor movement
// (Ctrl+Left, Ctrl+Right) and cursor placement by mouse. It returns when the
// user presses one of the caller's exit keys or, while inp_end_on_click is 1,
// releases the left button outside the field.
//
// Keys: Backspace, Del, Ctrl+U (undo all), Ctrl+Y (empty the text), Home, End,
// Left, Right, Ins (toggles insert mode), Ctrl+Left, Ctrl+Right.
#pragma once

#include <cstdint>

#include "frakt/input/kbd.h"

namespace frakt {

// ------------------------------------------------------------ module state
// 0 overwrite, 1 insert; only the Ins key changes it, so it carries over from
// one field to the next.
extern uint8_t inp_insert_mode;
// While 1, a left-button release outside the field ends the editing with the
// result 0 (and last_event.key = 0); last_event then holds the click's cell.
// The editor never changes it; dialogs set it around their call.
extern uint8_t inp_end_on_click;
// The heap copy of the text as it was at entry (for Ctrl+U); null outside a
// call.
extern char* inp_undo;

// The word delimiters of Ctrl+Left and Ctrl+Right (the text's terminator is
// one as well).
inline constexpr char INP_WORD_DELIMITERS[] = "\\ !\"$%&/()=?{[]}#-.:,;";

// Cursor shapes (start and end scan line) of the two modes.
inline constexpr uint8_t INP_INSERT_SHAPE_COLOR[2] = {0, 7};
inline constexpr uint8_t INP_INSERT_SHAPE_MONO[2] = {0, 13};
inline constexpr uint8_t INP_OVERWRITE_SHAPE_COLOR[2] = {6, 7};
inline constexpr uint8_t INP_OVERWRITE_SHAPE_MONO[2] = {12, 13};

// Edits `text` (a buffer of at least length + 1 bytes; its contents are the
// initial text) in the field at screen (col, row) (low bytes count) showing
// `width` of `length` characters. While editing the text is padded with
// blanks to `length`; on return it is trimmed of trailing blanks.
// `fresh` != 0: the field is highlighted until the first key, and an accepted
// character typed as the first key replaces the whole old text.
// `accept`: the characters that can be typed. `exit_keys`: the KeyCodes that
// end the editing, ended by 0.
// Returns the exit key, or 0 when a click outside the field ended it.
//
// A width outside 1..length is taken as length, a length below 1 as 1. The
// cursor shape found at entry is restored on return. Out of heap memory for
// the undo copy ends the program through err_fatal.
KeyCode inp_line(char* text, int col, int row, int16_t length, int16_t width, uint8_t fresh, const char* accept,
                 const KeyCode* exit_keys);

}  // namespace frakt
