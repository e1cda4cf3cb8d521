// The file list of the file-selection dialog: the list store, its drawing,
// the bar, the directory line and the first-letter jump.
#include "dialog/file_list.h"

#include <cstdlib>
#include <cstring>

#include "frakt/input/evt.h"
#include "frakt/input/mou.h"
#include "frakt/menu/menu.h"
#include "frakt/support/path.h"
#include "frakt/support/txt.h"

namespace frakt {

char* file_list = nullptr;
int16_t file_count = 0;
int16_t file_top = 0;
int16_t file_sel = 0;
char* file_last = nullptr;
char* file_first_file = nullptr;
uint8_t file_focus = 1;
char file_selected[FILE_SLOT_BYTES] = "";
char file_default_mask[FILE_SLOT_BYTES] = "*.*";
Window file_dialog_window{};
Window file_list_window{};

namespace {

// The DTA of the directory reading.
DirDta g_dta;

// Whole slots compare byte by byte as unsigned bytes, the padding blanks and
// brackets included: "[AB]" sorts before "[A]", since 'B' (42h) is less than
// ']' (5Dh).
int compare_slots(const void* a, const void* b) { return std::memcmp(a, b, FILE_SLOT_BYTES); }

void sort_slots(int first, int count) {
    if (count > 1) std::qsort(file_slot(first), static_cast<std::size_t>(count), FILE_SLOT_BYTES, compare_slots);
}

// The name DOS wrote into the DTA, at most 12 characters.
void found_name(char* out) {
    std::size_t n = strnlen(g_dta.name, 12);
    std::memcpy(out, g_dta.name, n);
    out[n] = 0;
}

// Stores text (at most 14 characters) blank-padded to 14 in the next slot.
void store(const char* text) {
    char* slot = file_slot(file_count);
    std::size_t n = strnlen(text, FILE_ENTRY_CHARS);
    std::memcpy(slot, text, n);
    std::memset(slot + n, ' ', FILE_ENTRY_CHARS - n);
    slot[FILE_ENTRY_CHARS] = 0;
    ++file_count;
}

}  // namespace

void dlg_file_read_dir(char* mask) {
    dir_set_dta(&g_dta);
    file_top = 0;
    file_count = 0;
    file_last = nullptr;
    file_first_file = file_list;
    if (!file_list) return;
    if (!mask[0]) std::strcpy(mask, file_default_mask);

    char name[13];
    if (dir_find_first("*.*", FILE_ATTR_DIRS)) {
        do {
            if (file_count >= FILE_LIST_MAX) break;
            found_name(name);
            if (std::strcmp(name, ".") == 0 || g_dta.attr != FILE_ATTR_DIRS) continue;
            char entry[FILE_SLOT_BYTES];
            entry[0] = '[';
            std::strcpy(entry + 1, name);
            std::strcat(entry, "]");
            store(entry);
        } while (dir_find_next());
    }
    const int dirs = file_count;
    sort_slots(0, dirs);
    file_first_file = file_slot(dirs);

    txt_trim_right(mask);
    dir_set_dta(&g_dta);
    if (file_count < FILE_LIST_MAX && dir_find_first(mask, FILE_ATTR_FILES)) {
        do {
            if (file_count >= FILE_LIST_MAX) break;
            // DOS answers a file search with plain files only; a directory
            // slipping through would be listed as a file and "chosen".
            if (g_dta.attr & FILE_ATTR_DIRS) continue;
            found_name(name);
            txt_lowcase(name);
            store(name);
        } while (dir_find_next());
    }
    if (file_count > 0) file_last = file_slot(file_count - 1);
    sort_slots(dirs, file_count - dirs);

    dlg_file_draw_list();
    dlg_file_show_dir();
}

void dlg_file_draw_list() {
    const bool shown = mou_hide() == 1;
    win_clear(&file_list_window);

    // The bar's rules, in signed 16-bit arithmetic: past the bottom row the
    // list scrolls, above the top row it scrolls back, and past the end the
    // bar returns to the first entry (a list shown from its start) or stays
    // on the last one.
    const int last_row = FILE_LIST_ROWS - 1;
    int top = file_top, sel = file_sel;
    const int count = file_count;
    if (sel > last_row) {
        top = top + sel - last_row < count ? top + sel - last_row : count - FILE_LIST_ROWS;
        sel = last_row;
    }
    if (sel < 0) {
        if (top > 0) {
            top += sel;
            if (top < 0) top = 0;
        } else {
            top = 0;
        }
        sel = 0;
    }
    if (top + sel + 1 > count) sel = top != 0 ? count - top - 1 : 0;
    // The rules alone can leave the list before its first slot (End in an
    // empty list, a page step past the end of a short one); the bar must
    // always stand on a slot of the store.
    if (top > count - 1) top = count - 1;
    if (top < 0) top = 0;
    if (sel < 0) sel = 0;
    if (top + sel > count - 1) sel = count - 1 - top > 0 ? count - 1 - top : 0;
    file_top = static_cast<int16_t>(top);
    file_sel = static_cast<int16_t>(sel);

    const int end = top + FILE_LIST_ROWS < count ? top + FILE_LIST_ROWS : count;
    for (int i = top; i < end; ++i) win_print(&file_list_window, i - top, 1, file_slot(i));

    if (count != 0 && top + sel != count - 1)
        win_mark_down(&file_list_window);
    else
        win_unmark_down(&file_list_window);
    if (top != 0 || sel != 0)
        win_mark_up(&file_list_window);
    else
        win_unmark_up(&file_list_window);

    if (file_focus == 0) dlg_file_bar(1);
    if (shown) mou_show();
}

void dlg_file_show_dir() {
    char line[96];
    path_current(line);
    std::size_t n = std::strlen(line);
    if (n < FILE_DIR_LINE_CHARS) {
        std::memset(line + n, ' ', FILE_DIR_LINE_CHARS - n);
        n = FILE_DIR_LINE_CHARS;
    }
    // A longer path goes on to the dialog's last interior column and no
    // further: past it lie the frame and cells the window stack never saved.
    if (n > FILE_DIR_LINE_MAX) n = FILE_DIR_LINE_MAX;
    line[n] = 0;
    win_print(&file_dialog_window, FILE_DIR_REL_ROW, FILE_DIR_REL_COL, line);
}

void dlg_file_bar(int on) {
    const bool shown = mou_hide() == 1;
    if (file_sel >= 0 && file_sel < FILE_LIST_ROWS) {
        const uint8_t attr = scr_pick(menu_colors, on == 1 ? MC_PAD_SELECTED : MC_PAD);
        for (int i = 0; i < FILE_BAR_CELLS; ++i) scr_put_attr(FILE_BAR_COL + i, FILE_LIST_FIRST_ROW + file_sel, attr);
    }
    const int index = file_top + file_sel;
    if (file_list && index >= 0 && index < file_count)
        std::memcpy(file_selected, file_slot(index), FILE_SLOT_BYTES);
    else
        file_selected[0] = 0;
    if (shown) mou_show();
}

void dlg_file_jump() {
    if (!file_list) return;
    const int c = txt_lowcase_char(last_event.key);
    for (int i = 0; i < file_count; ++i) {
        if (static_cast<uint8_t>(file_slot(i)[0]) == static_cast<uint8_t>(c)) {
            file_sel = 0;
            file_top = static_cast<int16_t>(i);
            dlg_file_draw_list();
            return;
        }
    }
}

}  // namespace frakt
