// The file-selection dialog: opening, the main loop that applies what the
// user typed or chose, the interaction of the field and the list, closing.
#include "frakt/dialog/file_select.h"

#include <cstring>

#include "dialog/dlg_buttons.h"
#include "dialog/file_list.h"
#include "frakt/dialog/help.h"
#include "frakt/dialog/inp.h"
#include "frakt/input/evt.h"
#include "frakt/input/mou.h"
#include "frakt/pc/pc.h"
#include "frakt/base/cp437.h"
#include "frakt/support/err.h"
#include "frakt/support/lang.h"
#include "frakt/support/path.h"
#include "frakt/support/txt.h"
#include "frakt/window/win.h"

namespace frakt {

uint8_t crit_installed = 0;

const KeyCode FILE_SELECT_KEYS[6] = {KEY_ENTER, KEY_ESC, KEY_F1, KEY_TAB, KEY_SHIFT_TAB, 0};

const char* const FILE_SELECT_HELP[FILE_SELECT_HELP_COUNT + 1] = {
    "",
    " Mit dieser Dialogbox können Sie eine Datei von der "_cp,
    " Diskette zum Laden auswählen."_cp,
    "",
    " Das Dialogfeld besteht neben den Schaltflächen"_cp,
    " aus folgenden Elementen:"_cp,
    "",
    " ■ Selektionsfeld: Hier können Sie eine Suchmaske "_cp,
    "   oder einen Dateinamen (incl. Pfad) eingeben."_cp,
    "",
    " ■ Unter dem Selektionsfeld wird das Laufwerk und "_cp,
    "   der Pfad angegeben, der zur Auswahl u. Selektion "_cp,
    "   einer Datei benutzt."_cp,
    "",
    " ■ Verzeichnisfeld: Im Verzeichnisfeld werden alle"_cp,
    "   Dateinamen alphabetisch sortiert ausgegeben. "_cp,
    "",
    " Folgende Tasten sind immer aktiv:"_cp,
    "",
    "     Esc      bricht die Funktion ab"_cp,
    "     Eingabe  übernimmt die angezeigte Zeichen-"_cp,
    "              kette und beendet die Funktion"_cp,
    "     F1       zeigt diesen Hilfe-Bildschirm"_cp,
    "",
    " Auswahl einer Datei im Verzeichnisfeld:"_cp,
    "",
    "     ↑ ↓     bewegen den Balken um einen Eintrag"_cp,
    "     Page↑↓  bewegen den Balken um eine Seite"_cp,
    "     Home    bewegt den Balken auf ersten Eintrag"_cp,
    "     Ende    bewegt den Balken auf letzten Eintrag"_cp,
    "",
    "     Durch die Eingabe eines Anfangs-Buchstabens"_cp,
    "     können Sie direkt zu einem Eintrag springen."_cp,
    "",
    " Mit <TAB> wechseln Sie zwischen dem Selektions- "_cp,
    " und Auswahlfeld hin und her. "_cp,
    nullptr,
};

const char* const FILE_SELECT_HELP_EN[FILE_SELECT_HELP_EN_COUNT + 1] = {
    "",
    " In this dialog box you can choose a file to load.",
    "",
    " Besides its buttons the dialog box has these parts:",
    "",
    " ■ Selection field: type a search mask (*.dat) or a"_cp,
    "   file name, with drive and folder if you like.",
    "",
    " ■ Below the selection field stand the drive and the"_cp,
    "   folder whose files are listed.",
    "",
    " ■ File list: the folders, such as [..] for the one"_cp,
    "   above, and the files that match the mask, each in",
    "   alphabetical order.",
    "",
    " These keys work at any time:",
    "",
    "     Esc      cancels the dialog",
    "     Enter    takes the name shown: a file is chosen,",
    "              a folder, a drive (a:) or a mask is",
    "              listed",
    "     F1       shows this help screen",
    "",
    " Choosing a file in the list:",
    "",
    "     ↑ ↓     move the bar by one entry"_cp,
    "     Page↑↓  move the bar by one page"_cp,
    "     Home    moves the bar to the first entry",
    "     End     moves the bar to the last entry",
    "     Enter   opens the folder or chooses the file",
    "",
    "     Typing a letter jumps to the first file that",
    "     begins with it.",
    "",
    "     A click puts the bar on an entry, a quick",
    "     second click on it chooses it.",
    "",
    " <TAB> switches between the selection field and the",
    " list.",
    nullptr,
};

namespace {

// The selection field: row 6, columns 27..66, 40 of 80 characters; its
// brackets stand in columns 26 and 67.
constexpr int FIELD_COL = 27, FIELD_ROW = 6, FIELD_LENGTH = 80, FIELD_WIDTH = 40;
constexpr int FIELD_CLICK_FIRST = 27, FIELD_CLICK_LAST = 67;
// The buttons on row 20 (relative row 16 of the dialog window, under the
// divider on row 19).
constexpr int BUTTON_LINE = 16;
constexpr int BUTTON_ROW = FILE_DIALOG_ROW + 1 + BUTTON_LINE;  // 20
// The full paths this dialog builds and restores: a path buffer's 80
// characters and its terminator.
constexpr std::size_t PATH_CHARS = 80;

struct Texts {
    const char* buttons[3];
    const char* files_label;  // right-aligned with "in:" below it
    const char* in_label;
    const char* help_title;
    const char* const* help;
};
const LangTable<Texts> TEXTS = {
    {{"< <─┘ = Eingabe >"_cp, "< ESC = Abbruch >", "< F1 = Hilfe >"}, "Dateien:", "in:",
     " Hilfe für <Datei laden> "_cp, FILE_SELECT_HELP},
    {{"< <─┘ = Enter >"_cp, "< ESC = Cancel >", "< F1 = Help >"}, "  Files:", "in:", " Help on <Load file> ",
     FILE_SELECT_HELP_EN},
};

// Noted at opening for the module's operations.
char* g_path = nullptr;
char* g_mask = nullptr;
int g_start_drive = 0;
char g_start_dir[96];
bool g_mouse_shown = false;  // the mouse cursor was shown when the dialog opened
bool g_pushed = false;       // the screen under the dialog was saved
DlgButtons g_buttons;        // where the dialog's buttons stand

// out <- the current directory's full path, a backslash unless it is a root
// (3 characters, like C:\), and name; cut to a path buffer's 80 characters.
void full_name(char* out, const char* name) {
    char full[96];
    path_current(full);
    if (std::strlen(full) != 3) std::strcat(full, "\\");
    std::size_t n = std::strlen(full);
    std::size_t room = PATH_CHARS > n ? PATH_CHARS - n : 0;
    std::strncat(full, name, room);
    full[PATH_CHARS] = 0;
    std::strcpy(out, full);
}

bool has_any(const char* s, const char* set) { return std::strpbrk(s, set) != nullptr; }

// Help over the dialog; the mouse pointer is shown in the help window when
// it was shown in the dialog, so that its arrows and buttons can be aimed at.
void show_help(bool shown) {
    if (shown) mou_show();
    help_show(lang_pick(TEXTS).help_title, lang_pick(TEXTS).help);
    if (shown) mou_hide();
}

bool on_entry(int col, int row) {
    return row >= FILE_LIST_FIRST_ROW && row <= FILE_LIST_LAST_ROW && col >= FILE_BAR_COL &&
           col < FILE_BAR_COL + FILE_BAR_CELLS;
}

// The field's text as typed and confirmed: applied as a path next, with an
// empty mask.
KeyCode confirm_field() {
    std::strcpy(g_path, g_mask);
    g_mask[0] = 0;
    return KEY_ENTER;
}

void move_bar(int by) {
    file_sel = static_cast<int16_t>(file_sel + by);
    dlg_file_draw_list();
}

}  // namespace

void dlg_file_toggle_focus() {
    if (file_focus == 0) {
        win_cursor_on(&file_dialog_window);
        dlg_file_bar(0);
    } else {
        dlg_file_bar(1);
        win_cursor_off(&file_dialog_window);
    }
    file_focus = static_cast<uint8_t>(1 - file_focus);
}

void dlg_file_close() {
    if (g_pushed) win_pop(&file_dialog_window);
    g_pushed = false;
    pc_free(file_list);
    file_list = nullptr;
    file_count = 0;
    file_top = 0;
    file_last = nullptr;
    file_first_file = nullptr;
    file_selected[0] = 0;
    if (file_focus == 0) win_cursor_on(&file_dialog_window);
    win_release(&file_dialog_window);
    win_release(&file_list_window);
}

KeyCode dlg_file_interact() {
    // When the last click placed the bar on an entry; a second click on the
    // bar's row within FILE_DOUBLE_CLICK_TICKS chooses the entry.
    bool clicked = false;
    uint32_t click_ticks = 0;
    // A press on an entry while the list has the focus puts the bar there
    // and starts a double click.
    auto place_bar = [&](int row) {
        file_sel = static_cast<int16_t>(row - FILE_LIST_FIRST_ROW);
        dlg_file_draw_list();
        clicked = true;
        click_ticks = last_event.ticks;
    };

    for (;;) {
        if (file_focus == 1) {
            const uint8_t end_on_click = inp_end_on_click;
            inp_end_on_click = 1;
            const KeyCode k = inp_line(g_mask, FIELD_COL, FIELD_ROW, FIELD_LENGTH, FIELD_WIDTH, 1, FILE_SELECT_ACCEPT,
                                       FILE_SELECT_KEYS);
            inp_end_on_click = end_on_click;
            const bool shown = mou_hide() == 1;
            KeyCode result = 0;
            if (k == KEY_TAB || k == KEY_SHIFT_TAB) {
                dlg_file_toggle_focus();
            } else if (k == KEY_ENTER) {
                result = confirm_field();
            } else if (k == KEY_ESC) {
                result = KEY_ESC;
            } else if (k == KEY_F1) {
                win_cursor_off(&file_dialog_window);
                show_help(shown);
                win_cursor_on(&file_dialog_window);
            } else if (k == 0) {
                // A release outside the field.
                const int col = last_event.col, row = last_event.row;
                const KeyCode button = dlg_button_at(&g_buttons, col, row);
                if (button == KEY_ENTER) {
                    // The button does what the key does: the field's text
                    // is what the user confirms. Without it the old path
                    // would be applied and the text taken for a file name,
                    // so a drive, ".." or a folder typed there would be
                    // loaded as a picture.
                    result = confirm_field();
                } else if (button == KEY_ESC) {
                    result = KEY_ESC;
                } else if (button == KEY_F1) {
                    win_cursor_off(&file_dialog_window);
                    show_help(shown);
                    win_cursor_on(&file_dialog_window);
                } else if (row == FILE_LIST_ROW && col == FILE_DOWN_ARROW_COL) {
                    dlg_file_toggle_focus();
                    move_bar(1);
                } else if (row == FILE_LIST_ROW && col == FILE_UP_ARROW_COL) {
                    dlg_file_toggle_focus();
                    move_bar(-1);
                } else if (on_entry(col, row)) {
                    // The focus moves to the list with the bar there; this
                    // click (a release, through the editor) starts no double
                    // click: that takes two presses in the list.
                    dlg_file_toggle_focus();
                    file_sel = static_cast<int16_t>(row - FILE_LIST_FIRST_ROW);
                    dlg_file_draw_list();
                }
            }
            if (shown) mou_show();
            if (result) return result;
            continue;
        }

        dlg_file_bar(1);
        const int16_t kind = evt_wait(&last_event);
        const bool shown = mou_hide() == 1;
        KeyCode result = 0;
        if (kind == EVT_KEY) {
            KeyCode k = last_event.key;
            switch (k) {
            case KEY_TAB:
            case KEY_SHIFT_TAB:
                dlg_file_toggle_focus();
                break;
            case KEY_ENTER:
                // An empty list offers nothing to choose.
                if (file_count > 0) result = KEY_ENTER;
                break;
            case KEY_ESC:
                result = KEY_ESC;
                break;
            case KEY_F1:
                show_help(shown);
                break;
            case KEY_HOME:
                file_sel = 0;
                file_top = 0;
                dlg_file_draw_list();
                break;
            case KEY_UP:
                move_bar(-1);
                break;
            case KEY_PGUP:
                move_bar(-FILE_PAGE_STEP);
                break;
            case KEY_END:
                file_sel = 0;
                file_top = static_cast<int16_t>(file_count - 1);
                dlg_file_draw_list();
                break;
            case KEY_DOWN:
                move_bar(1);
                break;
            case KEY_PGDN:
                move_bar(FILE_PAGE_STEP);
                break;
            default:
                k = static_cast<KeyCode>(txt_upcase_char(k));
                last_event.key = k;
                if (k >= '0' && k <= 'Z') dlg_file_jump();
                break;
            }
        } else if (kind == EVT_LEFT_DOWN) {
            const int col = last_event.col, row = last_event.row;
            if (row == BUTTON_ROW) {
                const KeyCode button = dlg_button_at(&g_buttons, col, row);
                if (button == KEY_ENTER && file_count > 0) result = KEY_ENTER;
                if (button == KEY_ESC) result = KEY_ESC;
                if (button == KEY_F1) show_help(shown);
            } else if (row == FILE_LIST_ROW) {
                if (col == FILE_DOWN_ARROW_COL) move_bar(1);
                if (col == FILE_UP_ARROW_COL) move_bar(-1);
            } else if (row == FIELD_ROW) {
                if (col >= FIELD_CLICK_FIRST && col <= FIELD_CLICK_LAST) dlg_file_toggle_focus();
            } else if (row >= FILE_LIST_FIRST_ROW && row <= FILE_LIST_LAST_ROW) {
                if (row - FILE_LIST_FIRST_ROW == file_sel && clicked &&
                    last_event.ticks - click_ticks < FILE_DOUBLE_CLICK_TICKS && file_count > 0) {
                    result = KEY_ENTER;
                } else if (on_entry(col, row)) {
                    place_bar(row);
                }
            }
        }
        if (shown) mou_show();
        if (result) return result;
    }
}

KeyCode dlg_file_select(char* path, char* mask, const char* title) {
    g_path = path;
    g_mask = mask;
    // The default mask holds 14 characters; a longer mask is cut for it. An
    // empty one would list no file at all whenever the field is emptied.
    std::strncpy(file_default_mask, mask[0] ? mask : "*.*", FILE_ENTRY_CHARS);
    file_default_mask[FILE_ENTRY_CHARS] = 0;

    file_list = static_cast<char*>(pc_calloc(FILE_LIST_MAX, FILE_SLOT_BYTES));
    if (!file_list) err_fatal();
    if (crit_installed == 0) {
        err_install_crit();
        crit_installed = 1;
    }
    g_start_drive = drv_get_current();
    path_current(g_start_dir);

    g_mouse_shown = mou_hide() == 1;
    win_define(&file_dialog_window, FILE_DIALOG_COL, FILE_DIALOG_ROW, FILE_DIALOG_WIDTH, FILE_DIALOG_HEIGHT, title);
    win_define(&file_list_window, FILE_LIST_COL, FILE_LIST_ROW, FILE_LIST_WIDTH, FILE_LIST_HEIGHT, nullptr);
    win_set_shadow(&file_dialog_window, 1);
    g_pushed = win_push(&file_dialog_window) == 1;
    win_draw(&file_dialog_window);
    win_clear(&file_dialog_window);
    win_hline(&file_dialog_window, BUTTON_LINE);
    win_draw(&file_list_window);

    const Texts& texts = lang_pick(TEXTS);
    dlg_draw_buttons(&file_dialog_window, BUTTON_LINE, texts.buttons, &g_buttons);
    win_print(&file_dialog_window, 2, 3, texts.files_label);
    win_print(&file_dialog_window, 4, 8, texts.in_label);
    win_print(&file_dialog_window, 2, 15, "[                                        ]");

    // A mask that DOS could take for a drive or a device is not searched
    // for, neither now nor when the field is emptied later.
    if (has_any(mask, FILE_MASK_BAD_CHARS)) {
        std::strcpy(mask, "*.*");
        std::strcpy(file_default_mask, "*.*");
    }
    file_focus = 1;
    if (g_mouse_shown) mou_show();

    for (;;) {
        if (file_focus == 1) {
            const int16_t r = path_apply(path, mask);
            if (r == 1) {
                dlg_file_close();
                return KEY_ENTER;
            }
            if (r == 0) {
                if (!mask[0] || has_any(mask, "*?\\")) {
                    dlg_file_read_dir(mask);
                } else if (dir_change(mask)) {
                    // A plain name that names a subdirectory: entered, like
                    // a directory chosen in the list; taken for a file name,
                    // the folder would be loaded as a picture.
                    mask[0] = 0;
                    dlg_file_read_dir(mask);
                } else {
                    full_name(path, mask);
                    dlg_file_close();
                    return KEY_ENTER;
                }
            }
        } else if (file_selected[0] && file_selected[0] != '[') {
            char name[FILE_SLOT_BYTES];
            std::strcpy(name, file_selected);
            txt_trim_right(name);
            full_name(path, name);
            std::strcpy(mask, name);
            dlg_file_close();
            return KEY_ENTER;
        } else if (file_selected[0] == '[') {
            char name[FILE_SLOT_BYTES];
            const char* close = std::strchr(file_selected + 1, ']');
            std::size_t n = close ? static_cast<std::size_t>(close - (file_selected + 1)) : 0;
            std::memcpy(name, file_selected + 1, n);
            name[n] = 0;
            full_name(path, name);
            path_apply(path, mask);
            dlg_file_read_dir(mask);
        }

        if (dlg_file_interact() == KEY_ESC) {
            dlg_file_close();
            drv_set_current(g_start_drive);
            dir_change(g_start_dir);
            return KEY_ESC;
        }
    }
}

}  // namespace frakt
