// What an open menu draws: the title highlight, the shadow, pull-downs at
// the screen's edges; and the end when the background finds no memory.
#include <string>
#include <utility>
#include <vector>

#include "menu_fixture.h"
#include "pc/testing.h"

using frakt_test::Harness;
using frakt_test::Options;
using namespace menu_test;

// On a colour display the highlighted columns 1..7 share background 5, and only column 2, the
// hotkey, has foreground E instead of F. On monochrome the bar's 0x70 turns into its inverse,
// 0x07, in columns 1..8.
FRAKT_SCENARIO(MenuScreen, TitleHighlightKeepsTheHotkeyColourOnColourDisplays) {
    struct Case {
        PcAdapter adapter;
        std::vector<uint8_t> attrs;  // columns 0..9 with "Datei " selected
    };
    const Case cases[] = {
        {PcAdapter::Color, {0x17, 0x5F, 0x5E, 0x5F, 0x5F, 0x5F, 0x5F, 0x5F, 0x17, 0x17}},
        // Monochrome: one column more, the hotkey's own colour overwritten.
        {PcAdapter::Mono, {0x70, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x70}},
    };
    for (const Case& c : cases) {
        Options o;
        o.adapter = c.adapter;
        Harness h(o);
        Menu m(h);
        h.key("F10");
        for (int col = 0; col < 10; ++col) EXPECT_EQ(h.attr(col, 0), c.attrs[col]) << col;
        h.key("Esc");
        menu_release();
    }
}

FRAKT_SCENARIO(MenuScreen, ShadowOfTheOpenPullDown) {
    struct Case {
        PcAdapter adapter;
        bool shadow;
        uint8_t ch, attr;
    };
    const Case cases[] = {
        {PcAdapter::Color, true, ' ', 0x07},
        {PcAdapter::Mono, true, 0xB1, 0x07},
        {PcAdapter::Color, false, ' ', DESKTOP},
    };
    for (const Case& c : cases) {
        Options o;
        o.adapter = c.adapter;
        Harness h(o);
        // Copied so that the preparation, which runs inside the harness's program, holds its own
        // value and not a reference into the table.
        const bool shadow = c.shadow;
        Menu m(h, [shadow] { menu_set_shadow(shadow); });
        h.key("Alt+D");
        // Under the box (row 8, columns 2..24) and right of it (rows 3..7,
        // columns 23 and 24).
        std::vector<std::pair<int, int>> cells;
        // The box fills columns 0..22 and rows 1..7. Its shadow reaches two columns further right
        // and one row further down, but the right-hand strip starts only at row 3, two rows below
        // the top frame.
        for (int col = 2; col <= 24; ++col) cells.push_back({col, 8});
        for (int row = 3; row <= 7; ++row) cells.push_back({23, row}), cells.push_back({24, row});
        for (auto [col, row] : cells) {
            EXPECT_EQ(h.ch(col, row), c.ch) << col << "," << row;
            EXPECT_EQ(h.attr(col, row), c.attr) << col << "," << row;
        }
        // The neighbours just outside the shadow must be plain desktop in all three cases, for
        // example column 23 of row 2, directly above the right-hand strip.
        for (auto [col, row] : std::vector<std::pair<int, int>>{{23, 2}, {24, 1}, {1, 8}, {25, 8}, {25, 5}, {2, 9}}) {
            EXPECT_EQ(h.ch(col, row), ' ') << col << "," << row;
            EXPECT_EQ(h.attr(col, row), DESKTOP) << col << "," << row;
        }
        EXPECT_EQ(h.text(0, 1, 23), "┌─────────────────────┐");
        EXPECT_EQ(h.text(0, 7, 23), "└─────────────────────┘");
        h.key("Esc");
        EXPECT_EQ(h.cells(), idle_screen());
        menu_release();
    }
}

FRAKT_SCENARIO(MenuScreen, PullDownsAtTheScreenEdgesAreCut) {
    Harness h;
    int16_t id = -1;
    start_edge_menu(h, id);
    // Taken while menu_select waits with nothing open; Esc and a choice must later bring back
    // exactly these cells.
    const auto screen = h.cells();
    const auto beyond = beyond_the_screen();
    const MenuPad* edge = pad(3);
    ASSERT_EQ(edge->x, 79 - edge->width);  // right frame in column 78

    h.key("Alt+R");
    EXPECT_EQ(h.text(edge->x, 1, 1), "┌");
    EXPECT_EQ(h.text(78, 1, 1), "┐");
    EXPECT_EQ(h.attr(79, 3), 0x07);  // the shadow's first column is on screen
    // The shadow is two columns wide, so its second column would be column 80. In linear screen
    // memory that is column 0 of the next row, where a missing cut would show.
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(h.attr(0, row), DESKTOP) << "no wrap into row " << row;
    EXPECT_EQ(beyond_the_screen(), beyond);
    h.key("Esc");
    EXPECT_EQ(h.cells(), screen);

    // The tall pull-down's bottom frame and shadow would be on row 25.
    id = -1;
    start_edge_menu(h, id);
    h.key("Alt+L");
    EXPECT_EQ(h.text(0, 1, 1), "┌");
    EXPECT_EQ(h.text(0, 23, 1), "│");
    h.key("End");
    EXPECT_EQ(beyond_the_screen(), beyond);
    h.key("Enter");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(id, 100 + MENU_MAX_ENTRIES);
    EXPECT_EQ(h.cells(), screen);
    EXPECT_EQ(beyond_the_screen(), beyond);
}

FRAKT_SCENARIO(MenuScreen, OutOfMemoryForTheBackgroundEndsThroughTheFatalBox) {
    Harness h;
    Menu m(h);
    // Armed only after the menu has been started, so the failing allocation is the one made as the
    // pull-down opens. menu_select does not return then: the message box waits, and Esc there ends
    // the program with status 0.
    pc_heap_fail_nth(1);
    h.key("Alt+D");
    ASSERT_FALSE(h.done());
    EXPECT_NE(h.screen_text().find("Es ist kein freier Speicherplatz mehr vorhanden!"), std::string::npos);
    h.key("Esc");
    EXPECT_TRUE(h.exited());
    EXPECT_EQ(h.exit_status(), 0);
}
