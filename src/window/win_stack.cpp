// The stack of screen areas saved under windows: win_push before a window is
// drawn, win_pop when it closes, last saved first restored.
#include <cstddef>

#include "frakt/pc/pc.h"
#include "frakt/screen/scr.h"
#include "frakt/window/win.h"
#include "window/win_internal.h"

namespace frakt {

SavedBackground* win_stack = nullptr;

int16_t win_push(const Window* w) {
    win_hide_mouse();
    auto* node = static_cast<SavedBackground*>(pc_malloc(sizeof(SavedBackground)));
    if (!node) {
        win_restore_mouse();
        return 0;
    }
    // Room for the frame and the shadow margin, with some to spare.
    const std::size_t bytes = 2u * ((static_cast<std::size_t>(w->width) + 4) * (w->height + 3u) + 5);
    auto* rect = static_cast<uint8_t*>(pc_malloc(bytes));
    if (!rect) {
        pc_free(node);
        win_restore_mouse();
        return 0;
    }
    // Only what lies on the screen is saved (and so later restored). A
    // window wholly off the screen saves an empty rectangle.
    int col = w->col, row = w->row, width = w->width + 3, height = w->height + 2;
    if (!win_clip_rect(col, row, width, height)) {
        col = row = 0;
        width = height = 0;
    }
    scr_save_rect(col, row, width, height, rect);
    node->rect = rect;
    node->next = win_stack;
    win_stack = node;
    win_restore_mouse();
    return 1;
}

void win_pop(const Window*) {
    SavedBackground* node = win_stack;
    if (!node) return;
    win_hide_mouse();
    scr_restore_rect(node->rect);
    win_stack = node->next;
    pc_free(node->rect);
    pc_free(node);
    win_restore_mouse();
}

}  // namespace frakt
