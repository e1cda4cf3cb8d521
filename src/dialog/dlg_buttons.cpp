#include "dialog/dlg_buttons.h"

namespace {

constexpr int LABEL_COLS[3] = {6, 25, 44};
// Screen columns of the labels in a dialog window at column 10.
constexpr int ENTER_FIRST = 17, ENTER_LAST = 33;
constexpr int ESC_FIRST = 36, ESC_LAST = 52;
constexpr int HELP_FIRST = 55, HELP_LAST = 68;

}  // namespace

void dlg_draw_buttons(Window* window, int line, const char* const labels[3]) {
    for (int i = 0; i < 3; ++i) win_print(window, line, LABEL_COLS[i], labels[i]);
}

KeyCode dlg_button_at(int col, int row, int button_row) {
    if (row != button_row) return 0;
    if (col >= ENTER_FIRST && col <= ENTER_LAST) return KEY_ENTER;
    if (col >= ESC_FIRST && col <= ESC_LAST) return KEY_ESC;
    if (col >= HELP_FIRST && col <= HELP_LAST) return KEY_F1;
    return 0;
}
