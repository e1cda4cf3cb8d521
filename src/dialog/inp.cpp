// The input line editor.
#include "frakt/dialog/inp.h"

#include <cstring>

#include "frakt/input/evt.h"
#include "frakt/input/mou.h"
#include "frakt/menu/menu.h"
#include "frakt/pc/pc.h"
#include "frakt/screen/scr.h"
#include "frakt/support/err.h"
#include "frakt/support/txt.h"
#include "frakt/window/win.h"

namespace frakt {

uint8_t inp_insert_mode = 0;
uint8_t inp_end_on_click = 0;
char* inp_undo = nullptr;

namespace {

void set_mode_shape() {
    const uint8_t* shape = inp_insert_mode ? (scr_mono ? INP_INSERT_SHAPE_MONO : INP_INSERT_SHAPE_COLOR)
                                           : (scr_mono ? INP_OVERWRITE_SHAPE_MONO : INP_OVERWRITE_SHAPE_COLOR);
    scr_cursor_shape(shape[0], shape[1]);
}

// True when k can be typed: a character code found in the accepted set.
bool accepted(KeyCode k, const char* accept) {
    if (k == 0 || k >= 256 || !accept) return false;
    for (const char* p = accept; *p; ++p)
        if (static_cast<uint8_t>(*p) == k) return true;
    return false;
}

bool is_exit_key(KeyCode k, const KeyCode* exit_keys) {
    if (!exit_keys) return false;
    for (const KeyCode* p = exit_keys; *p; ++p)
        if (*p == k) return true;
    return false;
}

// One editing session: the caller's arguments and the state of the call.
struct Field {
    char* text;
    uint8_t col, row;
    int length, width;
    int cursor = 0, scroll = 0;
    uint8_t fresh;
};

// Fills the text up with blanks to exactly `length` characters; a longer text
// stays as it is. Done in place (the buffer holds length + 1 bytes), so that
// the text is whole even when the heap is exhausted.
void pad(Field& f) {
    const int n = static_cast<int>(std::strlen(f.text));
    if (n >= f.length) return;
    std::memset(f.text + n, ' ', static_cast<std::size_t>(f.length - n));
    f.text[f.length] = 0;
}

// The visible part of the text at the field's place, the hardware cursor on
// the cursor's cell.
void draw(const Field& f, bool highlighted) {
    const bool shown = mou_hide() == 1;
    const uint8_t attr = highlighted ? scr_pick(menu_colors, MC_PAD_SELECTED) : scr_pick(win_colors, WIN_COLOR_INTERIOR);
    char* start = f.text + f.scroll;
    // The text is at least scroll + width long here (see the pass's padding
    // and scrolling); the cut keeps the write to the field's cells.
    const std::size_t visible = strnlen(start, static_cast<std::size_t>(f.width));
    const char saved = start[visible];
    start[visible] = 0;
    scr_put_text(f.col, f.row, start, attr);
    start[visible] = saved;
    scr_cursor_to(static_cast<uint8_t>(f.col + f.cursor - f.scroll), f.row);
    if (shown) mou_show();
}

// The start of a pass: the text padded, the cursor within the text, the
// visible part following the cursor.
void prepare(Field& f) {
    pad(f);
    if (f.cursor < 0) f.cursor = 0;
    if (f.cursor > f.length - 1) f.cursor = f.length - 1;
    if (f.cursor - f.scroll >= f.width) f.scroll = f.cursor - f.width + 1;
    if (f.cursor < f.scroll) f.scroll = f.cursor;
}

void type_char(Field& f, char c) {
    if (!inp_insert_mode) {
        f.text[f.cursor] = c;
        ++f.cursor;
        return;
    }
    const int n = static_cast<int>(std::strlen(f.text));
    if (n == 1) {
        f.text[0] = c;
        return;
    }
    if (n == 0 || f.text[n - 1] != ' ') return;  // full: refused
    f.text[n - 1] = 0;
    txt_insert_char(static_cast<uint8_t>(c), f.text + f.cursor);
    ++f.cursor;
}

void edit_key(Field& f, KeyCode k) {
    switch (k) {
    case KEY_BACKSPACE:
        if (f.cursor != 0) {
            --f.cursor;
            txt_delete(f.text, f.cursor, 1);
        }
        break;
    case KEY_DEL:
        txt_delete(f.text, f.cursor, 1);
        break;
    case KEY_CTRL_U:
        std::strcpy(f.text, inp_undo);
        f.cursor = 0;
        break;
    case KEY_CTRL_Y:
        f.text[0] = 0;
        f.cursor = 0;
        break;
    case KEY_HOME:
        f.cursor = 0;
        break;
    case KEY_END: {
        int c = static_cast<int>(std::strlen(f.text)) - 1;
        while (c > 0 && f.text[c] == ' ' && f.text[c - 1] == ' ') --c;
        f.cursor = c;
        break;
    }
    case KEY_LEFT:
        --f.cursor;
        break;
    case KEY_RIGHT:
        ++f.cursor;
        break;
    case KEY_INS:
        inp_insert_mode = inp_insert_mode ? 0 : 1;
        set_mode_shape();
        break;
    case KEY_CTRL_LEFT:
        f.cursor = static_cast<int>(txt_word_left(f.text, f.text + f.cursor, INP_WORD_DELIMITERS) - f.text);
        break;
    case KEY_CTRL_RIGHT:
        if (const char* next = txt_word_right(f.text + f.cursor, INP_WORD_DELIMITERS))
            f.cursor = static_cast<int>(next - f.text);
        break;
    default:
        break;  // no meaning here
    }
}

}  // namespace

KeyCode inp_line(char* text, int col, int row, int16_t length, int16_t width, uint8_t fresh, const char* accept,
                 const KeyCode* exit_keys) {
    if (!scr_ready) scr_init();
    Field f{text, static_cast<uint8_t>(col), static_cast<uint8_t>(row), length < 1 ? 1 : length, width, 0, 0, fresh};
    if (f.width < 1 || f.width > f.length) f.width = f.length;

    const std::size_t entry_len = std::strlen(text);
    inp_undo = static_cast<char*>(pc_malloc(entry_len + 1));
    if (!inp_undo) err_fatal();
    std::memcpy(inp_undo, text, entry_len + 1);

    uint8_t shape_start = 0, shape_end = 0;
    scr_cursor_get_shape(&shape_start, &shape_end);
    set_mode_shape();

    for (;;) {
        prepare(f);
        draw(f, f.fresh != 0);

        const int16_t kind = evt_wait(&last_event);
        if (kind == EVT_KEY) {
            const KeyCode k = last_event.key;
            if (f.fresh) {
                if (accepted(k, accept)) txt_fill_range(' ', f.text, f.text + f.length - 1);
                f.fresh = 0;
            }
            if (accepted(k, accept))
                type_char(f, static_cast<char>(k));
            else
                edit_key(f, k);
            if (is_exit_key(k, exit_keys)) break;
        } else if (kind == EVT_LEFT_UP) {
            // The cell left of the field and the one right of it count as
            // well: they move the cursor one before (after) the visible part.
            const int c = last_event.col;
            if (last_event.row == f.row && c >= f.col - 1 && c <= f.col + f.width) {
                f.cursor = f.scroll + (c - f.col);
            } else if (inp_end_on_click == 1) {
                last_event.key = 0;
                break;
            }
        }
    }

    // An exit key that also edits has changed the text: the last drawing
    // shows it as the next pass would.
    prepare(f);
    draw(f, false);
    txt_trim_right(text);
    scr_cursor_shape(shape_start, shape_end);
    pc_free(inp_undo);
    inp_undo = nullptr;
    return last_event.key;
}

}  // namespace frakt
