// The help window and the help page about it.
#include "frakt/dialog/help.h"

#include <cstring>

#include "frakt/input/evt.h"
#include "frakt/input/kbd.h"
#include "frakt/input/mou.h"
#include "frakt/base/cp437.h"
#include "frakt/support/lang.h"
#include "frakt/window/win.h"

namespace frakt {

// Shows a list of lines in a scrollable window and runs its own event loop until Esc or a click on
// the Esc button ends it; F1 or its button opens a second, fixed page on top, with a loop of its
// own. Both windows call win_push before drawing and win_pop on the way out. A View records which
// lines are on screen, and the two scroll functions change it together with the window's contents.
// Labels are drawn and hit-tested from the same strings and columns, so their clickable width
// follows the language.
const char* const HELP_ON_HELP_LINES[HELP_ON_HELP_COUNT + 1] = {
    "Sie können das Hilfsfenster wie folgt bedienen:"_cp,
    "",
    " ■ <Cursor runter> scrollt um eine Zeile"_cp,
    "   nach unten.",
    " ■ <Cursor hoch> scrollt eine Zeile hoch"_cp,
    "",
    "mit <ESC> können Sie die Hilfe wieder verlassen."_cp,
    "",
    "oder einen Scrollpfeil bzw. eine Schaltfläche"_cp,
    "mit der Maus anklicken.",
    nullptr,
};

// Has the same size as the German table because help_on_help prints HELP_ON_HELP_COUNT lines and
// does not look for the nullptr. A translation must fill that many entries, with "" for blank
// lines.
const char* const HELP_ON_HELP_LINES_EN[HELP_ON_HELP_COUNT + 1] = {
    "You can use the help window like this:",
    "",
    " ■ <Cursor down> scrolls down by one line,"_cp,
    " ■ <Cursor up> scrolls up by one line."_cp,
    "",
    "<ESC> leaves the help again.",
    "",
    "You can also click a scroll arrow in the top",
    "frame line or a button with the mouse; <F1> in",
    "the help window shows this page.",
    nullptr,
};

namespace {

// Defined anew on every call.
Window help_window;
// Separate from help_window, which stays open underneath and scrolls again after this page closes;
// sharing one object would overwrite its position and reduced height.
Window help_on_help_window;

struct Texts {
    const char* esc_label;
    const char* f1_label;
    const char* help_on_help_title;
    const char* const* help_on_help;
};
const LangTable<Texts> TEXTS = {
    {"< ESC = Abbruch >", "< F1 = Hilfe >", " Hilfe für Hilfe "_cp, HELP_ON_HELP_LINES},
    {"< ESC = Close >", "< F1 = Help >", " Help on help ", HELP_ON_HELP_LINES_EN},
};

// help_show's window and what lies in it (screen coordinates).
constexpr int HELP_COL = 14, HELP_ROW = 5, HELP_WIDTH = 60, HELP_HEIGHT = 16;
// Relative row r lies on screen row window row + 1 + r, the 1 being the top frame. Here 5 + 1 + 14
// = 20, which is HELP_BUTTON_ROW, so the two constants must change together.
constexpr int HELP_BUTTON_LINE = 14;    // relative row of the buttons, the divider's line
constexpr int HELP_TEXT_COL = 2;        // relative column of the lines
constexpr int HELP_ESC_REL_COL = 25, HELP_F1_REL_COL = 44;  // the buttons, on the divider's line + 1
constexpr int HELP_BUTTON_ROW = 20;
constexpr int HELP_UP_ARROW = HELP_COL + HELP_WIDTH - 4;    // 70
constexpr int HELP_DOWN_ARROW = HELP_COL + HELP_WIDTH - 7;  // 67

// help_on_help's window.
constexpr int HOH_COL = 16, HOH_ROW = 7, HOH_WIDTH = 60, HOH_HEIGHT = 15;
// The same sum gives HOH_BUTTON_ROW: 7 + 1 + 13 = 21.
constexpr int HOH_BUTTON_LINE = 13;
constexpr int HOH_ESC_REL_COL = 40;
constexpr int HOH_BUTTON_ROW = 21;

// Whether col lies on the label drawn from relative column rel_col of a
// window at column win_col.
bool on_label(int col, int win_col, int rel_col, const char* label) {
    // The 1 skips the left frame. For the German Esc label in help_show, first is 14 + 1 + 25 =
    // 40; with 17 characters, columns 40 to 56 match and 57 does not.
    const int first = win_col + 1 + rel_col;
    return col >= first && col < first + static_cast<int>(std::strlen(label));
}

// Writes one help line, cut at the text area's right end.
void print_line(const Window* w, int rel_row, const char* line) {
    char buf[HELP_LINE_MAX + 1];
    // Reads no further than HELP_LINE_MAX bytes, so a longer line is cut there and buf keeps one
    // byte for the terminator.
    std::size_t n = strnlen(line, HELP_LINE_MAX);
    std::memcpy(buf, line, n);
    buf[n] = 0;
    win_print(w, rel_row, HELP_TEXT_COL, buf);
}

// The visible lines are top .. bottom - 1.
struct View {
    const char* const* lines;
    int count;
    int top = 0;
    int bottom = 0;
};

// Shows the line before the first one shown.
void scroll_up(View& v) {
    if (v.top <= 0) return;
    const bool shown = mou_hide() == 1;
    // The range moves before the print because the line to show is the one at the new top: with
    // top 3, lines[2] goes to row 0.
    --v.top;
    --v.bottom;
    win_scroll_down(&help_window, 1);
    print_line(&help_window, 0, v.lines[v.top]);
    if (shown) mou_show();
}

// Shows the line after the last one shown.
void scroll_down(View& v) {
    // Covers short texts too: there bottom starts equal to count, so neither a key nor a click
    // moves anything.
    if (v.bottom >= v.count) return;
    const bool shown = mou_hide() == 1;
    // Scrolling comes first to free the last row; printing first would overwrite a line that
    // should stay visible. As bottom is exclusive, it already indexes the next line and is raised
    // only afterwards.
    win_scroll_up(&help_window, 1);
    print_line(&help_window, HELP_PAGE_LINES - 1, v.lines[v.bottom]);
    ++v.top;
    ++v.bottom;
    if (shown) mou_show();
}

}  // namespace

void help_show(const char* title, const char* const* lines) {
    const Texts& texts = lang_pick(TEXTS);
    View v{lines, 0};
    // The list ends at its nullptr. With a null list count stays 0, so bottom is 0 as well and no
    // later step reads lines.
    if (lines)
        while (lines[v.count]) ++v.count;

    const bool shown = mou_hide() == 1;
    win_define(&help_window, HELP_COL, HELP_ROW, HELP_WIDTH, HELP_HEIGHT, title);
    win_set_shadow(&help_window, 1);
    const bool pushed = win_push(&help_window) == 1;
    win_draw(&help_window);
    win_clear(&help_window);
    win_hline(&help_window, HELP_BUTTON_LINE);
    win_print(&help_window, HELP_BUTTON_LINE, HELP_ESC_REL_COL, texts.esc_label);
    win_print(&help_window, HELP_BUTTON_LINE, HELP_F1_REL_COL, texts.f1_label);
    // Scrolling now moves only the text area above the divider.
    help_window.height = HELP_BUTTON_LINE;
    if (shown) mou_show();

    v.bottom = v.count < HELP_PAGE_LINES ? v.count : HELP_PAGE_LINES;
    for (int i = 0; i < v.bottom; ++i) print_line(&help_window, i, lines[i]);

    InputEvent event{};
    for (;;) {
        // Both marks are set again before each wait, so they follow every scroll: down while lines
        // remain below, up while some lie above.
        if (v.bottom < v.count)
            win_mark_down(&help_window);
        else
            win_unmark_down(&help_window);
        if (v.top > 0)
            win_mark_up(&help_window);
        else
            win_unmark_up(&help_window);

        const int16_t kind = evt_wait(&event);
        bool close = false;
        bool help = false;
        if (kind == EVT_KEY) {
            switch (event.key) {
            case KEY_UP: scroll_up(v); break;
            case KEY_DOWN: scroll_down(v); break;
            case KEY_ESC: close = true; break;
            case KEY_F1: help = true; break;
            default: break;
            }
        } else if (kind == EVT_LEFT_DOWN) {
            const int col = event.col, row = event.row;
            // The arrows sit in the top frame. A click on an arrow's cell is passed on even while
            // its mark is off; the checks at the start of the scroll functions make that harmless.
            if (row == HELP_ROW) {
                if (col == HELP_UP_ARROW) scroll_up(v);
                if (col == HELP_DOWN_ARROW) scroll_down(v);
            } else if (row == HELP_BUTTON_ROW) {
                if (on_label(col, HELP_COL, HELP_ESC_REL_COL, texts.esc_label)) close = true;
                if (on_label(col, HELP_COL, HELP_F1_REL_COL, texts.f1_label)) help = true;
            }
        }
        if (close) break;
        // Returns once the page is closed. The View is untouched, so reading goes on at the same
        // lines.
        if (help) help_on_help();
    }
    // Popped only if the push succeeded, since otherwise there is no background of this window to
    // put back.
    if (pushed) win_pop(&help_window);
    win_release(&help_window);
}

void help_on_help() {
    const Texts& texts = lang_pick(TEXTS);
    const bool shown = mou_hide() == 1;
    Window* w = &help_on_help_window;
    win_define(w, HOH_COL, HOH_ROW, HOH_WIDTH, HOH_HEIGHT, texts.help_on_help_title);
    win_set_shadow(w, 1);
    const bool pushed = win_push(w) == 1;
    win_draw(w);
    win_clear(w);
    win_hline(w, HOH_BUTTON_LINE);
    win_print(w, HOH_BUTTON_LINE, HOH_ESC_REL_COL, texts.esc_label);
    // Starting at relative row 1 leaves the first interior row blank.
    for (int i = 0; i < HELP_ON_HELP_COUNT; ++i) win_print(w, i + 1, 5, texts.help_on_help[i]);
    if (shown) mou_show();

    InputEvent event{};
    for (;;) {
        const int16_t kind = evt_wait(&event);
        // Other keys, F1 included, are ignored, so the page cannot open on top of itself.
        if (kind == EVT_KEY && event.key == KEY_ESC) break;
        if (kind == EVT_LEFT_DOWN && event.row == HOH_BUTTON_ROW &&
            on_label(event.col, HOH_COL, HOH_ESC_REL_COL, texts.esc_label))
            break;
    }
    if (pushed) win_pop(w);
    win_release(w);
}

}  // namespace frakt
