/*
 * Draws the row of three buttons and notes their screen cells, from which a later click is turned
 * into the matching key.
 */
#include "dialog/dlg_buttons.h"

#include <cstring>

namespace frakt {

namespace {

constexpr int LABEL_COLS[3] = {6, 25, 44};
constexpr KeyCode KEYS[3] = {KEY_ENTER, KEY_ESC, KEY_F1};

}  // namespace

void dlg_draw_buttons(const Window* window, int line, const char* const labels[3], DlgButtons* out) {
    out->row = window->row + 1 + line;
    for (int i = 0; i < 3; ++i) {
        win_print(window, line, LABEL_COLS[i], labels[i]);
        out->first[i] = window->col + 1 + LABEL_COLS[i];
        // Inclusive: 17 characters at relative column 25 of a window at column 10 cover columns 36
        // to 52.
        out->last[i] = out->first[i] + static_cast<int>(std::strlen(labels[i])) - 1;
    }
}

KeyCode dlg_button_at(const DlgButtons* buttons, int col, int row) {
    if (row != buttons->row) return 0;
    for (int i = 0; i < 3; ++i)
        if (col >= buttons->first[i] && col <= buttons->last[i]) return KEYS[i];
    return 0;
}

}  // namespace frakt
