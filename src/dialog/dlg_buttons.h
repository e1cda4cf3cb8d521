// The button row the save-as and file-selection dialogs share: the Enter, Esc
// and F1 labels at relative columns 6, 25 and 44 of one row of the dialog's
// window, each answering to a click on exactly the cells its label covers.
#pragma once

#include "frakt/input/kbd.h"
#include "frakt/window/win.h"

namespace frakt {

// Where the labels were drawn (screen coordinates), for the hit test.
struct DlgButtons {
    int row = -1;
    int first[3] = {-1, -1, -1};
    int last[3] = {-2, -2, -2};
};

// Writes the three labels (Enter, Esc, F1) on the window's relative row line
// and notes in `out` the cells each covers.
void dlg_draw_buttons(const Window* window, int line, const char* const labels[3], DlgButtons* out);
// The button under (col, row): KEY_ENTER, KEY_ESC, KEY_F1, or 0 between,
// beside and off them.
KeyCode dlg_button_at(const DlgButtons* buttons, int col, int row);

}  // namespace frakt
