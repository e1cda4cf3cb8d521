// The notice box: its geometry, removing it, showing one while another is
// shown, and the end of the program when its buffer cannot be allocated.
#include <string>

#include "harness/harness.h"
#include "frakt/pc/pc.h"
#include "window/screen_check.h"
#include "frakt/window/win.h"

using frakt_test::Harness;
using screen_check::Cells;
using screen_check::changes_within;
using screen_check::Model;
using screen_check::same_cells;

// A text of 10 characters at (30, 10): the frame covers columns 30..43 and
// rows 10..12, the text stands in row 11 from column 32 to 41 between blanks.
FRAKT_SCENARIO(WinNotice, GeometryAndRemoval) {
    Harness h;
    const std::size_t blocks = pc_heap_stats().blocks_in_use;
    screen_check::fill_pattern();
    const Cells before = h.cells();
    win_notice(30, 10, "0123456789", 1);
    EXPECT_TRUE(changes_within(before, h.cells(), 30, 10, 43, 12));
    EXPECT_EQ(h.text(30, 10, 14), "┌────────────┐");
    EXPECT_EQ(h.text(30, 11, 14), "│ 0123456789 │");
    EXPECT_EQ(h.text(30, 12, 14), "└────────────┘");
    for (int x = 31; x <= 42; ++x) EXPECT_EQ(h.attr(x, 11), 0x17) << x;
    EXPECT_EQ(h.attr(30, 11), 0x17);

    scr_put_cell(29, 11, '#', 0x70);  // outside the saved area: stays
    Model m(before);
    m.put(29, 11, '#', 0x70);
    win_notice(0, 0, nullptr, 0);
    EXPECT_TRUE(same_cells(m.cells, h.cells()));
    EXPECT_EQ(pc_heap_stats().blocks_in_use, blocks);
}

FRAKT_SCENARIO(WinNotice, RemovingWithoutANoticeChangesNothing) {
    Harness h;
    screen_check::fill_pattern();
    const Cells before = h.cells();
    for (int show : {0, 2, -1}) win_notice(5, 5, "x", show);
    EXPECT_TRUE(same_cells(before, h.cells()));
}

// Show, remove, show again elsewhere: the second saves the screen as the
// first removal left it, and its removal brings that back.
FRAKT_SCENARIO(WinNotice, ShowRemoveShowAgain) {
    Harness h;
    screen_check::fill_pattern();
    const Cells before = h.cells();
    win_notice(30, 10, "erste", 1);
    win_notice(0, 0, "", 0);
    EXPECT_TRUE(same_cells(before, h.cells()));
    win_notice(33, 11, "zweite Meldung", 1);
    win_notice(0, 0, "", 0);
    EXPECT_TRUE(same_cells(before, h.cells()));
}

// A second notice while one is shown takes the first one away first: one
// removal then restores the whole screen, and no buffer is left over.
FRAKT_SCENARIO(WinNotice, SecondNoticeReplacesTheFirst) {
    Harness h;
    const std::size_t blocks = pc_heap_stats().blocks_in_use;
    screen_check::fill_pattern();
    const Cells before = h.cells();
    win_notice(30, 10, "erste", 1);
    win_notice(32, 11, "zweite, darueber", 1);
    EXPECT_EQ(h.text(32, 12, 20), "│ zweite, darueber │");
    EXPECT_EQ(h.ch(30, 10), screen_check::pattern_char(30, 10));  // the first is gone
    win_notice(0, 0, "", 0);
    EXPECT_TRUE(same_cells(before, h.cells()));
    EXPECT_EQ(pc_heap_stats().blocks_in_use, blocks);
}

// A notice at the screen's edge is cut there and its removal restores exactly
// the area it covered.
FRAKT_SCENARIO(WinNotice, AtTheEdgeOfTheScreen) {
    Harness h;
    screen_check::fill_pattern();
    const Cells before = h.cells();
    win_notice(70, 23, "ganz unten rechts", 1);
    EXPECT_TRUE(changes_within(before, h.cells(), 70, 23, 79, 24));
    EXPECT_EQ(h.text(70, 24, 10), "│ ganz unt");
    Model m(before);
    for (int x = 0; x < 70; ++x) {  // written meanwhile beside the notice: stays
        scr_put_cell(x, 24, '#', 0x70);
        m.put(x, 24, '#', 0x70);
    }
    win_notice(0, 0, "", 0);
    EXPECT_TRUE(same_cells(m.cells, h.cells()));
}

// No memory for the saved area: the run-time error box, and after Esc the
// program ends with status 0.
FRAKT_SCENARIO(WinNotice, WithoutMemoryTheProgramEnds) {
    Harness h;
    h.start([] {
        pc_heap_fail_nth(1);
        win_notice(30, 10, "Meldung", 1);
    });
    ASSERT_FALSE(h.done());
    EXPECT_NE(h.screen_text().find("Kestrav Laufzeitfehler"), std::string::npos);
    EXPECT_NE(h.screen_text().find("Es ist kein freier Speicherplatz mehr vorhanden!"), std::string::npos);
    EXPECT_EQ(h.text(32, 11, 7).find("Meldung"), std::string::npos);
    h.key("Esc");
    ASSERT_TRUE(h.done());
    EXPECT_TRUE(h.exited());
    EXPECT_EQ(h.exit_status(), 0);
}
