// The button row the save-as and file-selection dialogs share: the Enter, Esc
// and F1 labels at relative columns 6, 25 and 44 of a dialog window at
// column 10, each answering to a click on its own columns.
#pragma once

#include "input/kbd.h"
#include "window/win.h"

// Writes the three labels (Enter, Esc, F1) on the window's relative row line.
void dlg_draw_buttons(Window* window, int line, const char* const labels[3]);
// The button under (col, row) when the buttons stand on screen row
// button_row: KEY_ENTER, KEY_ESC, KEY_F1, or 0 between and beside them.
KeyCode dlg_button_at(int col, int row, int button_row);
