// The save-as dialog.
#include "frakt/dialog/save_as.h"

#include "dialog/dlg_buttons.h"
#include "frakt/dialog/help.h"
#include "frakt/dialog/inp.h"
#include "frakt/dialog/msg.h"
#include "frakt/input/evt.h"
#include "frakt/input/mou.h"
#include "frakt/base/cp437.h"
#include "frakt/support/lang.h"
#include "frakt/window/win.h"

namespace frakt {

// Asks for a file name in a window drawn once, then runs the line editor in a loop until Enter or
// Esc is chosen by key or button. Each return of inp_line is turned into a key code: exit keys
// count directly, while a click outside the field or a Tab is looked up among the buttons. F1
// shows the help and then starts the editor again, as does anything that hits no button. The
// pointer is visible only while the editor or the help waits for input.
const KeyCode SAVE_AS_KEYS[6] = {KEY_ENTER, KEY_ESC, KEY_F1, KEY_TAB, KEY_SHIFT_TAB, 0};

const char* const SAVE_AS_HELP[SAVE_AS_HELP_COUNT + 1] = {
    "",
    " Mit dieser Dialogbox können Sie einen neuen Namen "_cp,
    " zum Speichern einer Datei eingeben.",
    "",
    " Folgende Tasten sind immer aktiv:",
    "",
    "     Esc      bricht die Funktion ab",
    "     Eingabe  übernimmt die angezeigte Zeichen-"_cp,
    "              kette und beendet die Funktion",
    "     F1       zeigt diesen Hilfe-Bildschirm",
    "",
    " Die Eingaberoutine wird wie üblich bedient: "_cp,
    "",
    " ■ DELETE    löscht das Zeichen unter dem Cursor "_cp,
    " ■ BACKSPACE löscht das Zeichen links des Cursors "_cp,
    " ■ INSERT    Einfügemodus ein- u.ausschalten "_cp,
    " ■ CNTRL-Y   löscht die Eingabezone "_cp,
    " ■ CNTRL-U   macht alle Änderungen rückgängig "_cp,
    " ■ HOME      springt an den Anfang der Eingabe "_cp,
    " ■ END       springt zum Ende der Eingabe "_cp,
    "",
    nullptr,
};

// May differ in length from the German text, because help_show counts up to the nullptr; that last
// entry is therefore required.
const char* const SAVE_AS_HELP_EN[SAVE_AS_HELP_EN_COUNT + 1] = {
    "",
    " In this dialog box you can enter a new name to save",
    " a file under.",
    "",
    " These keys work at any time:",
    "",
    "     Esc      cancels the dialog",
    "     Enter    takes the name shown and closes the",
    "              dialog",
    "     F1       shows this help screen",
    "",
    " The name is edited as usual:",
    "",
    " ■ DEL       deletes the character under the cursor"_cp,
    " ■ BACKSPACE deletes the character left of the cursor"_cp,
    " ■ INS       switches insert mode on and off"_cp,
    " ■ CTRL-Y    empties the field"_cp,
    " ■ CTRL-U    undoes all changes"_cp,
    " ■ HOME      jumps to the start of the name"_cp,
    " ■ END       jumps to the end of the name"_cp,
    " ■ CTRL-LEFT and CTRL-RIGHT move by words"_cp,
    "",
    " A name takes letters and . : \\ * ? only. The buttons",
    " answer to a click of the mouse as well.",
    "",
    nullptr,
};

namespace {

struct Texts {
    const char* title;
    const char* label;
    const char* help_title;
    const char* const* help;
};
const LangTable<Texts> TEXTS = {
    {" Datei speichern unter... ", "Dateiname:", " Hilfe für <Datei speichern> "_cp, SAVE_AS_HELP},
    {" Save file as... ", "File name:", " Help on <Save file> ", SAVE_AS_HELP_EN},
};

constexpr int WIN_COL = 10, WIN_ROW = 8, WIN_WIDTH = 60, WIN_HEIGHT = 10;
constexpr int BUTTON_LINE = 8;  // relative row of the buttons (17), the divider's line
// Must match the brackets printed at relative row 2, column 15: the row is 8 + 1 + 2 = 11, the
// opening bracket is on column 10 + 1 + 15 = 26, and the field starts one further at 27. Of the 80
// characters, 40 are visible at a time.
constexpr int FIELD_COL = 27, FIELD_ROW = 11, FIELD_LENGTH = 80, FIELD_WIDTH = 40;

void show_help(Window* w) {
    // The text cursor is switched off so that it does not blink in the help window, and the
    // pointer is shown because the help has buttons to click.
    win_cursor_off(w);
    mou_show();
    help_show(lang_pick(TEXTS).help_title, lang_pick(TEXTS).help);
    mou_hide();
    win_cursor_on(w);
}

}  // namespace

// The editor pads name with blanks to FIELD_LENGTH in place, so the buffer needs 81 bytes. Edits
// stay in name even when KEY_ESC is returned; the result alone tells whether they count.
KeyCode dlg_save_as(char* name) {
    const Texts& texts = lang_pick(TEXTS);
    const bool shown = mou_hide() == 1;
    Window w;
    win_define(&w, WIN_COL, WIN_ROW, WIN_WIDTH, WIN_HEIGHT, texts.title);
    win_set_shadow(&w, 1);
    const bool pushed = win_push(&w) == 1;
    win_draw(&w);
    win_clear(&w);
    win_hline(&w, BUTTON_LINE);
    DlgButtons buttons;
    // Fills buttons with what dlg_button_at later needs to match a click.
    dlg_draw_buttons(&w, BUTTON_LINE, msg_button_labels(), &buttons);
    win_print(&w, 2, 3, texts.label);
    win_print(&w, 2, 15, "[                                        ]");

    for (;;) {
        // The flag is global and read by every inp_line call, so the previous value is put back as
        // soon as the editor returns.
        const uint8_t end_on_click = inp_end_on_click;
        inp_end_on_click = 1;
        mou_show();
        // Each round starts with fresh set to 1: the name is highlighted and a first accepted
        // character replaces it. The undo text is also taken anew, so after a visit to the help
        // Ctrl-U returns to the name as it was then.
        KeyCode r = inp_line(name, FIELD_COL, FIELD_ROW, FIELD_LENGTH, FIELD_WIDTH, 1, SAVE_AS_ACCEPT, SAVE_AS_KEYS);
        inp_end_on_click = end_on_click;
        mou_hide();

        if (r != KEY_ENTER && r != KEY_ESC && r != KEY_F1) {
            // A click outside the field, or Tab / Shift+Tab with the pointer
            // resting on a button. Without a mouse there is no pointer: Tab
            // only starts the editor again.
            const bool pointer = r == 0 || mou_present;
            // A click leaves r at 0 and its position in last_event. If the result is not Enter,
            // Esc or F1, the checks below all fail and the loop goes round.
            r = pointer ? dlg_button_at(&buttons, last_event.col, last_event.row) : 0;
        }
        if (r == KEY_ENTER || r == KEY_ESC) {
            // The background returns before the pointer is shown, so the pointer is not
            // overwritten.
            if (pushed) win_pop(&w);
            if (shown) mou_show();
            win_release(&w);
            return r;
        }
        if (r == KEY_F1) show_help(&w);
    }
}

}  // namespace frakt
