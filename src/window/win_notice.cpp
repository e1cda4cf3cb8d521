// The notice box: one framed line of text over a saved screen area, shown
// while the program goes on working and removed again later.
#include <cstring>

#include "frakt/pc/pc.h"
#include "frakt/screen/scr.h"
#include "frakt/support/err.h"
#include "frakt/window/win.h"
#include "window/win_internal.h"

namespace frakt {

namespace {

// The ScreenRect under the shown notice; null while none is shown.
uint8_t* win_notice_rect = nullptr;

// The longest text whose box (length + 4 columns) still has byte-sized sides.
constexpr std::size_t MAX_NOTICE_TEXT = 251;

void remove_notice() {
    if (!win_notice_rect) return;
    scr_restore_rect(win_notice_rect);
    pc_free(win_notice_rect);
    win_notice_rect = nullptr;
}

}  // namespace

void win_notice(int col, int row, const char* text, int show) {
    if (show != 1) {
        remove_notice();
        return;
    }
    // A second notice would otherwise lose the first one's saved area.
    remove_notice();
    if (!text) text = "";
    const std::size_t len = strnlen(text, MAX_NOTICE_TEXT);
    const int n = static_cast<int>(len) + 3;
    auto* rect = static_cast<uint8_t*>(pc_malloc(scr_rect_bytes(n + 1, 3)));
    if (!rect) err_fatal();
    win_notice_rect = rect;

    Window box;
    win_define(&box, col, row, n, 2, nullptr);
    int c = col, r = row, width = n + 1, height = 3;
    if (!win_clip_rect(c, r, width, height)) c = r = width = height = 0;
    scr_save_rect(c, r, width, height, rect);

    win_draw(&box);
    win_clear(&box);
    char line[MAX_NOTICE_TEXT + 1];
    std::memcpy(line, text, len);
    line[len] = 0;
    win_print(&box, 0, 1, line);
}

}  // namespace frakt
