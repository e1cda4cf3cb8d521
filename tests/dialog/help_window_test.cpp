// The help window: its layout, scrolling by keys and by the arrows of the
// marks, the buttons, the help page about the help window over it, and what
// it leaves behind.
#include <string>
#include <vector>

#include "frakt/dialog/help.h"
#include "frakt/dialog/save_as.h"
#include "harness/harness.h"
#include "frakt/input/mou.h"
#include "pc/testing.h"
#include "frakt/base/cp437.h"
#include "window/screen_check.h"
#include "frakt/window/win.h"

using frakt_test::Harness;
using frakt_test::Options;
using screen_check::Cells;
using screen_check::changes_within;
using screen_check::same_cells;

namespace {

constexpr uint8_t UP_ARROW = 0x18, DOWN_ARROW = 0x19, HLINE = 0xC4, VLINE = 0xB3;
constexpr int TEXT_COL = 17, FIRST_ROW = 6, PAGE = 13;

// Numbered lines, so that every row tells which line it shows.
struct Lines {
    std::vector<std::string> text;
    std::vector<const char*> ptrs;
    explicit Lines(int n) {
        for (int i = 0; i < n; ++i) text.push_back("Zeile " + std::to_string(100 + i));
        for (const std::string& s : text) ptrs.push_back(s.c_str());
        ptrs.push_back(nullptr);
    }
};

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The text area shows lines top .. top + 12 and the marks say what lies
// beyond.
::testing::AssertionResult shows(const Harness& h, const Lines& lines, int top) {
    const int n = static_cast<int>(lines.text.size());
    for (int i = 0; i < PAGE; ++i) {
        const int k = top + i;
        const std::string want = k < n ? lines.text[static_cast<std::size_t>(k)] : "";
        const std::string got = rtrim(h.text(TEXT_COL, FIRST_ROW + i, 57));
        if (got != want)
            return ::testing::AssertionFailure() << "row " << FIRST_ROW + i << " shows '" << got << "', not '" << want
                                                 << "'";
        if (h.ch(15, FIRST_ROW + i) != ' ' || h.ch(16, FIRST_ROW + i) != ' ')
            return ::testing::AssertionFailure() << "row " << FIRST_ROW + i << " does not start with two blanks";
    }
    const bool down = top + PAGE < n, up = top > 0;
    if ((h.ch(67, 5) == DOWN_ARROW) != down)
        return ::testing::AssertionFailure() << "down mark " << (down ? "missing" : "shown");
    if ((h.ch(70, 5) == UP_ARROW) != up) return ::testing::AssertionFailure() << "up mark " << (up ? "missing" : "shown");
    if (!down && (h.ch(66, 5) != HLINE || h.ch(67, 5) != HLINE || h.ch(68, 5) != HLINE))
        return ::testing::AssertionFailure() << "the down mark's place is not frame line";
    if (!up && (h.ch(69, 5) != HLINE || h.ch(70, 5) != HLINE || h.ch(71, 5) != HLINE))
        return ::testing::AssertionFailure() << "the up mark's place is not frame line";
    // The divider and the buttons never scroll.
    if (h.ch(15, 19) != HLINE || h.ch(73, 19) != HLINE) return ::testing::AssertionFailure() << "divider moved";
    if (h.text(40, 20, 17) != "< ESC = Abbruch >") return ::testing::AssertionFailure() << "Esc button moved";
    return ::testing::AssertionSuccess();
}

}  // namespace

FRAKT_SCENARIO(Help, LayoutOfTheSaveAsHelp) {
    Harness h;
    screen_check::fill_pattern();
    const Cells before = h.cells();
    const PcHeapStats heap = pc_heap_stats();
    h.start([] { help_show(" Hilfe für <Datei speichern> "_cp, SAVE_AS_HELP); });
    ASSERT_FALSE(h.done());

    EXPECT_EQ(h.ch(14, 5), 0xDA);
    EXPECT_EQ(h.ch(74, 5), 0xBF);
    EXPECT_EQ(h.ch(14, 21), 0xC0);
    EXPECT_EQ(h.ch(74, 21), 0xD9);
    EXPECT_EQ(h.ch(14, 12), VLINE);
    EXPECT_EQ(h.ch(74, 12), VLINE);
    EXPECT_EQ(h.text(29, 5, 29), " Hilfe für <Datei speichern> ");
    EXPECT_EQ(h.ch(28, 5), HLINE);
    EXPECT_EQ(h.ch(58, 5), HLINE);
    for (int col = 15; col <= 73; ++col) ASSERT_EQ(h.ch(col, 19), HLINE) << col;
    EXPECT_EQ(h.text(40, 20, 17), "< ESC = Abbruch >");
    EXPECT_EQ(h.text(59, 20, 14), "< F1 = Hilfe >");
    // The first 13 of the 21 lines, from column 17.
    EXPECT_EQ(rtrim(h.text(15, 6, 59)), "");
    EXPECT_EQ(h.text(17, 7, 51), " Mit dieser Dialogbox können Sie einen neuen Namen ");
    EXPECT_EQ(rtrim(h.text(17, 17, 57)), " Die Eingaberoutine wird wie üblich bedient:");
    EXPECT_EQ(rtrim(h.text(17, 18, 57)), "");
    // More lines below: the down mark only.
    EXPECT_EQ(h.text(66, 5, 3), "┤↓├");
    EXPECT_EQ(h.text(69, 5, 3), "───");
    // Interior and shadow attributes.
    EXPECT_EQ(h.attr(30, 10), win_colors[0][WIN_COLOR_INTERIOR]);
    for (int row = 6; row <= 21; ++row) {
        EXPECT_EQ(h.attr(75, row), 0x07) << row;
        EXPECT_EQ(h.attr(76, row), 0x07) << row;
    }
    EXPECT_EQ(h.attr(16, 22), 0x07);
    EXPECT_EQ(h.attr(76, 22), 0x07);
    EXPECT_TRUE(changes_within(before, h.cells(), 14, 5, 76, 22));

    h.key("Esc");
    ASSERT_TRUE(h.done());
    EXPECT_TRUE(same_cells(before, h.cells()));
    EXPECT_EQ(win_stack, nullptr);
    EXPECT_EQ(pc_heap_stats().blocks_in_use, heap.blocks_in_use);
}

// Scrolling by keys and by clicks on the arrows, for lists shorter than, as
// long as and longer than the text area.
FRAKT_SCENARIO(Help, ScrollingByKeysAndArrows) {
    Harness h;
    const struct {
        int n;
        bool by_mouse;
    } cases[] = {{0, false}, {5, false}, {13, false}, {14, false}, {21, false}, {40, false},
                 {0, true},  {13, true}, {14, true},  {21, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + (c.by_mouse ? " lines, mouse" : " lines, keys"));
        Lines lines(c.n);
        h.start([&] { help_show(" Test ", lines.ptrs.data()); });
        const int last_top = c.n > PAGE ? c.n - PAGE : 0;
        auto down = [&] { c.by_mouse ? (void)h.click(67, 5) : (void)h.key("Down"); };
        auto up = [&] { c.by_mouse ? (void)h.click(70, 5) : (void)h.key("Up"); };
        ASSERT_TRUE(shows(h, lines, 0));
        up();
        ASSERT_TRUE(shows(h, lines, 0));
        for (int t = 1; t <= last_top + 1; ++t) {
            down();
            ASSERT_TRUE(shows(h, lines, t <= last_top ? t : last_top)) << "after " << t << " down";
        }
        for (int t = last_top - 1; t >= -1; --t) {
            up();
            ASSERT_TRUE(shows(h, lines, t >= 0 ? t : 0)) << "up to " << t;
        }
        h.key("Esc");
        ASSERT_TRUE(h.done());
    }
}

FRAKT_SCENARIO(Help, TheTwentyOneLineHelpEndsAfterEightSteps) {
    Harness h;
    h.start([] { help_show(" Hilfe für <Datei speichern> "_cp, SAVE_AS_HELP); });
    for (int i = 0; i < 7; ++i) h.key("Down");
    EXPECT_EQ(h.ch(67, 5), DOWN_ARROW);
    h.key("Down");
    EXPECT_EQ(h.ch(67, 5), HLINE);
    EXPECT_EQ(h.ch(70, 5), UP_ARROW);
    EXPECT_EQ(rtrim(h.text(17, 17, 57)), " ■ END       springt zum Ende der Eingabe");
    EXPECT_EQ(rtrim(h.text(17, 6, 57)), "              kette und beendet die Funktion");  // line 8
    EXPECT_EQ(rtrim(h.text(17, 7, 57)), "     F1       zeigt diesen Hilfe-Bildschirm");
    for (int i = 0; i < 8; ++i) h.key("Up");
    EXPECT_EQ(rtrim(h.text(17, 7, 57)), " Mit dieser Dialogbox können Sie einen neuen Namen");
    EXPECT_EQ(h.ch(67, 5), DOWN_ARROW);
    EXPECT_EQ(h.ch(70, 5), HLINE);
    h.key("Esc");
    ASSERT_TRUE(h.done());
}

// Clicks count on the arrow cells only, and the press does it; keys act as
// keys wherever the pointer rests.
FRAKT_SCENARIO(Help, ClicksBesideTheArrowsAndKeysUnderThePointer) {
    Harness h;
    Lines lines(30);
    h.start([&] { help_show(" Test ", lines.ptrs.data()); });
    h.key("Down");
    ASSERT_TRUE(shows(h, lines, 1));
    for (int col : {66, 68, 69, 71, 65, 72}) {
        h.click(col, 5);
        ASSERT_TRUE(shows(h, lines, 1)) << col;
    }
    h.click(67, 6);  // below the arrow
    h.click(70, 4);
    ASSERT_TRUE(shows(h, lines, 1));
    h.mouse_press(67, 5);
    ASSERT_TRUE(shows(h, lines, 2));
    h.mouse_release(67, 5);
    ASSERT_TRUE(shows(h, lines, 2));
    // The pointer on the Esc button, then on the F1 button: keys scroll.
    h.mouse_move(45, 20);
    h.key("Down");
    ASSERT_TRUE(shows(h, lines, 3));
    h.mouse_move(60, 20);
    h.key("Up");
    ASSERT_TRUE(shows(h, lines, 2));
    EXPECT_FALSE(h.done());
    // Other keys do nothing.
    h.keys("Enter Left PgDn a Tab");
    ASSERT_TRUE(shows(h, lines, 2));
    EXPECT_FALSE(h.done());
    h.key("Esc");
    ASSERT_TRUE(h.done());
}

FRAKT_SCENARIO(Help, ButtonsByClick) {
    Harness h;
    Lines lines(3);
    const struct {
        int col, row;
        const char* effect;  // "close", "help", "none"
    } clicks[] = {
        {40, 20, "close"}, {56, 20, "close"}, {48, 20, "close"}, {39, 20, "none"}, {57, 20, "none"},
        {58, 20, "none"},  {59, 20, "help"},  {72, 20, "help"},  {73, 20, "none"}, {45, 19, "none"},
        {45, 21, "none"},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
        h.start([&] { help_show(" Test ", lines.ptrs.data()); });
        const Cells shown = h.cells();
        h.click(c.col, c.row);
        const std::string effect = c.effect;
        if (effect == "close") {
            EXPECT_TRUE(h.done());
            continue;
        }
        EXPECT_FALSE(h.done());
        if (effect == "help") {
            EXPECT_EQ(h.text(16, 7, 3), "┌──");
            h.key("Esc");
        }
        EXPECT_TRUE(same_cells(shown, h.cells()));
        h.key("Esc");
        ASSERT_TRUE(h.done());
    }
}

// The page about the help window stands over the help window and leaves it
// exactly as it was, scroll position and marks included.
FRAKT_SCENARIO(Help, HelpOnHelpOverTheHelpWindow) {
    Harness h;
    screen_check::fill_pattern();
    const Cells desk = h.cells();
    Lines lines(20);
    h.start([&] { help_show(" Test ", lines.ptrs.data()); });
    h.keys("Down Down Down");
    ASSERT_TRUE(shows(h, lines, 3));
    const Cells help = h.cells();

    h.key("F1");
    EXPECT_EQ(h.ch(16, 7), 0xDA);
    EXPECT_EQ(h.ch(76, 7), 0xBF);
    EXPECT_EQ(h.ch(16, 22), 0xC0);
    EXPECT_EQ(h.ch(76, 22), 0xD9);
    EXPECT_EQ(h.text(37, 7, 17), " Hilfe für Hilfe ");
    for (int col = 17; col <= 75; ++col) ASSERT_EQ(h.ch(col, 20), HLINE) << col;
    EXPECT_EQ(h.text(57, 21, 17), "< ESC = Abbruch >");
    const char* const want[] = {
        "Sie können das Hilfsfenster wie folgt bedienen:",
        "",
        " ■ <Cursor runter> scrollt um eine Zeile",
        "   nach unten.",
        " ■ <Cursor hoch> scrollt eine Zeile hoch",
        "",
        "mit <ESC> können Sie die Hilfe wieder verlassen.",
        "",
        "oder einen Scrollpfeil bzw. eine Schaltfläche",
        "mit der Maus anklicken.",
    };
    for (int i = 0; i < 10; ++i) EXPECT_EQ(rtrim(h.text(22, 9 + i, 54)), want[i]) << i;
    EXPECT_EQ(rtrim(h.text(17, 8, 59)), "");
    EXPECT_EQ(rtrim(h.text(17, 19, 59)), "");
    // The shadow reaches past the screen's right edge: columns 77-78.
    EXPECT_EQ(h.attr(77, 8), 0x07);
    EXPECT_EQ(h.attr(78, 22), 0x07);
    EXPECT_EQ(h.attr(20, 23), 0x07);

    // Scroll keys and the help window's buttons do nothing here.
    const Cells over = h.cells();
    h.keys("Down Up F1 Enter");
    h.click(60, 20);
    h.click(56, 21);
    h.click(74, 21);
    EXPECT_TRUE(same_cells(over, h.cells()));
    h.key("Esc");
    EXPECT_TRUE(same_cells(help, h.cells()));
    h.key("Down");
    ASSERT_TRUE(shows(h, lines, 4));
    // Once more by the F1 button, closed by its Esc button's both ends.
    h.click(65, 20);
    h.click(57, 21);
    ASSERT_TRUE(shows(h, lines, 4));
    h.click(72, 20);
    h.click(73, 21);
    ASSERT_TRUE(shows(h, lines, 4));
    h.key("Esc");
    ASSERT_TRUE(h.done());
    EXPECT_TRUE(same_cells(desk, h.cells()));
    EXPECT_EQ(win_stack, nullptr);
}

FRAKT_SCENARIO(Help, MouseCursorEndsAsItStarted) {
    Harness h;
    Lines lines(20);
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        mou_init();
        shown ? (void)mou_show() : (void)mou_hide();
        h.start([&] { help_show(" Test ", lines.ptrs.data()); });
        EXPECT_EQ(h.mouse_cursor_shown(), shown);
        h.keys("Down F1");
        EXPECT_EQ(h.mouse_cursor_shown(), shown);
        h.keys("Esc Up Esc");
        ASSERT_TRUE(h.done());
        EXPECT_EQ(h.mouse_cursor_shown(), shown);
        EXPECT_EQ(mou_shown, shown ? 1 : 0);
    }
}

FRAKT_SCENARIO(Help, LongLinesStopAtTheFrame) {
    Harness h;
    const std::string longer(70, 'x');
    const char* lines[] = {longer.c_str(), "kurz", nullptr};
    h.start([&] { help_show(" Test ", lines); });
    EXPECT_EQ(h.text(17, 6, 57), std::string(57, 'x'));
    EXPECT_EQ(h.ch(74, 6), VLINE);
    EXPECT_EQ(h.ch(75, 6), ' ');
    EXPECT_EQ(rtrim(h.text(17, 7, 57)), "kurz");
    h.key("Esc");
    ASSERT_TRUE(h.done());
}

// Without room for the saved background the window is still shown and
// closed, and nothing else on the stack is popped.
FRAKT_SCENARIO(Help, NoMemoryForTheBackground) {
    Harness h;
    Window outer;
    win_define(&outer, 2, 2, 10, 5, nullptr);
    ASSERT_EQ(win_push(&outer), 1);
    SavedBackground* const top = win_stack;
    Lines lines(3);
    pc_heap_set_limit(pc_heap_stats().bytes_in_use + 40);
    h.start([&] { help_show(nullptr, lines.ptrs.data()); });
    EXPECT_EQ(rtrim(h.text(17, 6, 57)), "Zeile 100");
    h.keys("F1 Esc Esc");
    ASSERT_TRUE(h.done());
    pc_heap_set_limit(0);
    EXPECT_EQ(win_stack, top);
    win_pop(&outer);
    win_release(&outer);
}
