// Windows: the record's defaults, the geometry of frame, title, shadow,
// interior operations and marks, and the hardware cursor.
#include <cstring>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "frakt/pc/pc.h"
#include "frakt/base/cp437.h"
#include "window/screen_check.h"
#include "frakt/window/win.h"

using frakt_test::Harness;
using frakt_test::Options;
using screen_check::Model;
using screen_check::same_cells;

namespace {

constexpr uint8_t HL = 0xC4, VL = 0xB3, TL = 0xDA, TR = 0xBF, BL = 0xC0, BR = 0xD9;
// Both values are those of the colour adapter. They are equal, so the tests that use them cannot
// tell a frame attribute from an interior one.
constexpr uint8_t FRAME = 0x17, INTERIOR = 0x17;

// The frame of a window as win_draw draws it, without title, in set `set`.
void expect_frame(Model& m, int col, int row, int width, int height, uint8_t attr, int set = 1) {
    // Takes the pieces from the same function whose table WinTables.FrameCharacters compares byte
    // by byte, so a frame expected here is only as right as that test.
    auto c = [set](int which) { return win_frame_char(set, which); };
    // Width and height are distances to the opposite frame line, not cell counts: column 10 with
    // width 60 puts the right frame on column 70, 61 columns in all. The loops leave the corners
    // out.
    for (int x = col + 1; x < col + width; ++x) {
        m.put(x, row, c(WIN_FC_HLINE), attr);
        m.put(x, row + height, c(WIN_FC_HLINE), attr);
    }
    for (int y = row + 1; y < row + height; ++y) {
        m.put(col, y, c(WIN_FC_VLINE), attr);
        m.put(col + width, y, c(WIN_FC_VLINE), attr);
    }
    // Model::put does not check its position and column 80 would land in the next row, so callers
    // must pass a frame that lies wholly on the screen.
    m.put(col, row, c(WIN_FC_TOP_LEFT), attr);
    m.put(col + width, row, c(WIN_FC_TOP_RIGHT), attr);
    m.put(col, row + height, c(WIN_FC_BOTTOM_LEFT), attr);
    m.put(col + width, row + height, c(WIN_FC_BOTTOM_RIGHT), attr);
}

}  // namespace

// ------------------------------------------------------------- tables

TEST(WinTables, FrameCharacters) {
    // One row of eleven characters for each of the sets 1 to 4. Set 2 starts at offset 11 and its
    // top-left corner is the third entry, 0xC9.
    const char* expected =
        "\xC4\xB3\xDA\xC2\xBF\xC3\xC5\xB4\xC0\xC1\xD9"
        "\xCD\xBA\xC9\xCB\xBB\xCC\xCE\xB9\xC8\xCA\xBC"
        "\xC4\xBA\xD6\xD2\xB7\xC7\xD7\xB6\xD3\xD0\xBD"
        "\xCD\xB3\xD5\xD1\xB8\xC6\xD8\xB5\xD4\xCF\xBE";
    // The string is read up to the first zero byte, so the table has to end with one, and a
    // missing or extra character fails the comparison too.
    EXPECT_EQ(std::string(WIN_FRAME_CHARS.data()), expected);
    EXPECT_EQ(win_frame_char(2, WIN_FC_TOP_LEFT), 0xC9);
    EXPECT_EQ(win_frame_char(4, WIN_FC_BOTTOM_RIGHT), 0xBE);
    EXPECT_EQ(win_frame_char(0, WIN_FC_HLINE), 0xC4);  // no set 0: the single frame
}

TEST(WinTables, Colours) {
    // The first row has the values the colour tests find on the screen (0x0F title, 0x17 frame,
    // 0x0C mark arrow), the second those of the monochrome tests (0x70, 0x07, 0x70).
    const uint16_t expected[2][5] = {{0x0F, 0x17, 0x17, 0x0C, 0x0C}, {0x70, 0x07, 0x07, 0x70, 0x70}};
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 5; ++k) EXPECT_EQ(win_colors[r][k], expected[r][k]) << r << "," << k;
}

// ------------------------------------------------------------ the record

FRAKT_SCENARIO(WinDefine, FreshRecordDefaults) {
    Harness h;
    // win_define copies the current hardware cursor shape into the record, so the shape must be
    // set before it.
    scr_cursor_shape(2, 9);
    Window w;
    // Garbage in every byte exposes a field that win_define forgets to set. The title pointer is
    // garbage as well, so win_define must not read or free an old title.
    std::memset(&w, 0xAA, sizeof w);
    ASSERT_EQ(win_define(&w, 10, 8, 60, 10, "ab"), &w);
    EXPECT_EQ(w.col, 10);
    EXPECT_EQ(w.row, 8);
    EXPECT_EQ(w.width, 60);
    EXPECT_EQ(w.height, 10);
    EXPECT_EQ(win_frame_style(&w), 1);
    EXPECT_EQ(win_title_align(&w), 1);
    EXPECT_FALSE(win_has_shadow(&w));
    EXPECT_FALSE(win_up_marked(&w));
    EXPECT_FALSE(win_down_marked(&w));
    EXPECT_EQ(w.cursor_start, 2);
    EXPECT_EQ(w.cursor_end, 9);
    ASSERT_NE(w.title, nullptr);
    EXPECT_STREQ(w.title, "ab");
    win_release(&w);
    EXPECT_EQ(w.title, nullptr);

    // An empty title and a null one both leave the record without a title. The cast gives both
    // list elements the same type, which the loop needs to deduce its list.
    for (const char* empty : {"", static_cast<const char*>(nullptr)}) {
        Window e;
        std::memset(&e, 0xAA, sizeof e);
        ASSERT_EQ(win_define(&e, 1, 1, 5, 5, empty), &e);
        EXPECT_EQ(e.title, nullptr);
        // Compares the whole flags value, so a bit left over from the 0xAA fill shows even if none
        // of the getters reads it.
        EXPECT_EQ(e.flags, 0x09);  // single frame, centred, nothing else
    }
}

FRAKT_SCENARIO(WinDefine, SettersMaskTheirValues) {
    Harness h;
    Window w;
    win_define(&w, 0, 0, 10, 4, nullptr);
    win_set_frame(&w, 6);  // 6 & 3 = 2
    EXPECT_EQ(win_frame_style(&w), 2);
    win_set_title_align(&w, 13);  // 13 & 7 = 5
    EXPECT_EQ(win_title_align(&w), 5);
    // An alignment value that is too large must not spill into the bits of the frame style.
    EXPECT_EQ(win_frame_style(&w), 2);
    // Only the lowest bit counts for the shadow: 3 turns it on, 2 turns it off.
    win_set_shadow(&w, 3);
    EXPECT_TRUE(win_has_shadow(&w));
    win_set_shadow(&w, 2);
    EXPECT_FALSE(win_has_shadow(&w));
    EXPECT_EQ(win_title_align(&w), 5);
}

// The title is the record's own copy, and releasing it gives the memory back.
FRAKT_SCENARIO(WinDefine, TitleIsACopy) {
    Harness h;
    // Counted after the harness is built, so its own blocks do not disturb the comparison at the
    // end.
    const std::size_t blocks = pc_heap_stats().blocks_in_use;
    char text[] = " Titel ";
    Window w;
    win_define(&w, 0, 1, 30, 4, text);
    EXPECT_NE(w.title, text);
    // Overwrites the seven characters and leaves the terminator. If the record still pointed here,
    // win_draw would show the X's.
    std::memcpy(text, " XXXXX ", 7);
    win_draw(&w);
    // Centred start: (30 - 7) / 2 = 11, added to column 0.
    EXPECT_EQ(h.text(11, 1, 7), " Titel ");
    win_release(&w);
    EXPECT_EQ(pc_heap_stats().blocks_in_use, blocks);
}

// ------------------------------------------------------------ drawing

struct AdapterCase {
    const char* name;
    PcAdapter adapter;
    uint8_t title, frame, shadow_char;
};
// The scenarios pick these rows by index, colour first. In monochrome the interior attribute is
// 0x07 as well, so a blank shadow would look just like a cleared interior; there the shadow has a
// character of its own.
const AdapterCase ADAPTERS[] = {
    {"colour", PcAdapter::Color, 0x0F, 0x17, ' '},
    {"mono", PcAdapter::Mono, 0x70, 0x07, 0xB1},
};

// The save-as window: frame over columns 10..70 and rows 8..18, the title
// centred from column 27, the shadow over columns 71-72 (rows 9..18) and row
// 19 (columns 12..72); nothing else changes.
void save_as_window(const AdapterCase& c) {
    Options o;
    o.adapter = c.adapter;
    Harness h(o);
    screen_check::fill_pattern();
    Model m(h.cells());
    Window w;
    win_define(&w, 10, 8, 60, 10, " Datei speichern unter... ");
    win_set_shadow(&w, 1);
    win_draw(&w);

    // The frame goes into the model before the title, which replaces part of the top line. The
    // interior keeps the pattern, because win_draw does not clear it.
    expect_frame(m, 10, 8, 60, 10, c.frame);
    m.put_text(27, 8, " Datei speichern unter... ", c.title);
    for (int y = 9; y <= 18; ++y) {
        m.put(71, y, c.shadow_char, 0x07);
        m.put(72, y, c.shadow_char, 0x07);
    }
    for (int x = 12; x <= 72; ++x) m.put(x, 19, c.shadow_char, 0x07);
    EXPECT_TRUE(same_cells(m.cells, h.cells()));
    win_release(&w);
}

FRAKT_SCENARIO(WinDraw, SaveAsWindowWithShadowColour) { save_as_window(ADAPTERS[0]); }
FRAKT_SCENARIO(WinDraw, SaveAsWindowWithShadowMono) { save_as_window(ADAPTERS[1]); }

// A title and where it must appear: x is an absolute screen column, and shown is less than the
// title's length when it is cut.
struct TitleCase {
    const char* name;
    int align;
    const char* title;  // UTF-8
    int col, width;
    int x;       // first column of the title
    int shown;   // characters of it on the screen
};
// With length n, left starts at col + 3, centred at col + (width - n) / 2, right at col + width -
// n - 3: 16 + 60 - 17 - 3 = 56. The start is never left of col + 1, and at most width - 1
// characters fit between the corners.
const TitleCase TITLES[] = {
    {"left", 0, " Hilfe für Hilfe ", 16, 60, 19, 17},
    {"centred", 1, " Hilfe für Hilfe ", 16, 60, 37, 17},
    {"right", 2, " Hilfe für Hilfe ", 16, 60, 56, 17},
    {"any other value is right", 6, " Hilfe für Hilfe ", 16, 60, 56, 17},
    {"odd difference rounds down", 1, " abcd ", 0, 11, 2, 6},
    {"fills the top line exactly", 1, "123456789", 4, 10, 5, 9},
    {"too long stays between the corners", 1, " ein viel zu langer Titel ", 30, 12, 31, 11},
    {"too long at the right", 2, " rechts zu lang ", 30, 12, 31, 11},
};

FRAKT_SCENARIO(WinDraw, TitlePlacement) {
    Harness h;
    for (const TitleCase& c : TITLES) {
        SCOPED_TRACE(c.name);
        screen_check::fill_pattern();
        Model m(h.cells());
        // The window takes one byte per character. Unconverted, the ü would count as two, and the
        // right-aligned title would start one column too far left. It also lets substr below cut
        // by characters.
        const std::string title = utf8_to_cp437(c.title);
        Window w;
        win_define(&w, c.col, 3, c.width, 4, title.c_str());
        win_set_title_align(&w, c.align);
        win_draw(&w);
        expect_frame(m, c.col, 3, c.width, 4, FRAME);
        m.put_text(c.x, 3, title.substr(0, static_cast<std::size_t>(c.shown)), 0x0F);
        EXPECT_TRUE(same_cells(m.cells, h.cells()));
        win_release(&w);
    }
}

FRAKT_SCENARIO(WinDraw, FrameSetsAndNoTitle) {
    Harness h;
    // Style 0 is drawn with set 1. Set 4 cannot be reached this way, since the setter keeps two
    // bits and 4 & 3 is 0.
    for (int style : {1, 2, 3, 0}) {
        SCOPED_TRACE(style);
        screen_check::fill_pattern();
        Model m(h.cells());
        Window w;
        win_define(&w, 5, 2, 20, 6, "");
        win_set_frame(&w, style);
        win_draw(&w);
        expect_frame(m, 5, 2, 20, 6, FRAME, style == 0 ? 1 : style);
        EXPECT_TRUE(same_cells(m.cells, h.cells()));
    }
}

// ------------------------------------------------------------ the interior

// win_print writes from (col + 1, row + 1) keeping the attributes; win_hline
// 1 covers the first interior row, 0 the top frame line; win_put_cell and
// win_put_attr address the same cells; win_clear of a 2 x 2 window blanks
// exactly its one interior cell.
FRAKT_SCENARIO(WinInterior, RelativePositions) {
    Harness h;
    screen_check::fill_pattern();
    Model m(h.cells());
    Window w;
    win_define(&w, 10, 4, 30, 8, nullptr);

    // The arguments are row, then column, both from 0 inside the frame: row 2, column 5 of this
    // window is screen column 10 + 1 + 5 = 16, row 4 + 1 + 2 = 7.
    win_print(&w, 0, 0, "Hi");
    m.put_chars(11, 5, "Hi");
    win_print(&w, 2, 5, "yes");
    m.put_chars(16, 7, "yes");
    win_put_cell(&w, 3, 0, 'Q', 0x5A);
    m.put(11, 8, 'Q', 0x5A);
    win_put_attr(&w, 3, 1, 0x3C);
    m.put_attr(12, 8, 0x3C);
    EXPECT_TRUE(same_cells(m.cells, h.cells()));
    EXPECT_EQ(win_get_char(&w, 3, 0), 'Q');
    EXPECT_EQ(win_get_attr(&w, 3, 0), 0x5A);
    uint8_t ch = 0, attr = 0;
    win_get_cell(&w, 0, 1, &ch, &attr);
    EXPECT_EQ(ch, 'i');
    // win_print left the attribute alone, so the pattern's value is still under the new character.
    EXPECT_EQ(attr, screen_check::pattern_attr(12, 5));

    // win_hline counts rows from the top frame line, so its row 1 is row 0 of win_print. It stops
    // short of the frame columns 10 and 40.
    win_hline(&w, 1);
    for (int x = 11; x <= 39; ++x) m.put(x, 5, HL, FRAME);
    win_hline(&w, 0);
    for (int x = 11; x <= 39; ++x) m.put(x, 4, HL, FRAME);
    // The line character follows the style set at the time of the call; the single lines drawn
    // earlier stay as they are.
    win_set_frame(&w, 2);
    win_hline(&w, 6);
    for (int x = 11; x <= 39; ++x) m.put(x, 10, 0xCD, FRAME);
    EXPECT_TRUE(same_cells(m.cells, h.cells()));

    Window small;
    win_define(&small, 50, 15, 2, 2, nullptr);
    win_clear(&small);
    m.put(51, 16, ' ', INTERIOR);
    EXPECT_TRUE(same_cells(m.cells, h.cells()));
}

FRAKT_SCENARIO(WinInterior, FillAttrKeepsCharacters) {
    Harness h;
    screen_check::fill_pattern();
    Model m(h.cells());
    Window w;
    // The interior is width - 1 by height - 1 cells, here 4 by 3: columns 4 to 7, rows 4 to 6.
    win_define(&w, 3, 3, 5, 4, nullptr);
    win_fill_attr(&w, 0x2F);
    for (int y = 4; y <= 6; ++y)
        for (int x = 4; x <= 7; ++x) m.put_attr(x, y, 0x2F);
    EXPECT_TRUE(same_cells(m.cells, h.cells()));
}

// One scroll call; n is the number of lines, where 0 or more than the interior holds blanks all of
// it.
struct ScrollCase {
    const char* name;
    bool up;
    int n;
    int lowered_height;  // 0: as defined
};
const ScrollCase SCROLLS[] = {
    {"up one", true, 1, 0},   {"up two", true, 2, 0},       {"down one", false, 1, 0},
    {"clear", true, 0, 0},    {"up more than the interior", true, 9, 0},
    {"up over a lowered height", true, 1, 4},
};

// Only the interior moves; the freed lines get blanks in the interior
// attribute. Interior: columns 11..29, rows 6..10 (rows 6..8 with the height
// lowered to 4 after drawing).
FRAKT_SCENARIO(WinInterior, Scrolling) {
    Harness h;
    for (const ScrollCase& c : SCROLLS) {
        SCOPED_TRACE(c.name);
        screen_check::fill_pattern();
        // The expected rows are read from this untouched copy, since the loop overwrites the other
        // model as it goes.
        const Model before(h.cells());
        Model m(before);
        Window w;
        win_define(&w, 10, 5, 20, 6, nullptr);
        // Changes the record directly: the scroll must work out its last row from the height at
        // the time of the call. Height 4 gives rows 6 to 8, so row 9 and below must not move.
        if (c.lowered_height) w.height = static_cast<uint8_t>(c.lowered_height);
        const int top = 6, bottom = 5 + w.height - 1, rows = bottom - top + 1;
        const int n = (c.n == 0 || c.n > rows) ? rows : c.n;
        for (int y = top; y <= bottom; ++y)
            for (int x = 11; x <= 29; ++x) {
                // The row whose content ends up in y. Scrolling up by 1, row 6 takes row 7, while
                // row 10 would take row 11, which is outside, and becomes blank.
                int from = c.up ? y + n : y - n;
                if (from < top || from > bottom)
                    m.put(x, y, ' ', INTERIOR);
                else
                    m.put(x, y, before.ch(x, from), before.attr(x, from));
            }
        if (c.up)
            win_scroll_up(&w, c.n);
        else
            win_scroll_down(&w, c.n);
        EXPECT_TRUE(same_cells(m.cells, h.cells()));
    }
}

// ------------------------------------------------------------------ marks

FRAKT_SCENARIO(WinMarks, MarkAndUnmark) {
    Harness h;
    screen_check::fill_pattern();
    Window w;
    win_define(&w, 5, 3, 20, 6, nullptr);
    win_draw(&w);
    // Taken after win_draw, since removing the marks has to bring back the plain frame line and
    // not the pattern.
    const Model drawn(h.cells());

    win_mark_up(&w);
    EXPECT_TRUE(win_up_marked(&w));
    EXPECT_FALSE(win_down_marked(&w));
    Model m(drawn);
    // The up mark takes three cells of the top line, from col + width - 5: 5 + 20 - 5 = 20. Only
    // the arrow has the mark colour; its two junctions keep the frame's.
    m.put(20, 3, 0xB4, FRAME);
    m.put(21, 3, 0x18, 0x0C);
    m.put(22, 3, 0xC3, FRAME);
    EXPECT_TRUE(same_cells(m.cells, h.cells()));

    win_mark_down(&w);
    EXPECT_TRUE(win_down_marked(&w));
    // The down mark is on the top line too, directly left of the up mark, from col + width - 8 =
    // 17.
    m.put(17, 3, 0xB4, FRAME);
    m.put(18, 3, 0x19, 0x0C);
    m.put(19, 3, 0xC3, FRAME);
    EXPECT_TRUE(same_cells(m.cells, h.cells()));
    EXPECT_EQ(h.text(17, 3, 9), "┤↓├┤↑├──┐");

    // Each mark is removed on its own: only its three cells turn back into frame line, and the
    // other mark's cells and flag stay.
    win_unmark_up(&w);
    EXPECT_FALSE(win_up_marked(&w));
    EXPECT_TRUE(win_down_marked(&w));
    EXPECT_EQ(h.text(17, 3, 9), "┤↓├─────┐");
    win_unmark_down(&w);
    EXPECT_FALSE(win_down_marked(&w));
    EXPECT_TRUE(same_cells(drawn.cells, h.cells()));
}

FRAKT_SCENARIO(WinMarks, MonochromeAttributes) {
    Options o;
    o.adapter = PcAdapter::Mono;
    Harness h(o);
    Window w;
    win_define(&w, 0, 0, 12, 3, nullptr);
    win_set_frame(&w, 2);
    win_draw(&w);
    win_mark_up(&w);
    // The junctions come from the window's frame set, here the double one, and the mark starts at
    // 0 + 12 - 5 = 7.
    EXPECT_EQ(h.text(7, 0, 3), "╣↑╠");
    EXPECT_EQ(h.attr(7, 0), 0x07);
    EXPECT_EQ(h.attr(8, 0), 0x70);
    EXPECT_EQ(h.attr(9, 0), 0x07);
}

// ------------------------------------------------------------------ cursor

FRAKT_SCENARIO(WinCursor, OnOffAndPosition) {
    Harness h;
    scr_cursor_shape(6, 7);
    Window w;
    win_define(&w, 10, 5, 30, 8, nullptr);
    EXPECT_EQ(w.cursor_start, 6);
    EXPECT_EQ(w.cursor_end, 7);

    // Differs from the shape recorded by win_define, so the next checks show that win_cursor_on
    // takes the record's 6 and 7, not the shape in use.
    scr_cursor_shape(1, 12);
    win_cursor_on(&w);
    EXPECT_EQ(h.cursor_start(), 6);
    EXPECT_EQ(h.cursor_end(), 7);
    EXPECT_EQ(h.cursor_col(), 11);
    EXPECT_EQ(h.cursor_row(), 6);

    // Row, then column, relative to the interior: column 11 + 3 = 14, row 6 + 2 = 8.
    // win_cursor_get below gives back the same relative pair.
    win_cursor_to(&w, 2, 3);
    EXPECT_EQ(h.cursor_col(), 14);
    EXPECT_EQ(h.cursor_row(), 8);
    int16_t rr = -1, rc = -1;
    uint8_t start = 0, end = 0;
    EXPECT_EQ(win_cursor_get(&w, &rr, &rc, &start, &end), 0);
    EXPECT_EQ(rr, 2);
    EXPECT_EQ(rc, 3);
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 7);

    // Off remembers the shape in use, on brings it back.
    scr_cursor_shape(3, 4);
    // The shape has to be read before the cursor is hidden; otherwise the record would keep the
    // hidden shape and win_cursor_on could not bring 3 and 4 back.
    win_cursor_off(&w);
    EXPECT_TRUE(h.cursor_hidden());
    EXPECT_EQ(w.cursor_start, 3);
    EXPECT_EQ(w.cursor_end, 4);
    win_cursor_on(&w);
    EXPECT_FALSE(h.cursor_hidden());
    EXPECT_EQ(h.cursor_start(), 3);
    EXPECT_EQ(h.cursor_end(), 4);
}
