// Running the menu: the wait loop of menu_select, the bar and its title
// highlight, opening and closing pull-downs over a saved background, the
// entry highlight with the status line, and the key and mouse handlers.
#include <cstring>

#include "frakt/input/mou.h"
#include "menu/menu_internal.h"
#include "frakt/pc/pc.h"
#include "frakt/support/err.h"
#include "frakt/window/win.h"

namespace frakt {

namespace {

// Runs the menu as an event loop over flags in menu_bar: bar active, pull-down open, entry
// highlighted, button held, Alt pending. menu_select hides the mouse, waits for an event and hands
// it to a key or mouse handler, which returns 0 to end the run after storing the answer in
// menu_result. The handlers move menu_current, menu_index and current_row and paint through
// menu_select_title, menu_open_pad, menu_draw_entry and menu_close_pad. Those paint from the
// current position, so the old highlight or pull-down has to be removed before the position
// changes.
constexpr int STATUS_ROW = 24;
constexpr int HELP_COLUMN = 2;
constexpr int FIRST_ENTRY_ROW = 2;  // under the bar and the box's top frame

uint8_t color(int entry) { return scr_pick(menu_colors, entry); }

bool has(uint16_t flag) { return (menu_bar.flags & flag) != 0; }
void set(uint16_t flag) { menu_bar.flags = static_cast<uint16_t>(menu_bar.flags | flag); }
void clear(uint16_t flag) { menu_bar.flags = static_cast<uint16_t>(menu_bar.flags & ~flag); }

bool on_screen(int col, int row) { return col >= 0 && col < SCR_COLS && row >= 0 && row < SCR_ROWS; }

// The stored line holds the bar without a selection, so writing it back also removes a title's
// highlight.
void redraw_bar() { scr_restore_line(0, menu_bar.line); }

// The pull-down at position n of the list, or null.
MenuPad* pad_at(int n) {
    MenuPad* p = menu_bar.first;
    for (int i = 0; i < n && p; ++i) p = p->next;
    return p;
}

// Gives 0 for a single pull-down as well as for an empty list.
int last_position() {
    int n = 0;
    for (MenuPad* p = menu_bar.first; p && p->next; p = p->next) ++n;
    return n;
}

// The entry of the current pull-down at a screen row, or null.
const MenuItem* entry_at_row(int row) {
    // Row 2 is entry 0 and row 5 is entry 3; the bottom frame gives a position equal to
    // entry_count and so no entry.
    const int pos = row - FIRST_ENTRY_ROW;
    if (!menu_current || pos < 0 || pos >= menu_current->entry_count) return nullptr;
    return &menu_current->entries[pos];
}

bool entry_enabled(int row) {
    const int pos = row - FIRST_ENTRY_ROW;
    // The three bytes of enabled hold 24 bits. Position 9, for example, is bit 1 of byte 1.
    if (pos < 0 || pos >= 24) return false;
    return (menu_current->enabled[pos / 8] >> (pos % 8)) & 1;
}

// A real entry (not a separator) carries the highlight.
bool current_is_choosable() {
    const MenuItem* e = entry_at_row(menu_current->current_row);
    return e && !menu_is_separator(e->text);
}

// The id that menu_find_item takes apart again: the second entry under the third title has index 2
// and number 2, giving 302.
int16_t current_id() { return static_cast<int16_t>(menu_entry_number() + 100 * (menu_index + 1)); }

// Ends the run: the pull-down closed, the bar without a selection.
void finish() {
    if (has(MENU_PAD_OPEN)) menu_close_pad();
    redraw_bar();
    clear(MENU_BAR_ACTIVE);
}

// The frame does not count. The box starts at row 1, so with height 5 its entries are on rows 2 to
// 4 and its bottom frame on row 5.
bool inside_box(int c, int r) {
    if (!has(MENU_PAD_OPEN) || !menu_current) return false;
    const MenuPad* p = menu_current;
    return c >= p->x + 1 && c <= p->x + p->width - 2 && r >= FIRST_ENTRY_ROW && r <= p->height - 1;
}

// Position of the first pull-down whose title is under (c, r), or -1.
int title_hit(int c, int r) {
    if (r != 0) return -1;
    int n = 0;
    // The blank after a title belongs to it: a title at column 2 with 5 visible letters is hit
    // from column 2 to 7.
    for (MenuPad* p = menu_bar.first; p; p = p->next, ++n)
        if (c >= p->title_column && c <= p->title_column + p->title_length) return n;
    return -1;
}

uint8_t char_at(int c, int r) {
    uint8_t ch = 0;
    if (on_screen(c, r)) scr_get_char(c, r, &ch);
    return ch;
}

// Reads the screen and not the entry table, so the answer holds only while the box is drawn and
// the mouse cursor is hidden.
bool separator_under(int c, int r) { return char_at(c, r) == win_frame_char(1, WIN_FC_HLINE); }

void unhighlight() {
    if (has(MENU_ENTRY_HIGHLIGHTED)) menu_draw_entry(0);
}

// Press and drag over the box: the highlight follows the pointer over
// entries and leaves it over separators.
void follow_pointer(int c, int r) {
    // Must come before current_row changes, because menu_draw_entry(0) restores the colours of the
    // row that current_row names.
    unhighlight();
    if (!separator_under(c, r)) {
        menu_current->current_row = static_cast<int16_t>(r);
        menu_draw_entry(1);
    }
}

void open_from_title(int n) {
    if (has(MENU_PAD_OPEN)) menu_close_pad();
    menu_select_title(n);
    menu_open_pad();
    // Opening highlights the first entry; a mouse press takes that back, so letting go over the
    // title chooses nothing.
    menu_draw_entry(0);
}

}  // namespace

// ------------------------------------------------------------ screen helpers
void menu_clip(int col, int row, int width, int height, int* width_out, int* height_out) {
    // Only the right and bottom edges are cut: column 75 with width 10 leaves 5. A start beyond
    // the edge gives 0, not a negative size.
    int w = width, h = height;
    if (col + w > SCR_COLS) w = SCR_COLS - col;
    if (row + h > SCR_ROWS) h = SCR_ROWS - row;
    *width_out = w < 0 ? 0 : w;
    *height_out = h < 0 ? 0 : h;
}

void menu_put_rect(const uint8_t* rect) {
    const int col = rect[SCR_RECT_COL], row = rect[SCR_RECT_ROW];
    const int width = rect[SCR_RECT_WIDTH], height = rect[SCR_RECT_HEIGHT];
    int w, h;
    menu_clip(col, row, width, height, &w, &h);
    if (w == width && h == height) {
        scr_restore_rect(rect);
        return;
    }
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // Steps by the full width of the stored image; the clipped width would shift each row
            // after the first.
            const uint8_t* cell = rect + SCR_RECT_HEADER + 2 * (r * width + c);
            scr_put_cell(col + c, row + r, cell[0], cell[1]);
        }
}

void menu_show_status(const char* help) {
    scr_clear_line(STATUS_ROW, color(MC_STATUS));
    if (!help) return;
    // Cut at the end of the row instead of running on below the screen.
    char text[SCR_COLS - HELP_COLUMN + 1];
    std::size_t n = 0;
    // The buffer has 79 bytes, so at most 78 characters are copied, filling columns 2 to 79 and
    // leaving room for the terminating zero.
    while (n < sizeof text - 1 && help[n]) {
        text[n] = help[n];
        ++n;
    }
    text[n] = 0;
    scr_put_text(HELP_COLUMN, STATUS_ROW, text, color(MC_STATUS));
}

// ------------------------------------------------------------ the loop
int16_t menu_select() {
    // Without a bar and a pull-down there is nothing to choose from.
    if (!menu_bar.line || !menu_bar.first) return KEY_ESC;

    // Holds whether the cursor was visible. It is hidden while the menu paints and shown only
    // during the wait, so painting never runs over it, and a cursor hidden by the caller stays
    // hidden.
    int16_t shown = mou_hide();
    menu_current = menu_bar.first;
    menu_index = 0;
    clear(MENU_BAR_ACTIVE | MENU_PAD_OPEN);
    redraw_bar();
    uint8_t status[SCR_LINE_BUF_BYTES];
    // Help texts overwrite this row during the run; the caller's content goes back when the loop
    // ends.
    scr_save_line(STATUS_ROW, status);

    InputEvent event{};
    int16_t go_on = 1;
    while (go_on) {
        if (shown) mou_show();
        const int16_t kind = evt_wait(&event);
        shown = mou_hide();
        switch (kind) {
        case EVT_KEY: go_on = menu_handle_key(&event); break;
        // Alt acts on release, so that Alt with a title letter can open a pull-down first. That
        // path clears the pending flag, and the release then does nothing.
        case EVT_ALT_DOWN: set(MENU_ALT_PENDING); break;
        case EVT_ALT_UP:
            if (has(MENU_ALT_PENDING)) {
                clear(MENU_ALT_PENDING);
                menu_toggle();
            }
            break;
        case EVT_MOUSE_MOVE: go_on = menu_handle_drag(&event); break;
        case EVT_LEFT_DOWN: go_on = menu_handle_press(&event); break;
        case EVT_LEFT_UP: go_on = menu_handle_release(&event); break;
        default: break;
        }
    }

    scr_restore_line(STATUS_ROW, status);
    if (shown) mou_show();
    return menu_result;
}

// Drops the saved area without painting it. The pointer is cleared so that a later menu_close_pad
// does not restore from freed memory.
void menu_discard_background() {
    pc_free(menu_background);
    menu_background = nullptr;
}

// ------------------------------------------------------------ bar and pads
void menu_toggle() {
    if (!has(MENU_BAR_ACTIVE)) {
        menu_select_title(0);
    } else if (has(MENU_PAD_OPEN)) {
        menu_close_pad();
        // Closing blanked the status row; selecting the same title again brings its help text
        // back.
        menu_select_title(menu_index);
    } else {
        clear(MENU_BAR_ACTIVE);
        redraw_bar();
        scr_clear_line(STATUS_ROW, color(MC_STATUS));
    }
}

// Needs a pull-down in menu_current, and n should be a position in the list: beyond it
// menu_current stays as it was and the highlight falls on that older title.
void menu_select_title(int n) {
    menu_index = static_cast<uint8_t>(n);
    // Closed while menu_current still names the open pull-down, since closing repaints that one's
    // entry.
    if (has(MENU_PAD_OPEN)) menu_close_pad();
    if (MenuPad* p = pad_at(n)) menu_current = p;
    redraw_bar();

    // On colour displays the hotkey letter keeps its foreground; monochrome
    // displays highlight one column more, the blank after the title.
    const int first = menu_current->title_column - 1;
    // A title at column 2 with 5 letters is highlighted from column 1 to 6 in colour and to 7 on
    // monochrome.
    const int last = menu_current->title_column + menu_current->title_length - (scr_mono ? 0 : 1);
    for (int c = first; c <= last && c < SCR_COLS; ++c) {
        if (c < 0) continue;
        if (scr_mono)
            scr_put_attr(c, 0, color(MC_BAR_SELECTED));
        else
            scr_mix_attr(c, 0, color(MC_BAR_SELECTED));
    }
    const MenuItem* title = menu_title_at(n);
    menu_show_status(title ? title->help : nullptr);
    set(MENU_BAR_ACTIVE);
}

void menu_open_pad() {
    if (has(MENU_PAD_OPEN)) menu_close_pad();
    MenuPad* p = menu_current;
    const uint8_t* image = p->image;
    const int x = image[SCR_RECT_COL], width = image[SCR_RECT_WIDTH], height = image[SCR_RECT_HEIGHT];

    // The area under the box and its shadow, as far as it lies on the
    // screen; saved and restored with the same clipped size.
    int w, h;
    // The box covers rows 1 to height and the shadow reaches one row below and two columns to the
    // right; the saved area includes both.
    menu_clip(x, 1, width + 3, height + 2, &w, &h);
    menu_background = static_cast<uint8_t*>(pc_malloc(scr_rect_bytes(w, h)));
    if (!menu_background) err_fatal();
    // Has to precede the drawing of the box, or the box itself would be saved as the background.
    scr_save_rect(x, 1, w, h, menu_background);
    menu_put_rect(image);
    set(MENU_PAD_OPEN);

    if (has(MENU_SHADOW)) {
        const uint8_t ch = scr_mono ? MENU_SHADOW_MONO_CHAR : ' ';
        // With x 0, width 10 and height 5, the lower shadow lies on row 6 in columns 2 to 11, and
        // the right one in columns 10 and 11 on rows 3 to 5.
        for (int c = x + 2; c <= x + width + 1; ++c)
            if (on_screen(c, height + 1)) scr_put_cell(c, height + 1, ch, MENU_SHADOW_ATTR);
        for (int r = 3; r <= height; ++r)
            for (int c = x + width; c <= x + width + 1; ++c)
                if (on_screen(c, r)) scr_put_cell(c, r, ch, MENU_SHADOW_ATTR);
    }

    p->current_row = FIRST_ENTRY_ROW;
    menu_draw_entry(1);
}

void menu_close_pad() {
    // Done while the box is still up: it recolours a row inside the box, which the background then
    // covers. After the restore it would stain the caller's screen. It also blanks the status row
    // and clears the highlight flag.
    menu_draw_entry(0);
    if (menu_background) {
        scr_restore_rect(menu_background);
        menu_discard_background();
    }
    clear(MENU_PAD_OPEN);
}

// Paints the interior of the row in current_row, sparing the frame, and keeps the status row and
// MENU_ENTRY_HIGHLIGHTED in step with it. Only attributes change; the characters stay.
void menu_draw_entry(int on) {
    const MenuPad* p = menu_current;
    const int row = p->current_row;
    const MenuItem* entry = entry_at_row(row);
    const bool enabled = entry_enabled(row);
    // A row without an entry (the bottom frame of an empty pull-down) keeps
    // its colours.
    if (entry && row < SCR_ROWS) {
        uint8_t attr;
        if (on)
            attr = color(enabled ? MC_PAD_SELECTED : MC_PAD_SELECTED_DISABLED);
        else
            attr = color(enabled ? MC_PAD : MC_PAD_DISABLED);
        for (int c = p->x + 1; c <= p->x + p->width - 2 && c < SCR_COLS; ++c) scr_put_attr(c, row, attr);
        // Colouring the whole row has wiped the hotkey's colour, so it is put back here. Disabled
        // entries show none.
        if (!on && enabled) {
            if (const char* hash = std::strchr(entry->text, '#'); hash && hash[1]) {
                // The '#' is not displayed, so the letter after it takes its place: with "Da#tei"
                // the marker is at offset 2 and the t appears at x + 5.
                const int c = p->x + 3 + static_cast<int>(hash - entry->text);
                if (c <= p->x + p->width - 3 && c < SCR_COLS) scr_put_attr(c, row, color(MC_PAD_HOTKEY));
            }
        }
    }
    if (on) {
        menu_show_status(entry ? entry->help : nullptr);
        set(MENU_ENTRY_HIGHLIGHTED);
    } else {
        menu_show_status(nullptr);
        clear(MENU_ENTRY_HIGHLIGHTED);
    }
}

// Counts from 1 and passes over separators, as the ids do: in the list entry, separator, entry,
// the last one is on row 4 and gets number 2.
int16_t menu_entry_number() {
    const int end = menu_current->current_row - FIRST_ENTRY_ROW;
    int16_t n = 1;
    for (int i = 0; i < end && i < menu_current->entry_count; ++i)
        if (!menu_is_separator(menu_current->entries[i].text)) ++n;
    return n;
}

void menu_open_last() {
    if (!has(MENU_F1_LAST)) return;
    const int last = last_position();
    // Opening it again would move the highlight back to the first entry.
    if (last == menu_index && has(MENU_PAD_OPEN)) return;
    if (has(MENU_PAD_OPEN)) menu_close_pad();
    redraw_bar();
    menu_select_title(last);
    menu_open_pad();
}

// ------------------------------------------------------------ keys
int16_t menu_handle_key(const InputEvent* event) {
    // Folded to upper case for comparing hotkeys only; the switch further down looks at the key as
    // it arrived.
    const uint16_t k = menu_key_for_hotkey(event->key);

    // Entry hotkeys of the open pull-down.
    if (has(MENU_PAD_OPEN)) {
        MenuPad* p = menu_current;
        for (int pos = 0; pos < MENU_MAX_ENTRIES && pos < p->entry_count; ++pos) {
            // Zero stands for no hotkey, as on separators, and must not match a key. When entries
            // share a letter, the uppermost is taken.
            if (p->entry_hotkeys[pos] == 0 || p->entry_hotkeys[pos] != k) continue;
            menu_close_pad();
            redraw_bar();
            clear(MENU_BAR_ACTIVE);
            // Set only after closing, which still needs the old row, and before current_id, which
            // derives the number from the new one.
            p->current_row = static_cast<int16_t>(pos + FIRST_ENTRY_ROW);
            menu_result = current_id();
            // A disabled entry's hotkey closes the menu and the call goes on.
            return entry_enabled(p->current_row) ? 0 : 1;
        }
    }

    // Titles: Alt + letter always, the plain letter while the bar is active
    // with no pull-down open.
    {
        const bool plain_ok = has(MENU_BAR_ACTIVE) && !has(MENU_PAD_OPEN);
        // Titles store their hotkey as an Alt code, so a plain letter is converted before the
        // comparison: D becomes 256 + 20h, or 288. Extended keys give 0, which matches no title
        // because titles without a hotkey are skipped.
        const KeyCode alt = k <= 0xFF ? kbd_alt_code(static_cast<int8_t>(k)) : 0;
        int n = 0;
        for (MenuPad* p = menu_bar.first; p; p = p->next, ++n) {
            if (p->title_hotkey == 0) continue;
            if (p->title_hotkey == k || (plain_ok && alt == p->title_hotkey)) {
                menu_select_title(n);
                menu_open_pad();
                // Without this, letting go of Alt would toggle the menu and close the pull-down
                // just opened.
                clear(MENU_ALT_PENDING);
                return 1;
            }
        }
    }

    const int last = last_position();
    const int current = menu_index;
    MenuPad* p = menu_current;
    switch (event->key) {
    case KEY_RIGHT:
    case KEY_LEFT:
        if (has(MENU_BAR_ACTIVE) && last != 0) {
            // Read beforehand, because menu_select_title closes an open pull-down and clears the
            // flag. An open menu thus stays open while moving along the bar.
            const bool was_open = has(MENU_PAD_OPEN);
            int n;
            if (event->key == KEY_RIGHT)
                n = current >= last ? 0 : current + 1;
            else
                n = current == 0 ? last : current - 1;
            menu_select_title(n);
            if (was_open) menu_open_pad();
        }
        break;
    case KEY_UP:
    case KEY_DOWN:
        if (has(MENU_PAD_OPEN)) {
            const int step = event->key == KEY_UP ? -1 : 1;
            menu_draw_entry(0);
            int row = p->current_row + step;
            // A divider is recognised by the tee in the box's left frame on the screen, and the
            // step is taken once more to pass it.
            const uint8_t ch = char_at(p->x, row);
            if (ch == win_frame_char(1, WIN_FC_LEFT_TEE) || ch == win_frame_char(2, WIN_FC_LEFT_TEE)) row += step;
            // Wraps inside the entry rows: with height 6 these are 2 to 5, so up from 2 gives 1
            // and lands on 5, and down from 5 gives 6 and lands on 2.
            p->current_row = cycle_range(FIRST_ENTRY_ROW, static_cast<int16_t>(p->height - 1),
                                         static_cast<int16_t>(row));
            menu_draw_entry(1);
        } else if (has(MENU_BAR_ACTIVE)) {
            menu_open_pad();
        }
        break;
    case KEY_HOME:
    case KEY_END:
        if (has(MENU_PAD_OPEN)) {
            menu_draw_entry(0);
            p->current_row = static_cast<int16_t>(event->key == KEY_HOME ? FIRST_ENTRY_ROW : p->height - 1);
            menu_draw_entry(1);
        }
        break;
    case KEY_ENTER:
        if (has(MENU_PAD_OPEN)) {
            // Nothing is chosen without a highlighted entry, or on a divider.
            if (!has(MENU_ENTRY_HIGHLIGHTED) || !current_is_choosable()) return 1;
            menu_result = current_id();
            // Enter on a disabled entry leaves the pull-down open, unlike its hotkey. The id
            // already stored is not returned, as each way out of the loop stores its own result.
            if (!entry_enabled(p->current_row)) return 1;
            finish();
            return 0;
        }
        if (has(MENU_BAR_ACTIVE)) menu_open_pad();
        break;
    case KEY_ESC:
        // Ends the whole run from any level, even with a pull-down open.
        menu_result = KEY_ESC;
        finish();
        return 0;
    case KEY_F1: menu_open_last(); break;
    case KEY_F10: menu_toggle(); break;
    default: break;
    }
    return 1;
}

// ------------------------------------------------------------ mouse
int16_t menu_handle_press(const InputEvent* event) {
    const int c = event->col, r = event->row;
    set(MENU_BUTTON_HELD);
    // A title opens its pull-down at once, on the press. A press elsewhere outside the entries
    // removes the highlight but keeps the pull-down open.
    if (const int n = title_hit(c, r); n >= 0) {
        open_from_title(n);
    } else if (inside_box(c, r)) {
        follow_pointer(c, r);
    } else {
        unhighlight();
    }
    return 1;
}

int16_t menu_handle_drag(const InputEvent* event) {
    // Plain movement is ignored; the pointer leads the highlight only with the button down and a
    // pull-down open.
    if (!has(MENU_BUTTON_HELD) || !has(MENU_PAD_OPEN)) return 1;
    const int c = event->col, r = event->row;
    if (const int n = title_hit(c, r); n >= 0) {
        // Over the open pull-down's own title the pull-down stays as it is.
        if (n == menu_index)
            unhighlight();
        else
            open_from_title(n);
    } else if (inside_box(c, r)) {
        follow_pointer(c, r);
    } else {
        unhighlight();
    }
    return 1;
}

int16_t menu_handle_release(const InputEvent* event) {
    const int c = event->col, r = event->row;
    // The choice falls on release, and only if the pointer is still over the entries and a real
    // one is highlighted. Dragging out of the box before letting go therefore cancels it.
    if (has(MENU_ENTRY_HIGHLIGHTED) && inside_box(c, r) && !separator_under(c, r) && current_is_choosable()) {
        menu_result = current_id();
        // A disabled entry keeps its highlight and the pull-down stays open for another try.
        if (!entry_enabled(menu_current->current_row)) {
            clear(MENU_BUTTON_HELD);
            return 1;
        }
        finish();
        clear(MENU_BUTTON_HELD);
        return 0;
    }
    // After a click on a title, or a release away from the entries, the row in current_row is
    // highlighted again, so that the arrow keys and Enter can carry on from there.
    if (has(MENU_BAR_ACTIVE) && has(MENU_PAD_OPEN) && !has(MENU_ENTRY_HIGHLIGHTED)) menu_draw_entry(1);
    clear(MENU_BUTTON_HELD);
    return 1;
}

}  // namespace frakt
