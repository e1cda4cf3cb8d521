// The input line editor and the mouse: the cursor placed by a release of the
// left button, the cells beside the field, ending the editing by a click
// outside it, and presses and moves that change nothing.
#include <string>

#include "frakt/dialog/inp.h"
#include "dialog/inp_fixture.h"
#include "harness/harness.h"
#include "frakt/input/evt.h"
#include "frakt/input/mou.h"

using frakt_test::Harness;
using frakt_test::Options;
using inp_test::Editor;

namespace {

std::string letters(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

}  // namespace

// A release inside the field puts the cursor on the clicked character; the
// cells just left and right of the field move it one before or after the
// visible part, which scrolls the field by one.
FRAKT_SCENARIO(InpMouse, ReleasePlacesTheCursor) {
    Harness h;
    const std::string text = letters(80);
    Editor e(h, text);
    e.start();
    const struct {
        const char* name;
        int col;
        int expected_cursor_col;
        int expected_first;  // index of the first character shown
    } steps[] = {
        {"InsideAtTheStart", 27, 27, 0},
        {"InsideMiddle", 40, 40, 0},
        {"LastVisibleCell", 66, 66, 0},
        {"RightOfTheField", 67, 66, 1},   // index 40: one past the last shown
        {"RightAgain", 67, 66, 2},
        {"LeftOfTheField", 26, 27, 1},    // index 1: one before the first shown
        {"LeftAgain", 26, 27, 0},
        {"LeftAtTheStart", 26, 27, 0},    // index -1 is clamped to 0
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        h.click(s.col, 11);
        EXPECT_EQ(h.cursor_col(), s.expected_cursor_col);
        EXPECT_EQ(h.text(27, 11, 40), text.substr(static_cast<std::size_t>(s.expected_first), 40));
    }
    EXPECT_FALSE(h.done());
    h.key("Enter");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(e.text(), text);
}

FRAKT_SCENARIO(InpMouse, ClickOnTheRightEndOfAShortTextStaysInTheText) {
    Harness h;
    Editor e(h, "abc");
    e.start();
    h.click(67, 11);  // index 40, then the field shows 1..40
    EXPECT_EQ(h.cursor_col(), 66);
    h.keys("x Enter");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(e.text(), "abc" + std::string(37, ' ') + "x");
}

// Only the release counts: pressing inside the field and moving do not touch
// the cursor or the text.
FRAKT_SCENARIO(InpMouse, PressesAndMovesChangeNothing) {
    Harness h;
    Editor e(h, "abcdef");
    e.start();
    h.key("Right");
    h.mouse_press(31, 11);
    EXPECT_EQ(h.cursor_col(), 28);
    h.mouse_move(35, 11);
    h.mouse_move(20, 3);
    EXPECT_EQ(h.cursor_col(), 28);
    EXPECT_EQ(h.text(27, 11, 6), "abcdef");
    // The release counts where it happens: here outside the field, which is
    // ignored while ending on a click is off.
    h.mouse_release(20, 3);
    EXPECT_FALSE(h.done());
    EXPECT_EQ(h.cursor_col(), 28);
    h.mouse_press(33, 11);
    h.mouse_release(33, 11);
    EXPECT_EQ(h.cursor_col(), 33);
    h.key("Enter");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(e.text(), "abcdef");
}

FRAKT_SCENARIO(InpMouse, ClickOutsideEndsOnlyWhenSwitchedOn) {
    Harness h;
    const struct {
        int col, row;
    } outside[] = {{5, 5}, {26, 10}, {68, 11}, {40, 12}, {0, 0}};
    {
        inp_end_on_click = 0;
        Editor e(h, "abc");
        e.start();
        for (const auto& p : outside) h.click(p.col, p.row);
        EXPECT_FALSE(h.done());
        h.key("Enter");
        ASSERT_TRUE(h.done());
        EXPECT_EQ(e.result, KEY_ENTER);
    }
    for (const auto& p : outside) {
        SCOPED_TRACE(std::to_string(p.col) + "," + std::to_string(p.row));
        inp_end_on_click = 1;
        Editor e(h, "abc");
        e.start();
        h.key("x");
        h.click(p.col, p.row);
        ASSERT_TRUE(h.done());
        EXPECT_EQ(e.result, 0);
        EXPECT_EQ(last_event.key, 0);
        EXPECT_EQ(last_event.col, p.col);
        EXPECT_EQ(last_event.row, p.row);
        EXPECT_EQ(e.text(), "xbc");
        EXPECT_EQ(inp_end_on_click, 1);  // the editor leaves the option alone
    }
    // A click on the field itself still only moves the cursor.
    inp_end_on_click = 1;
    Editor e(h, "abc");
    e.start();
    h.click(29, 11);
    EXPECT_FALSE(h.done());
    EXPECT_EQ(h.cursor_col(), 29);
    h.key("Esc");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(e.result, KEY_ESC);
}

// The editor draws the field and the cursor with the mouse cursor hidden and
// leaves it as it found it.
FRAKT_SCENARIO(InpMouse, MouseCursorStateIsKept) {
    Harness h;
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        mou_init();
        if (shown)
            mou_show();
        else
            mou_hide();
        Editor e(h, "abc");
        e.start();
        EXPECT_EQ(h.mouse_cursor_shown(), shown);
        h.keys("x Right y");
        EXPECT_EQ(h.mouse_cursor_shown(), shown);
        h.key("Enter");
        ASSERT_TRUE(h.done());
        EXPECT_EQ(h.mouse_cursor_shown(), shown);
        EXPECT_EQ(mou_shown, shown ? 1 : 0);
    }
}

FRAKT_SCENARIO(InpMouse, WorksWithoutAMouse) {
    Options o;
    o.mouse = false;
    Harness h(o);
    inp_end_on_click = 1;
    Editor e(h, "abc");
    e.start();
    h.keys("End d Enter");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(e.text(), "abcd");
}
