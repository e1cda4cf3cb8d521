// Defining the menu: bar and box images, placement, command ids, entry state
// and release, checked on the structures right after definition.
#include <cstring>
#include <string>
#include <vector>

#include "menu/menu_internal.h"
#include "menu_fixture.h"
#include "pc/testing.h"
#include "frakt/support/txt.h"

using frakt_test::Harness;
using frakt_test::Options;
using namespace menu_test;

namespace {

// A cell is two bytes, the character and then its attribute, hence 2 * c. There is no bounds
// check, so first + count must stay within the row. The result is UTF-8, to be compared with plain
// literals.
std::string line_text(const uint8_t* line, int first, int count) {
    std::string s;
    for (int c = first; c < first + count; ++c) s += static_cast<char>(line[2 * c]);
    return cp437_to_utf8(s);
}

std::string image_row_text(const MenuPad* p, int row) {
    std::string s;
    for (int c = 0; c < p->width; ++c) s += static_cast<char>(image_char(p, c, row));
    return cp437_to_utf8(s);
}

// Returns a copy, header and cells together, so that a test can keep the state from before a
// change and compare it with the live image later.
std::vector<uint8_t> image_bytes(const MenuPad* p) {
    return {p->image, p->image + scr_rect_bytes(p->width, p->height)};
}

// menu_rename_item writes the new text into these arrays, so a test that renames has to put the
// originals back before it defines the menu again. The '#' stands before the hotkey letter and is
// not displayed.
void reset_texts() {
    e_laden = CP437_ARRAY("Datei #laden ");
    e_speichern = CP437_ARRAY("Datei #speichern ");
    e_dos = CP437_ARRAY("#DOS-Kommandoebene ");
    e_ende = CP437_ARRAY("Programm#ende ");
}

}  // namespace

namespace {
// Each case runs in a process of its own, as a scenario.
struct BarCase {
    PcAdapter adapter;
    uint8_t bar, hotkey;
};
// The scenario lambda captures nothing and reads its case from here, so this must be assigned
// before run_scenario.
BarCase bar_case;
}  // namespace

TEST(MenuDefine, BarRowImageInColourAndMonochrome) {
    // The colour row is the application's; the monochrome row stays as stored.
    for (const BarCase& c : {BarCase{PcAdapter::Color, 0x17, 0x1E}, BarCase{PcAdapter::Mono, 0x70, 0x01}}) {
        SCOPED_TRACE(c.adapter == PcAdapter::Mono ? "mono" : "colour");
        bar_case = c;
        frakt_test::run_scenario([] {
            const BarCase& c = bar_case;
            Options o;
            o.adapter = c.adapter;
            Harness h(o);
            define_program_menu();
            const uint8_t* line = bar_state()->line;
            EXPECT_EQ(line_text(line, 0, 22), "  Datei   Bearbeiten  ");
            for (int col = 0; col < SCR_COLS; ++col) {
                // The first title starts at column 2. It takes 6 columns with its blank and is
                // followed by 2 more, so the second starts at 2 + 6 + 2 = 10. These two columns
                // hold the D and the B.
                const bool hot = col == 2 || col == 10;
                EXPECT_EQ(line[2 * col + 1], hot ? c.hotkey : c.bar) << "column " << col;
            }
            // The row is followed by one zero byte, which must survive the filling of the last
            // column.
            EXPECT_EQ(line[SCR_ROW_BYTES], 0);
            EXPECT_EQ(bar_state()->flags & (MENU_SHADOW | MENU_F1_LAST | MENU_BAR_ACTIVE), MENU_SHADOW);
        });
    }
}

FRAKT_SCENARIO(MenuDefine, PullDownGeometryAndHotkeys) {
    Harness h;
    define_program_menu();
    struct Case {
        int position;
        uint16_t x, width, height, title_column, title_length, entry_count;
        KeyCode title_hotkey;
        std::vector<uint16_t> hotkeys;
    };
    // Title hotkeys are Alt codes, 288 for Alt+D and 304 for Alt+B, while entry hotkeys are plain
    // upper-case letters with 0 for a divider. The first width is the longest text, 18 with its
    // blank, plus 5. The height is the 5 entries plus 2 frame rows.
    const Case cases[] = {
        {0, 0, 23, 7, 2, 6, 5, 288, {'L', 'S', 0, 'D', 'E'}},
        {1, 8, 14, 6, 10, 11, 4, 304, {'E', 0, 'T', 'Z'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        const MenuPad* p = pad(c.position);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->x, c.x);
        EXPECT_EQ(p->width, c.width);
        EXPECT_EQ(p->height, c.height);
        EXPECT_EQ(p->title_column, c.title_column);
        EXPECT_EQ(p->title_length, c.title_length);
        EXPECT_EQ(p->entry_count, c.entry_count);
        EXPECT_EQ(p->title_hotkey, c.title_hotkey);
        // Runs over every slot and not just the used ones, so the slots behind the last entry must
        // be 0 as well.
        for (int i = 0; i < MENU_MAX_ENTRIES; ++i)
            EXPECT_EQ(p->entry_hotkeys[i], i < int(c.hotkeys.size()) ? c.hotkeys[i] : 0) << "entry " << i;
        // The image carries its own rectangle in front of the cells, and it must agree with the
        // fields of the pad. Row 1 is the one directly below the bar.
        EXPECT_EQ(p->image[SCR_RECT_COL], c.x);
        EXPECT_EQ(p->image[SCR_RECT_ROW], 1);
        EXPECT_EQ(p->image[SCR_RECT_WIDTH], c.width);
        EXPECT_EQ(p->image[SCR_RECT_HEIGHT], c.height);
        for (int b = 0; b < 3; ++b) {
            EXPECT_EQ(p->marks[b], 0);
            // One bit for each entry, set when it is enabled. The bits of unused positions are set
            // too, so 0xFF is right even with 5 entries.
            EXPECT_EQ(p->enabled[b], 0xFF);
        }
    }
    EXPECT_EQ(pad(0)->prev, nullptr);
    EXPECT_EQ(pad(1)->prev, pad(0));
    EXPECT_EQ(pad(1)->next, nullptr);
}

FRAKT_SCENARIO(MenuDefine, BoxImageOfTheFilePullDown) {
    Harness h;
    define_program_menu();
    const MenuPad* p = pad(0);
    const char* rows[] = {
        "┌─────────────────────┐",
        "│  Datei laden        │",
        "│  Datei speichern    │",
        "├─────────────────────┤",
        "│  DOS-Kommandoebene  │",
        "│  Programmende       │",
        "└─────────────────────┘",
    };
    for (int r = 0; r < 7; ++r) EXPECT_EQ(image_row_text(p, r), rows[r]) << "row " << r;
    // The hotkey letters in the hotkey colour, everything else in the box colour.
    const int hot_col[] = {-1, 9, 9, -1, 3, 11, -1};
    // No column equals -1, so the frame rows and the divider must be in the box colour throughout.
    // In the other rows text starts at column 3: the l of \"laden\" comes 6 characters later, at
    // 9.
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < p->width; ++c)
            EXPECT_EQ(image_attr(p, c, r), c == hot_col[r] ? 0x1E : 0x17) << c << "," << r;
}

FRAKT_SCENARIO(MenuDefine, BoxNearTheRightEdgeMovesLeft) {
    Harness h;
    struct Case {
        int first_title_length;  // visible, with its blank
        int entry_length;        // visible
        uint16_t x;
    };
    // The second title starts at c = 2 + first + 2; the box is entry + 5 wide.
    const Case cases[] = {
        {60, 9, 62},   // c 64, c + width 78: two columns left of the title
        {61, 9, 65},   // c 65, c + width 79: right frame in column 78, x = c
        {66, 9, 65},   // c 70: same, the box no longer starts left of the title
        {60, 74, 0},   // the widest box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first_title_length);
        // The '#' takes no column but the closing blank does, so a visible length of 60 is 59
        // letters and the blank.
        std::string first = "#" + std::string(c.first_title_length - 1, 'A') + " ";
        std::string second = "#Zz ";
        std::string entry = "#" + std::string(c.entry_length, 'e');
        std::string one = "#Eins ";
        MenuItem titles[] = {{first.data(), "1"}, {second.data(), "2"}, {nullptr, nullptr}};
        MenuItem pad1[] = {{one.data(), "x"}, {nullptr, nullptr}};
        MenuItem pad2[] = {{entry.data(), "y"}, {nullptr, nullptr}};
        menu_define_bar(titles);
        menu_define_pad(pad1);
        menu_define_pad(pad2);
        const MenuPad* p = pad(1);
        EXPECT_EQ(p->title_column, 2 + c.first_title_length + 2);
        EXPECT_EQ(p->width, c.entry_length + 5);
        // An entry of 9 gives a width of 14. With the title at 64 the sum is 78 and the box starts
        // at 64 - 2 = 62. From a sum of 79 on it is set against the right edge instead, at 79 - 14
        // = 65, and a width of 79 leaves column 0.
        EXPECT_EQ(p->x, c.x);
        EXPECT_EQ(p->image[SCR_RECT_COL], c.x);
        EXPECT_LE(p->x + p->width, 79);
        // The tables point into strings that end with this pass of the loop, so the menu is
        // released while they still exist.
        menu_release();
    }
}

FRAKT_SCENARIO(MenuDefine, TablesBeyondTheLimitsAreCutNotOverrun) {
    Harness h;
    // Titles running past column 79, a pull-down with more entries than a box
    // holds, a text wider than the screen, and a pull-down without a title.
    std::string t1 = "#" + std::string(70, 'T') + " ";
    std::string t2 = "#Weit hinaus ";
    std::string wide = "#" + std::string(100, 'w');
    std::string item = "#Punkt ";
    MenuItem titles[] = {{t1.data(), "1"}, {t2.data(), "2"}, {nullptr, nullptr}};
    // All 30 entries share one text, which is enough because just their number matters. The pair
    // of null pointers added next ends the table.
    std::vector<MenuItem> many(30, MenuItem{item.data(), "p"});
    many.push_back({nullptr, nullptr});
    MenuItem wide_pad[] = {{wide.data(), "w"}, {nullptr, nullptr}};
    menu_define_bar(titles);
    EXPECT_EQ(bar_state()->line[SCR_ROW_BYTES], 0);
    // The 70 letters fill columns 2 to 71 and the blank is in 72. The second title starts at 2 +
    // 71 + 2 = 75, so \"Weit\" and one blank reach column 79 and the rest is cut.
    EXPECT_EQ(line_text(bar_state()->line, 71, 9), "T   Weit ");
    menu_define_pad(many.data());
    menu_define_pad(wide_pad);
    menu_define_pad(wide_pad);  // no third title
    EXPECT_EQ(pad(0)->entry_count, MENU_MAX_ENTRIES);
    EXPECT_EQ(pad(0)->height, MENU_MAX_ENTRIES + 2);
    // The widest box is 79 columns, which leaves 79 - 5 = 74 for the text. It runs from column 3
    // to 76, followed by a blank in 77 and the frame in 78.
    EXPECT_EQ(pad(1)->width, 79);
    EXPECT_EQ(pad(1)->x, 0);
    EXPECT_EQ(image_char(pad(1), 76, 1), 'w');
    EXPECT_EQ(image_char(pad(1), 77, 1), ' ');
    EXPECT_EQ(image_char(pad(1), 78, 1), 0xB3);  // │
    EXPECT_EQ(pad(2), nullptr);
    menu_release();
}

FRAKT_SCENARIO(MenuDefine, FindItemSkipsSeparators) {
    Harness h;
    define_program_menu();
    struct Case {
        uint16_t id;
        int pad_pos, entry_pos;
    };
    // The ids leave dividers out but the positions count them. 103 is the third entry of its
    // pull-down and has position 3, because the divider occupies position 2.
    const Case cases[] = {
        {101, 0, 0}, {102, 0, 1}, {103, 0, 3}, {104, 0, 4}, {201, 1, 0}, {202, 1, 2}, {203, 1, 3},
    };
    for (const Case& c : cases) {
        uint8_t p = 99, n = 99;
        MenuPad* found = menu_find_item(c.id, &p, &n);
        EXPECT_EQ(found, pad(c.pad_pos)) << c.id;
        EXPECT_EQ(p, c.pad_pos) << c.id;
        EXPECT_EQ(n, c.entry_pos) << c.id;
    }
    // Ids of absent entries name nothing and change nothing.
    uint8_t p, n;
    EXPECT_EQ(menu_find_item(301, &p, &n), nullptr);
    EXPECT_EQ(menu_find_item(0, &p, &n), nullptr);
    const std::vector<uint8_t> before = image_bytes(pad(0));
    // 105 and 199 lie behind the last entry of the first pull-down, 100 has no entry number and
    // 301 names a third pull-down that does not exist. Each must be ignored, not applied to a
    // neighbour.
    for (uint16_t id : {105, 199, 100, 301}) {
        menu_mark_item(id);
        menu_disable_item(id);
        EXPECT_EQ(menu_is_marked(id), 0) << id;
        EXPECT_EQ(menu_is_enabled(id), 0) << id;
        EXPECT_EQ(menu_rename_item(id, "x"), 0) << id;
    }
    EXPECT_EQ(image_bytes(pad(0)), before);
    EXPECT_EQ(pad(0)->enabled[0], 0xFF);
}

FRAKT_SCENARIO(MenuDefine, DisableAndEnableRecolourTheRow) {
    Harness h;
    define_program_menu();
    const MenuPad* p = pad(0);
    const std::vector<uint8_t> before = image_bytes(p);
    menu_disable_item(103);
    EXPECT_EQ(menu_is_enabled(103), 0);
    EXPECT_EQ(menu_is_enabled(104), 1);
    // The bit number is the position with dividers counted, so 103 clears bit 3 and leaves 0xF7.
    EXPECT_EQ(p->enabled[0], 0xFF & ~(1 << 3));
    // Position 3 is image row 4, since row 0 is the upper frame. The hotkey letter loses its own
    // colour along with the rest of the row, while the frame columns 0 and 22 keep theirs.
    for (int c = 1; c <= 21; ++c) EXPECT_EQ(image_attr(p, c, 4), 0x13) << c;
    EXPECT_EQ(image_attr(p, 0, 4), 0x17);
    EXPECT_EQ(image_attr(p, 22, 4), 0x17);
    menu_enable_item(103);
    EXPECT_EQ(menu_is_enabled(103), 1);
    // Comparing the whole image also proves that the hotkey letter got its colour back, not just
    // the plain part of the row.
    EXPECT_EQ(image_bytes(p), before);
}

FRAKT_SCENARIO(MenuDefine, CheckMarks) {
    Harness h;
    define_program_menu();
    const MenuPad* p = pad(1);
    struct Step {
        void (*op)(uint16_t);
        int marked;
        uint8_t mark_char;
    };
    // The order matters, as each step starts from the state the one before it left. Marking twice
    // in a row must keep the mark, which tells menu_mark_item from the toggle.
    const Step steps[] = {
        {menu_toggle_mark, 1, MENU_CHECK_MARK},
        {menu_toggle_mark, 0, ' '},
        {menu_mark_item, 1, MENU_CHECK_MARK},
        {menu_mark_item, 1, MENU_CHECK_MARK},
        {menu_unmark_item, 0, ' '},
    };
    for (const Step& s : steps) {
        s.op(203);
        EXPECT_EQ(menu_is_marked(203), s.marked);
        EXPECT_EQ(image_char(p, 1, 4), s.mark_char);
        // The neighbouring entry, one image row higher, must stay unmarked, so a wrong bit or row
        // is noticed.
        EXPECT_EQ(menu_is_marked(202), 0);
        EXPECT_EQ(image_char(p, 1, 3), ' ');
    }
}

FRAKT_SCENARIO(MenuDefine, Rename) {
    Harness h;
    struct Case {
        const char* name;
        const char* text;     // UTF-8
        bool disable_first;
        int16_t result;
        const char* row;      // image row 1 afterwards
        int hot_col;          // column in MC_PAD_HOTKEY, -1 none
        uint16_t hotkey;      // entry_hotkeys[0] afterwards
    };
    const Case cases[] = {
        {"same length", "Datei #LADEN ", false, 1, "│  Datei LADEN        │", 9, 'L'},
        {"shorter", "#Neu", false, 1, "│  Neu                │", 3, 'N'},
        {"hotkey moves", "#Datei laden ", false, 1, "│  Datei laden        │", 3, 'D'},
        {"umlaut hotkey", "Datei #öffnen", false, 1, "│  Datei öffnen       │", 9, TXT_OE_UPPER},
        {"without hotkey", "Datei laden", false, 1, "│  Datei laden        │", -1, 0},
        {"visibly longer", "Datei #laden 1", false, 0, "│  Datei laden        │", 9, 'L'},
        {"divider", "---", false, 0, "│  Datei laden        │", 9, 'L'},
        {"disabled", "#Neu", true, 1, "│  Neu                │", -1, 'N'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_texts();
        define_program_menu();
        if (c.disable_first) menu_disable_item(101);
        const std::string cp = utf8_to_cp437(c.text);
        // A real copy of the old text is needed, because the rename overwrites the array in place.
        // A refused rename must leave it as it was.
        const std::string old = e_laden.data();
        EXPECT_EQ(menu_rename_item(101, cp.c_str()), c.result);
        EXPECT_EQ(std::string(e_laden.data()), c.result ? cp : old);
        const MenuPad* p = pad(0);
        EXPECT_EQ(image_row_text(p, 1), c.row);
        const uint8_t plain = c.disable_first ? 0x13 : 0x17;
        // In a disabled entry the new hotkey letter gets the disabled colour like the rest of the
        // row, although entry_hotkeys already holds 'N' for when it is enabled again.
        for (int col = 1; col <= 21; ++col)
            EXPECT_EQ(image_attr(p, col, 1), col == c.hot_col ? 0x1E : plain) << col;
        EXPECT_EQ(p->entry_hotkeys[0], c.hotkey);
        // The box is never laid out anew for a rename. That is why a text with 13 visible
        // characters is refused where the old one had 12, and a shorter one is filled up with
        // blanks.
        EXPECT_EQ(p->width, 23);
    }
}

FRAKT_SCENARIO(MenuDefine, RenameNeverNeedsMoreBytesThanTheOldText) {
    Harness h;
    reset_texts();
    define_program_menu();
    // Without its '#' the storage holds one byte less than the text needs
    // with the marker back, although the visible length is the same.
    const std::string plain = "Datei laden ";
    ASSERT_EQ(menu_rename_item(101, plain.c_str()), 1);
    EXPECT_EQ(menu_rename_item(101, "Datei #laden "), 0);
    EXPECT_EQ(std::string(e_laden.data()), plain);
    // The limit is the length of the current text, 12 bytes, and not the 13 the array held at
    // first. \"Datei #laden \" needs 13 and is refused, while this text has exactly 12 with its
    // '#' and fits.
    EXPECT_EQ(menu_rename_item(101, "Datei #lade "), 1);
    EXPECT_EQ(std::string(e_laden.data()), "Datei #lade ");
    EXPECT_EQ(pad(0)->entry_hotkeys[0], 'L');
}

FRAKT_SCENARIO(MenuDefine, ReleaseFreesEverything) {
    Harness h;
    scr_init();
    mou_init();
    // Counted after the screen and mouse are initialised, so that blocks allocated there do not
    // enter the balance.
    const std::size_t blocks = pc_heap_stats().blocks_in_use;
    define_program_menu();
    EXPECT_EQ(pc_heap_stats().blocks_in_use, blocks + 5);  // bar row, two pads, two images
    define_program_menu();  // a second definition replaces the first
    EXPECT_EQ(pc_heap_stats().blocks_in_use, blocks + 5);
    menu_release();
    EXPECT_EQ(pc_heap_stats().blocks_in_use, blocks);
    menu_release();  // nothing left to free twice
    EXPECT_EQ(pc_heap_stats().blocks_in_use, blocks);
}

FRAKT_SCENARIO(MenuDefine, OptionSettersUseTheLowestBit) {
    Harness h;
    define_program_menu();
    struct Case {
        void (*set)(int);
        int arg;
        uint16_t flag;
        bool on;
    };
    // Only bit 0 of the argument counts: 3 switches on, while 2 and 4 switch off. The shadow is on
    // after the definition, so the first case really changes something, and the last one has to
    // clear the flag set by the case before it.
    const Case cases[] = {
        {menu_set_shadow, 0, MENU_SHADOW, false}, {menu_set_shadow, 3, MENU_SHADOW, true},
        {menu_set_shadow, 2, MENU_SHADOW, false}, {menu_set_f1_last, 1, MENU_F1_LAST, true},
        {menu_set_f1_last, 4, MENU_F1_LAST, false},
    };
    for (const Case& c : cases) {
        c.set(c.arg);
        EXPECT_EQ((bar_state()->flags & c.flag) != 0, c.on) << c.arg;
    }
}

namespace {
// Carries the loop counter into the scenario lambda, which captures nothing.
unsigned long failing_allocation;
}  // namespace

TEST(MenuDefine, OutOfMemoryWhileDefiningEndsThroughTheFatalBox) {
    // Each of the definition's allocations: bar row, first pad, its image, ...
    for (unsigned long nth = 1; nth <= 5; ++nth) {
        SCOPED_TRACE(nth);
        failing_allocation = nth;
        frakt_test::run_scenario([] {
            Harness h;
            h.start([] {
                for (int k = 0; k < MC_COUNT; ++k) menu_colors[0][k] = APP_COLORS[k];
                mou_init();
                scr_init();
                // Set after both initialisations, so that the count begins with the bar row and
                // not with a block allocated by them.
                pc_heap_fail_nth(failing_allocation);
                menu_define_bar(bar_table);
                menu_define_pad(datei_table);
                menu_define_pad(bearbeiten_table);
                // Reached only if all three calls returned, which must not happen: the failed
                // allocation has to end the program from inside the definition.
                ADD_FAILURE() << "the definition went on without memory";
            });
            // The program must still be waiting at this point, with the message on the screen. The
            // Esc sent below closes the box and ends the program with status 0.
            ASSERT_FALSE(h.done());
            EXPECT_NE(h.screen_text().find("Es ist kein freier Speicherplatz mehr vorhanden!"), std::string::npos);
            h.key("Esc");
            EXPECT_TRUE(h.exited());
            EXPECT_EQ(h.exit_status(), 0);
        });
    }
}
