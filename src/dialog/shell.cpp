// The command shell.
#include "frakt/dialog/shell.h"

#include "frakt/dialog/msg.h"
#include "frakt/input/mou.h"
#include "frakt/pc/pc.h"
#include "frakt/screen/scr.h"
#include "frakt/base/cp437.h"
#include "frakt/support/err.h"
#include "frakt/support/lang.h"

namespace frakt {

namespace {

// The confirmation box. The English lines keep the German box's size: the
// longest is as long as the longest German one.
struct Texts {
    const char* title;
    // dlg_shell hands these to msg_box one by one with a closing nullptr, so another line here
    // needs another argument there.
    const char* lines[3];
};
const LangTable<Texts> TEXTS = {
    {" DOS-Shell aktivieren ",
     {" Sie können die DOS-Shell aktivieren, ohne das "_cp, " Programm zu verlassen. Um in das Programm zu- ",
      " rückzukehren, geben Sie EXIT ein. "_cp}},
    {" Start the DOS shell ",
     {" You can start the DOS shell without leaving   ", " the program. To come back to the program, ",
      " type EXIT. "}},
};

}  // namespace

// Returns 0 only when pc_system gives -1. Leaving the box without Enter returns 1, just like a
// shell that ran.
int16_t dlg_shell() {
    auto* screen = static_cast<uint8_t*>(pc_malloc(SHELL_SCREEN_BYTES));
    if (!screen) err_fatal();
    // Taken before the box is drawn, so that putting it back removes both the box and whatever the
    // shell left on the screen.
    scr_save_rect(0, 0, SCR_COLS, SCR_ROWS, screen);

    if (!mou_initialised) mou_init();
    const bool mouse = mou_present != 0;
    bool mouse_shown = false;
    if (mouse) {
        mou_save_state();
        // Remembers whether the hide call gave 1, as only then is the pointer shown again at the
        // end.
        mouse_shown = mou_hide() == 1;
    }
    uint8_t shape_start = 0, shape_end = 0;
    scr_cursor_get_shape(&shape_start, &shape_end);

    int16_t result = 1;
    const Texts& texts = lang_pick(TEXTS);
    const int16_t answer =
        msg_box(0, MSG_ENTER | MSG_ESC, texts.title, texts.lines[0], texts.lines[1], texts.lines[2], nullptr);
    if (answer == MSG_RESULT_ENTER) {
        // The prompt gets a visible underline cursor.
        if (scr_mono)
            scr_cursor_shape(11, 12);
        else
            scr_cursor_shape(6, 7);
        // Any result other than -1 counts as success.
        if (pc_system("command") == -1) result = 0;
    }

    // Both answers come through here, so the screen, cursor shape and mouse state are also put
    // back when no shell was started.
    scr_restore_rect(screen);
    pc_free(screen);
    scr_cursor_shape(shape_start, shape_end);
    if (mouse) {
        mou_restore_state();
        if (mouse_shown) mou_show();
    }
    return result;
}

}  // namespace frakt
