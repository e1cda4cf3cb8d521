// Defining the menu: the bar's row image, the pull-downs with their box
// images and placement, the per-entry state (check mark, enabled, text) and
// the release of all menu memory.
#include <cstring>

#include "menu/menu_internal.h"
#include "frakt/pc/pc.h"
#include "frakt/support/err.h"
#include "frakt/support/txt.h"
#include "frakt/window/win.h"

namespace frakt {

ColorScheme<MC_COUNT> menu_colors = {
    {0x38, 0x2F, 0x39, 0x39, 0x38, 0x40, 0x2F, 0x28, 0x39, 0x18},
    {0x70, 0x07, 0x01, 0x70, 0x07, 0x07, 0x70, 0x78, 0x0F, 0x07},
};

MenuBar menu_bar = {};
MenuPad* menu_current = nullptr;
uint8_t menu_index = 0;
uint8_t* menu_background = nullptr;
int16_t menu_result = 0;

namespace {

// An entry's text is shown from box column 3; the longest one leaves a blank
// column before the right frame, so a box is five columns wider than it.
constexpr int TEXT_COLUMN = 3;
constexpr int BOX_EXTRA_COLUMNS = 5;
// The widest box that fits the screen with its right frame in column 78.
constexpr int MAX_BOX_WIDTH = 79;
constexpr int MAX_TEXT_LENGTH = MAX_BOX_WIDTH - BOX_EXTRA_COLUMNS;
// marks and enabled have room for one entry more than entry_hotkeys.
constexpr int SET_BITS = 24;

uint8_t color(int entry) { return scr_pick(menu_colors, entry); }

uint8_t* image_cell(const MenuPad* pad, int col, int row) {
    return pad->image + SCR_RECT_HEADER + 2 * (row * pad->width + col);
}

void put_image_char(const MenuPad* pad, int col, int row, uint8_t ch) { *image_cell(pad, col, row) = ch; }
void put_image_attr(const MenuPad* pad, int col, int row, uint8_t attr) { image_cell(pad, col, row)[1] = attr; }

bool test_bit(const uint8_t* set, int i) { return (set[i / 8] >> (i % 8)) & 1; }
void set_bit(uint8_t* set, int i) { set[i / 8] = static_cast<uint8_t>(set[i / 8] | (1 << (i % 8))); }
void clear_bit(uint8_t* set, int i) { set[i / 8] = static_cast<uint8_t>(set[i / 8] & ~(1 << (i % 8))); }

// Writes an entry's text into its image row from column 3 on, characters
// only; the letter after '#' gets MC_PAD_HOTKEY when `hotkey_color` is set.
// Stops where the longest text of the box ends, one blank column before the
// right frame (texts wider than the widest box are cut there).
int last_text_column(const MenuPad* pad) { return pad->width - 3; }

void write_entry_text(const MenuPad* pad, int row, const char* text, bool hotkey_color) {
    int col = TEXT_COLUMN;
    const int last = last_text_column(pad);
    for (const char* p = text; *p && col <= last; ++p) {
        if (*p == '#') {
            if (!p[1]) break;
            ++p;
            if (hotkey_color) put_image_attr(pad, col, row, color(MC_PAD_HOTKEY));
        }
        put_image_char(pad, col, row, static_cast<uint8_t>(*p));
        ++col;
    }
}

// Attributes of the interior columns of an entry's image row, as the entry
// shows when it is not highlighted.
void color_entry_row(const MenuPad* pad, int pos, bool enabled) {
    const int row = pos + 1;
    for (int col = 1; col <= pad->width - 2; ++col)
        put_image_attr(pad, col, row, color(enabled ? MC_PAD : MC_PAD_DISABLED));
    if (!enabled) return;
    const char* hash = txt_find(pad->entries[pos].text, "#");
    if (hash && hash[1]) {
        const int col = TEXT_COLUMN + static_cast<int>(hash - pad->entries[pos].text);
        if (col <= last_text_column(pad)) put_image_attr(pad, col, row, color(MC_PAD_HOTKEY));
    }
}

// The pull-down and table position of an id; false when the id names no
// entry of the menu (nothing is then changed or reported as set).
bool find_entry(uint16_t id, MenuPad** pad_out, int* pos_out) {
    uint8_t p = 0, n = 0;
    MenuPad* pad = menu_find_item(id, &p, &n);
    if (!pad || n >= pad->entry_count || n >= SET_BITS) return false;
    *pad_out = pad;
    *pos_out = n;
    return true;
}

void frame_row(const MenuPad* pad, int row, int left, int right) {
    put_image_char(pad, 0, row, win_frame_char(1, left));
    for (int col = 1; col <= pad->width - 2; ++col) put_image_char(pad, col, row, win_frame_char(1, WIN_FC_HLINE));
    put_image_char(pad, pad->width - 1, row, win_frame_char(1, right));
}

}  // namespace

// ------------------------------------------------------------ text helpers
int menu_visible_length(const char* text) {
    const int n = static_cast<int>(std::strlen(text));
    return std::strchr(text, '#') ? n - 1 : n;
}

bool menu_is_separator(const char* text) { return text && std::strcmp(text, "---") == 0; }

uint16_t menu_hotkey_of(const char* text) {
    const char* hash = txt_find(text, "#");
    if (!hash || !hash[1]) return 0;
    return menu_key_for_hotkey(static_cast<uint8_t>(hash[1]));
}

uint16_t menu_key_for_hotkey(KeyCode key) {
    if (key > 0xFF) return key;
    // Characters go through the upper-casing in their signed form, so that
    // the umlauts (80h and above) are upper-cased too.
    return static_cast<uint8_t>(txt_upcase_char(static_cast<int8_t>(key)));
}

const MenuItem* menu_title_at(int n) {
    const MenuItem* t = menu_bar.titles;
    if (!t) return nullptr;
    for (int i = 0; i < n; ++i, ++t)
        if (!t->text) return nullptr;
    return t->text ? t : nullptr;
}

// ------------------------------------------------------------ the bar
void menu_define_bar(const MenuItem* titles) {
    // A second definition replaces the first instead of leaking it.
    if (menu_bar.line) menu_release();

    menu_bar.line = static_cast<uint8_t*>(pc_calloc(SCR_LINE_BUF_BYTES, 1));
    if (!menu_bar.line) err_fatal();
    scr_init();

    uint8_t* line = menu_bar.line;
    for (int col = 0; col < SCR_COLS; ++col) {
        line[2 * col] = ' ';
        line[2 * col + 1] = color(MC_BAR);
    }
    line[SCR_ROW_BYTES] = 0;

    // Titles that run past column 79 are cut there.
    int col = 0;
    for (const MenuItem* t = titles; t->text; ++t) {
        col += 2;
        for (const char* p = t->text; *p; ++p) {
            if (*p == '#') {
                if (!p[1]) break;
                ++p;
                if (col < SCR_COLS) line[2 * col + 1] = color(MC_BAR_HOTKEY);
            }
            if (col < SCR_COLS) line[2 * col] = static_cast<uint8_t>(*p);
            ++col;
        }
    }

    menu_bar.titles = titles;
    menu_bar.first = nullptr;
    menu_current = nullptr;
    menu_index = 0;
    menu_bar.flags = static_cast<uint16_t>(menu_bar.flags | MENU_SHADOW);
    menu_bar.flags = static_cast<uint16_t>(
        menu_bar.flags & ~(MENU_F1_LAST | MENU_BAR_ACTIVE | MENU_ENTRY_HIGHLIGHTED | MENU_BUTTON_HELD));
}

// ------------------------------------------------------------ pull-downs
void menu_define_pad(const MenuItem* entries) {
    // A pull-down needs a title of its own; one beyond the titles could never
    // be placed or shown, so it is not defined.
    int position = 0;
    for (MenuPad* p = menu_bar.first; p; p = p->next) ++position;
    if (!menu_title_at(position)) return;

    MenuPad* pad = static_cast<MenuPad*>(pc_calloc(1, sizeof(MenuPad)));
    if (!pad) err_fatal();
    if (!menu_bar.first) {
        menu_bar.first = pad;
    } else {
        MenuPad* tail = menu_current ? menu_current : menu_bar.first;
        while (tail->next) tail = tail->next;
        pad->prev = tail;
        tail->next = pad;
    }
    menu_current = pad;
    pad->entries = entries;

    // Entries past the most a box can hold are left out; texts longer than
    // the widest box are cut in the image.
    int longest = 0;
    int count = 0;
    for (const MenuItem* e = entries; e->text && count < MENU_MAX_ENTRIES; ++e, ++count) {
        if (menu_is_separator(e->text)) continue;
        const int len = menu_visible_length(e->text);
        if (len > longest) longest = len;
    }
    if (longest > MAX_TEXT_LENGTH) longest = MAX_TEXT_LENGTH;
    pad->entry_count = static_cast<uint16_t>(count);
    pad->width = static_cast<uint16_t>(longest + BOX_EXTRA_COLUMNS);
    pad->height = static_cast<uint16_t>(count + 2);

    menu_compose_pad(pad);
    menu_place_pad(pad);
}

void menu_compose_pad(MenuPad* pad) {
    const int w = pad->width, h = pad->height;
    pad->image = static_cast<uint8_t*>(pc_calloc(scr_rect_bytes(w, h), 1));
    if (!pad->image) err_fatal();

    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            put_image_char(pad, col, row, ' ');
            put_image_attr(pad, col, row, color(MC_PAD));
        }
    frame_row(pad, 0, WIN_FC_TOP_LEFT, WIN_FC_TOP_RIGHT);
    for (int i = 0; i < pad->entry_count; ++i) {
        const char* text = pad->entries[i].text;
        const int row = i + 1;
        if (menu_is_separator(text)) {
            frame_row(pad, row, WIN_FC_LEFT_TEE, WIN_FC_RIGHT_TEE);
        } else {
            put_image_char(pad, 0, row, win_frame_char(1, WIN_FC_VLINE));
            put_image_char(pad, w - 1, row, win_frame_char(1, WIN_FC_VLINE));
            write_entry_text(pad, row, text, true);
        }
    }
    frame_row(pad, h - 1, WIN_FC_BOTTOM_LEFT, WIN_FC_BOTTOM_RIGHT);

    pad->image[SCR_RECT_ROW] = 1;
    pad->image[SCR_RECT_WIDTH] = static_cast<uint8_t>(w);
    pad->image[SCR_RECT_HEIGHT] = static_cast<uint8_t>(h);
}

void menu_title_column(MenuPad* pad) {
    int position = 0;
    for (MenuPad* p = menu_bar.first; p && p != pad; p = p->next) ++position;
    int c = 2;
    for (int k = 0; k < position; ++k) c += menu_visible_length(menu_title_at(k)->text) + 2;
    const char* title = menu_title_at(position)->text;
    pad->title_column = static_cast<uint16_t>(c);
    pad->title_length = static_cast<uint16_t>(menu_visible_length(title));
    pad->title_hotkey = 0;
    if (const char* hash = txt_find(title, "#"); hash && hash[1])
        pad->title_hotkey = kbd_alt_code(static_cast<int8_t>(hash[1]));
}

void menu_place_pad(MenuPad* pad) {
    menu_title_column(pad);
    for (uint16_t& k : pad->entry_hotkeys) k = 0;

    const int c = pad->title_column;
    if (c + pad->width < MAX_BOX_WIDTH)
        pad->x = static_cast<uint16_t>(c - 2);
    else
        pad->x = static_cast<uint16_t>(MAX_BOX_WIDTH - pad->width);
    pad->image[SCR_RECT_COL] = static_cast<uint8_t>(pad->x);

    for (int i = 0; i < pad->entry_count; ++i)
        pad->entry_hotkeys[i] = menu_hotkey_of(pad->entries[i].text);

    for (int b = 0; b < 3; ++b) {
        pad->marks[b] = 0;
        pad->enabled[b] = 0xFF;
    }
}

void menu_release() {
    MenuPad* last = menu_bar.first;
    while (last && last->next) last = last->next;
    while (last) {
        MenuPad* prev = last->prev;
        pc_free(last->image);
        pc_free(last);
        last = prev;
    }
    pc_free(menu_bar.line);
    pc_free(menu_background);
    // Cleared, so that a stray later call finds no menu instead of freed memory.
    menu_background = nullptr;
    menu_bar.first = nullptr;
    menu_bar.line = nullptr;
    menu_bar.titles = nullptr;
    menu_current = nullptr;
    menu_index = 0;
    menu_bar.flags = static_cast<uint16_t>(menu_bar.flags & ~(MENU_PAD_OPEN | MENU_BAR_ACTIVE));
}

void menu_set_shadow(int on) {
    menu_bar.flags = static_cast<uint16_t>((on & 1) ? menu_bar.flags | MENU_SHADOW : menu_bar.flags & ~MENU_SHADOW);
}

void menu_set_f1_last(int on) {
    menu_bar.flags = static_cast<uint16_t>((on & 1) ? menu_bar.flags | MENU_F1_LAST : menu_bar.flags & ~MENU_F1_LAST);
}

void menu_get_state(MenuPad** current, MenuBar** bar, uint8_t* index) {
    *current = menu_current;
    *bar = &menu_bar;
    *index = menu_index;
}

// ------------------------------------------------------------ entries
MenuPad* menu_find_item(uint16_t id, uint8_t* pad_pos, uint8_t* entry_pos) {
    const uint8_t p = static_cast<uint8_t>(id / 100 - 1);
    const uint8_t n = static_cast<uint8_t>(id % 100 - 1);
    MenuPad* current;
    MenuBar* bar;
    uint8_t index;
    menu_get_state(&current, &bar, &index);

    MenuPad* pad = bar->first;
    for (int i = 0; i < p && pad; ++i) pad = pad->next;
    *pad_pos = p;
    if (!pad) {
        *entry_pos = n;
        return nullptr;
    }
    // The (n + 1)-th entry that is not a separator; past the table when
    // there are not that many.
    int pos = 0, seen = 0;
    for (; pos < pad->entry_count; ++pos) {
        if (menu_is_separator(pad->entries[pos].text)) continue;
        if (seen == n) break;
        ++seen;
    }
    *entry_pos = static_cast<uint8_t>(pos < pad->entry_count ? pos : pad->entry_count);
    return pad;
}

void menu_mark_item(uint16_t id) {
    MenuPad* pad;
    int i;
    if (!find_entry(id, &pad, &i)) return;
    set_bit(pad->marks, i);
    put_image_char(pad, 1, i + 1, MENU_CHECK_MARK);
}

void menu_unmark_item(uint16_t id) {
    MenuPad* pad;
    int i;
    if (!find_entry(id, &pad, &i)) return;
    clear_bit(pad->marks, i);
    put_image_char(pad, 1, i + 1, ' ');
}

void menu_toggle_mark(uint16_t id) {
    if (menu_is_marked(id))
        menu_unmark_item(id);
    else
        menu_mark_item(id);
}

int16_t menu_is_marked(uint16_t id) {
    MenuPad* pad;
    int i;
    if (!find_entry(id, &pad, &i)) return 0;
    return test_bit(pad->marks, i) ? 1 : 0;
}

void menu_enable_item(uint16_t id) {
    MenuPad* pad;
    int i;
    if (!find_entry(id, &pad, &i)) return;
    set_bit(pad->enabled, i);
    color_entry_row(pad, i, true);
}

void menu_disable_item(uint16_t id) {
    MenuPad* pad;
    int i;
    if (!find_entry(id, &pad, &i)) return;
    clear_bit(pad->enabled, i);
    color_entry_row(pad, i, false);
}

int16_t menu_is_enabled(uint16_t id) {
    MenuPad* pad;
    int i;
    if (!find_entry(id, &pad, &i)) return 0;
    return test_bit(pad->enabled, i) ? 1 : 0;
}

int16_t menu_rename_item(uint16_t id, const char* text) {
    MenuPad* pad;
    int i;
    if (!text || !find_entry(id, &pad, &i)) return 0;
    char* storage = pad->entries[i].text;
    // The new text goes into the old one's storage: it may be neither
    // visibly longer (the box keeps its width) nor need more bytes. A
    // separator text would turn the entry into a divider that still has an
    // id, so it is refused as well.
    if (menu_visible_length(text) > menu_visible_length(storage)) return 0;
    if (std::strlen(text) > std::strlen(storage)) return 0;
    if (menu_is_separator(text)) return 0;

    const bool enabled = test_bit(pad->enabled, i);
    const int row = i + 1;
    for (int col = TEXT_COLUMN; col <= pad->width - 2; ++col) {
        put_image_char(pad, col, row, ' ');
        put_image_attr(pad, col, row, color(enabled ? MC_PAD : MC_PAD_DISABLED));
    }
    write_entry_text(pad, row, text, enabled);
    std::memmove(storage, text, std::strlen(text) + 1);
    if (i < MENU_MAX_ENTRIES) pad->entry_hotkeys[i] = menu_hotkey_of(storage);
    return 1;
}

}  // namespace frakt
