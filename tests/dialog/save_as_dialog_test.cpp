// The save-as dialog: layout, the results of keys and of clicks on the button
// row, Tab with the pointer on a button, the F1 help and the field's filter.
#include <cstring>
#include <string>

#include "frakt/dialog/inp.h"
#include "frakt/dialog/save_as.h"
#include "harness/harness.h"
#include "frakt/input/mou.h"
#include "frakt/menu/menu.h"
#include "pc/testing.h"
#include "frakt/base/cp437.h"
#include "window/screen_check.h"
#include "frakt/window/win.h"

using frakt_test::Harness;
using frakt_test::Options;
using screen_check::Cells;
using screen_check::changes_within;
using screen_check::Model;
using screen_check::same_cells;

namespace {

constexpr uint8_t HLINE = 0xC4;

struct Dialog {
    Harness& h;
    char name[86];
    KeyCode result = 0xFFFF;
    explicit Dialog(Harness& harness, const char* initial = "") : h(harness) {
        std::memset(name, 0, sizeof name);
        std::strcpy(name, initial);
    }
    void start() {
        h.start([this] { result = dlg_save_as(name); });
    }
};

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

FRAKT_SCENARIO(SaveAs, Layout) {
    Harness h;
    screen_check::fill_pattern();
    const Cells before = h.cells();
    const PcHeapStats heap = pc_heap_stats();
    Dialog d(h, "alt");
    d.start();
    ASSERT_FALSE(h.done());

    EXPECT_EQ(h.ch(10, 8), 0xDA);
    EXPECT_EQ(h.ch(70, 8), 0xBF);
    EXPECT_EQ(h.ch(10, 18), 0xC0);
    EXPECT_EQ(h.ch(70, 18), 0xD9);
    EXPECT_EQ(h.text(27, 8, 26), " Datei speichern unter... ");
    EXPECT_EQ(h.ch(26, 8), HLINE);
    EXPECT_EQ(h.ch(53, 8), HLINE);
    EXPECT_EQ(h.text(14, 11, 10), "Dateiname:");
    EXPECT_EQ(h.ch(26, 11), '[');
    EXPECT_EQ(h.ch(67, 11), ']');
    for (int col = 11; col <= 69; ++col) ASSERT_EQ(h.ch(col, 16), HLINE) << col;
    EXPECT_EQ(h.text(17, 17, 17), "< <─┘ = EINGABE >");
    EXPECT_EQ(h.text(36, 17, 17), "< ESC = ABBRUCH >");
    EXPECT_EQ(h.text(55, 17, 14), "< F1 = HILFE >");
    // The field: the name, highlighted as a fresh field, 40 cells.
    EXPECT_EQ(h.text(27, 11, 40), "alt" + std::string(37, ' '));
    const uint8_t fresh = static_cast<uint8_t>(menu_colors[0][MC_PAD_SELECTED]);
    for (int col = 27; col <= 66; ++col) ASSERT_EQ(h.attr(col, 11), fresh) << col;
    EXPECT_EQ(h.attr(26, 11), win_colors[0][WIN_COLOR_INTERIOR]);
    EXPECT_EQ(h.cursor_row(), 11);
    EXPECT_EQ(h.cursor_col(), 27);
    // Shadow: columns 71-72 of rows 9..18 and row 19.
    for (int row = 9; row <= 19; ++row) EXPECT_EQ(h.attr(71, row), 0x07) << row;
    EXPECT_EQ(h.attr(12, 19), 0x07);
    EXPECT_EQ(h.attr(72, 19), 0x07);
    EXPECT_TRUE(changes_within(before, h.cells(), 10, 8, 72, 19));
    EXPECT_EQ(inp_end_on_click, 1);  // while the editor runs

    h.key("Enter");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(d.result, KEY_ENTER);
    EXPECT_STREQ(d.name, "alt");
    EXPECT_TRUE(same_cells(before, h.cells()));
    EXPECT_EQ(win_stack, nullptr);
    EXPECT_EQ(pc_heap_stats().blocks_in_use, heap.blocks_in_use);
    EXPECT_EQ(inp_end_on_click, 0);
}

// How the dialog ends for keys and for clicks: the Enter and Esc labels
// count from their first to their last character; the gap between them, the
// field and rows off the button row do not end the dialog.
FRAKT_SCENARIO(SaveAs, ResultsOfKeysAndClicks) {
    Harness h;
    const struct {
        const char* name;
        const char* keys;   // before the action
        int col, row;       // a click, when col >= 0
        KeyCode expected;   // 0: still open
    } cases[] = {
        {"Enter", "Enter", -1, 0, 13},
        {"Esc", "Esc", -1, 0, 27},
        {"EnterLabelFirst", "", 17, 17, 13},
        {"EnterLabelLast", "", 33, 17, 13},
        {"GapAfterEnter", "", 34, 17, 0},
        {"GapBeforeEsc", "", 35, 17, 0},
        {"EscLabelFirst", "", 36, 17, 27},
        {"EscLabelLast", "", 52, 17, 27},
        {"GapAfterEsc", "", 53, 17, 0},
        {"LeftOfEnter", "", 16, 17, 0},
        {"RowAboveButtons", "", 20, 16, 0},
        {"RowBelowButtons", "", 20, 18, 0},
        {"InTheField", "", 40, 11, 0},
        {"OutsideTheDialog", "", 2, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog d(h, "bild");
        d.start();
        if (*c.keys) h.keys(c.keys);
        if (c.col >= 0) h.click(c.col, c.row);
        if (c.expected == 0) {
            EXPECT_FALSE(h.done());
            // The field is edited again, with the text kept.
            h.key("End");
            h.type("x");
            EXPECT_EQ(h.text(27, 11, 5), "bildx");
            h.key("Esc");
            ASSERT_TRUE(h.done());
            EXPECT_EQ(d.result, KEY_ESC);
            EXPECT_STREQ(d.name, "bildx");
        } else {
            ASSERT_TRUE(h.done());
            EXPECT_EQ(d.result, c.expected);
            EXPECT_STREQ(d.name, "bild");
        }
        EXPECT_EQ(win_stack, nullptr);
    }
}

// Tab and Shift+Tab act as the button the pointer rests on; elsewhere they
// only start the editor again.
FRAKT_SCENARIO(SaveAs, TabWithThePointerOnAButton) {
    Harness h;
    const struct {
        const char* key;
        int col, row;
        KeyCode expected;  // 0: still open
    } cases[] = {
        {"Tab", 40, 17, 27},  {"Shift+Tab", 52, 17, 27}, {"Tab", 20, 17, 13},
        {"Shift+Tab", 33, 17, 13}, {"Tab", 34, 17, 0}, {"Tab", 40, 11, 0},
        {"Shift+Tab", 5, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " at " + std::to_string(c.col) + "," + std::to_string(c.row));
        Dialog d(h, "bild");
        d.start();
        h.mouse_move(c.col, c.row);
        h.key(c.key);
        if (c.expected) {
            ASSERT_TRUE(h.done());
            EXPECT_EQ(d.result, c.expected);
        } else {
            EXPECT_FALSE(h.done());
            h.key("Esc");
            ASSERT_TRUE(h.done());
        }
    }
}

FRAKT_SCENARIO(SaveAs, TabWithoutAMouseOnlyContinues) {
    Options o;
    o.mouse = false;
    Harness h(o);
    Dialog d(h, "bild");
    d.start();
    h.keys("Tab Shift+Tab");
    EXPECT_FALSE(h.done());
    h.key("Enter");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(d.result, KEY_ENTER);
}

// F1 and the F1 button show the help; after it the field is edited again
// with its text.
FRAKT_SCENARIO(SaveAs, HelpAndBack) {
    Harness h;
    for (const char* way : {"key", "button first", "button last", "tab on button"}) {
        SCOPED_TRACE(way);
        Dialog d(h, "");
        d.start();
        h.type("neu");
        const Cells dialog = h.cells();
        const std::string w = way;
        if (w == "key") h.key("F1");
        if (w == "button first") h.click(55, 17);
        if (w == "button last") h.click(68, 17);
        if (w == "tab on button") h.mouse_move(60, 17).key("Tab");
        EXPECT_FALSE(h.done());
        EXPECT_EQ(h.text(29, 5, 29), " Hilfe für <Datei speichern> ");
        EXPECT_EQ(h.text(17, 7, 51), " Mit dieser Dialogbox können Sie einen neuen Namen ");
        EXPECT_TRUE(h.cursor_hidden());
        h.key("Esc");
        EXPECT_FALSE(h.done());
        // Back in the dialog as it was, the help's area restored; the field
        // is fresh again (highlighted), the cursor back at its start.
        Model back(dialog);
        for (int col = 27; col <= 66; ++col) back.put_attr(col, 11, uint8_t(menu_colors[0][MC_PAD_SELECTED]));
        EXPECT_TRUE(same_cells(back.cells, h.cells()));
        EXPECT_EQ(rtrim(h.text(27, 11, 40)), "neu");
        EXPECT_EQ(h.cursor_row(), 11);
        EXPECT_EQ(h.cursor_col(), 27);
        EXPECT_FALSE(h.cursor_hidden());
        h.key("Enter");
        ASSERT_TRUE(h.done());
        EXPECT_EQ(d.result, KEY_ENTER);
        EXPECT_STREQ(d.name, "neu");
    }
}

FRAKT_SCENARIO(SaveAs, FieldAcceptsLettersAndPathCharactersOnly) {
    Harness h;
    Dialog d(h, "");
    d.start();
    h.type("a1b2 c-d_e.f:g\\h*i?j9ä");
    h.key("Enter");
    ASSERT_TRUE(h.done());
    EXPECT_STREQ(d.name, "abcde.f:g\\h*i?j");
}

FRAKT_SCENARIO(SaveAs, MouseCursorAndClickOptionAreKept) {
    Harness h;
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        mou_init();
        shown ? (void)mou_show() : (void)mou_hide();
        inp_end_on_click = 0;
        Dialog d(h, "x");
        d.start();
        EXPECT_TRUE(h.mouse_cursor_shown());  // shown while editing
        EXPECT_EQ(inp_end_on_click, 1);
        h.key("F1");
        EXPECT_TRUE(h.mouse_cursor_shown());
        h.key("Esc");
        h.click(36, 17);
        ASSERT_TRUE(h.done());
        EXPECT_EQ(d.result, KEY_ESC);
        EXPECT_EQ(h.mouse_cursor_shown(), shown);
        EXPECT_EQ(inp_end_on_click, 0);
    }
}

// Without room for its saved background the dialog still works, and closing
// it pops nothing that belongs to others.
FRAKT_SCENARIO(SaveAs, FailedPushPopsNothingElse) {
    Harness h;
    Window outer;
    win_define(&outer, 2, 2, 10, 5, nullptr);
    ASSERT_EQ(win_push(&outer), 1);
    SavedBackground* const top = win_stack;
    Dialog d(h, "");
    pc_heap_fail_nth(2);  // the title copy succeeds, the saved area does not
    d.start();
    EXPECT_EQ(h.text(27, 8, 26), " Datei speichern unter... ");
    EXPECT_EQ(win_stack, top);
    h.type("bild");
    h.key("F1");
    h.key("Esc");
    h.key("Enter");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(d.result, KEY_ENTER);
    EXPECT_STREQ(d.name, "bild");
    EXPECT_EQ(win_stack, top);
    win_pop(&outer);
    win_release(&outer);
    EXPECT_EQ(win_stack, nullptr);
}
