// Running the menu with keys and the mouse, the way a person uses it, on the
// program's bar and pull-downs.
#include <functional>
#include <string>
#include <vector>

#include "menu_fixture.h"
#include "pc/pc.h"
#include "pc/testing.h"

using frakt_test::Harness;
using frakt_test::Options;
using namespace menu_test;

namespace {

// Both highlight colours have background 5 and differ in the foreground, F for an entry that can
// be chosen and 7 for a disabled one. highlighted_row accepts either.
constexpr uint8_t SELECTED = 0x5F;
constexpr uint8_t SELECTED_DISABLED = 0x57;
constexpr uint8_t STATUS = 0x30;

const char* const DATEI_HELP = "Funktionen zur Dateibearbeitung";
const char* const BEARBEITEN_HELP = "Funktionen zum Erstellen von Mandelbrot-Grafiken";
const char* const LADEN_HELP = "Lädt eine Grafikdatei von Platte";

// The program thread defines the menu as the application does, runs the
// optional preparation and then one menu_select.
struct Menu {
    Harness& h;
    // Stays -1 until menu_select returns, so it has a meaning only once the call has ended: 27 for
    // Esc, otherwise the id of the chosen entry.
    int16_t id = -1;
    explicit Menu(Harness& harness, std::function<void()> prepare = {}) : h(harness) {
        // The lambda holds this, so a Menu must stay in place until its run has ended; prepare is
        // held by copy. It runs after the menu is defined, which lets it disable an entry by id,
        // and before menu_select, so what it draws is what the call finds.
        h.start([this, prepare] {
            define_program_menu();
            if (prepare) prepare();
            id = menu_select();
        });
    }
};

// Which title is highlighted on the bar: 0, 1, or -1 for none.
int selected_title(const Harness& h) {
    // Column 2 would not do for "Datei": the hotkey there is 0x5E when highlighted. The monochrome
    // highlight is 0x07, so this answer holds for colour displays only.
    if (h.attr(3, 0) == SELECTED) return 0;
    if (h.attr(11, 0) == SELECTED) return 1;
    return -1;
}

// Which pull-down is open, by its top-left corner: 0, 1, or -1.
int open_pad(const Harness& h) {
    // The two boxes start in columns 0 and 8. With the first one open, column 8 of row 1 lies
    // inside its top frame line, so a corner there can only belong to the second.
    if (h.text(0, 1, 1) == "┌") return 0;
    if (h.text(8, 1, 1) == "┌") return 1;
    return -1;
}

// The highlighted entry row of the open pull-down (its first interior
// column), or -1.
int highlighted_row(const Harness& h) {
    const int p = open_pad(h);
    if (p < 0) return -1;
    const int col = p == 0 ? 1 : 9;
    for (int r = 2; r <= 6; ++r)
        if (h.attr(col, r) == SELECTED || h.attr(col, r) == SELECTED_DISABLED) return r;
    return -1;
}

// Drops the blanks that fill the row and the two columns in front of the text, without checking
// those two. It gives "" for an empty row of whatever colour; status_blank is the stricter check.
std::string status_text(const Harness& h) {
    std::string s = h.row_text(24);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s.size() >= 2 ? s.substr(2) : "";
}

bool status_blank(const Harness& h) {
    for (int c = 0; c < 80; ++c)
        if (h.ch(c, 24) != ' ' || h.attr(c, 24) != STATUS) return false;
    return true;
}

// The screen as the desktop and the idle bar show it.
std::vector<uint8_t> idle_screen() {
    // 80 by 25 cells of a character and an attribute byte. The top row is copied from the menu's
    // own stored bar line, so a comparison proves that this line is on the screen, not that its
    // look is right. Row 24 is in the desktop colour here, which does not hold while the status
    // colour is on.
    std::vector<uint8_t> cells(4000);
    for (int i = 0; i < 2000; ++i) {
        cells[2 * i] = ' ';
        cells[2 * i + 1] = DESKTOP;
    }
    const uint8_t* line = bar_state()->line;
    for (int i = 0; i < 160; ++i) cells[i] = line[i];
    return cells;
}

}  // namespace

FRAKT_SCENARIO(MenuSelect, ToggleKeysStepThroughBarAndPullDown) {
    // F10 and the Alt key pressed and released alone do the same.
    for (const char* toggle : {"F10", "Alt"}) {
        SCOPED_TRACE(toggle);
        Harness h;
        Menu m(h);
        struct Step {
            const char* key;
            int title, pad, row;
            const char* status;  // null: blank in the status colour
        };
        // The toggle steps back one level at a time: from the open pull-down to the bar, then from
        // the bar to rest. At rest menu_select is still running.
        const Step steps[] = {
            {toggle, 0, -1, -1, DATEI_HELP},
            {"Down", 0, 0, 2, LADEN_HELP},
            {toggle, 0, -1, -1, DATEI_HELP},
            {toggle, -1, -1, -1, nullptr},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.key);
            h.key(s.key);
            EXPECT_FALSE(h.done());
            EXPECT_EQ(selected_title(h), s.title);
            EXPECT_EQ(open_pad(h), s.pad);
            EXPECT_EQ(highlighted_row(h), s.row);
            if (s.status) {
                EXPECT_EQ(status_text(h), s.status);
                EXPECT_EQ(h.attr(2, 24), STATUS);
                EXPECT_EQ(h.attr(79, 24), STATUS);
            } else {
                EXPECT_TRUE(status_blank(h));
            }
        }
        // The call still waits, so the status line keeps its own colour and row 24 of
        // idle_screen() has to be changed. The attribute of column 0 there is byte 2 * 1920 + 1 =
        // 3841.
        EXPECT_EQ(h.cells(), [&] {
            auto c = idle_screen();
            for (int col = 0; col < 80; ++col) c[2 * (24 * 80 + col) + 1] = STATUS;
            return c;
        }());
        h.key("Esc");
        EXPECT_EQ(m.id, 27);
        menu_release();
    }
}

FRAKT_SCENARIO(MenuSelect, TitleHighlightKeepsTheHotkeyColourOnColourDisplays) {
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

FRAKT_SCENARIO(MenuSelect, AltDOpensTheFilePullDownFromEveryState) {
    Harness h;
    std::vector<uint8_t> expected;
    // The first setup, with nothing open, supplies the reference screen; the other six must reach
    // it cell for cell. "Alt+B" thus proves that the other box is gone, and "Alt+D Down Down" that
    // opening the same pull-down again puts the highlight back on row 2.
    const char* setups[] = {"", "F10", "F10 Down", "F10 Right", "Alt+B", "Alt+B Down", "Alt+D Down Down"};
    for (const char* setup : setups) {
        SCOPED_TRACE(setup);
        Menu m(h);
        h.keys(setup);
        h.key("Alt+D");  // Alt down, D, Alt up: the release does not toggle
        EXPECT_FALSE(h.done());
        EXPECT_EQ(open_pad(h), 0);
        EXPECT_EQ(selected_title(h), 0);
        EXPECT_EQ(highlighted_row(h), 2);
        EXPECT_EQ(status_text(h), LADEN_HELP);
        if (expected.empty()) expected = h.cells();
        EXPECT_EQ(h.cells(), expected);
        h.key("Esc");
        EXPECT_EQ(m.id, 27);
    }
}

FRAKT_SCENARIO(MenuSelect, PlainTitleLetterOnlyWhileTheBarIsActive) {
    Harness h;
    struct Case {
        const char* setup;
        const char* key;
        int pad;     // open afterwards, -1 none
        int16_t id;  // -1: still running
    };
    // A letter goes to the titles only while the bar is active with nothing open; an open
    // pull-down takes it for its own entries.
    const Case cases[] = {
        {"", "d", -1, -1},
        {"F10", "d", 0, -1},
        {"F10 Right", "D", 0, -1},
        {"F10 Right", "b", 1, -1},
        {"Alt+B", "d", 1, -1},   // no entry of "Bearbeiten" answers to D
        {"Alt+D", "d", -1, 103},  // with "Datei" open, D is its entry's hotkey
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setup) + " / " + c.key);
        Menu m(h);
        h.keys(c.setup);
        const auto before = h.cells();
        h.key(c.key);
        if (c.id >= 0) {
            EXPECT_TRUE(h.done());
            EXPECT_EQ(m.id, c.id);
            continue;
        }
        EXPECT_FALSE(h.done());
        EXPECT_EQ(open_pad(h), c.pad);
        if (c.pad < 0) { EXPECT_EQ(h.cells(), before); }
        if (c.pad >= 0) { EXPECT_EQ(highlighted_row(h), 2); }
        h.key("Esc");
    }
}

FRAKT_SCENARIO(MenuSelect, EntryHotkeysChooseInEitherCase) {
    Harness h;
    struct Case {
        const char* title;
        const char* key;
        int16_t id;  // -1: ignored
    };
    // An id is 100 times the title's number from 1 plus the entry's number, with dividers not
    // counted: "Datei" has its entries in rows 2, 3, 5 and 6, which are 101 to 104. B and L are
    // ignored where they belong only to the other title or pull-down.
    const Case cases[] = {
        {"Alt+D", "l", 101}, {"Alt+D", "L", 101}, {"Alt+D", "s", 102}, {"Alt+D", "S", 102},
        {"Alt+D", "d", 103}, {"Alt+D", "D", 103}, {"Alt+D", "e", 104}, {"Alt+D", "E", 104},
        {"Alt+D", "b", -1},  {"Alt+D", "x", -1},  {"Alt+B", "e", 201}, {"Alt+B", "T", 202},
        {"Alt+B", "z", 203}, {"Alt+B", "l", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " " + c.key);
        Menu m(h);
        h.key(c.title);
        const auto before = h.cells();
        h.key(c.key);
        if (c.id < 0) {
            EXPECT_FALSE(h.done());
            EXPECT_EQ(h.cells(), before);
            h.key("Esc");
            EXPECT_EQ(m.id, 27);
        } else {
            ASSERT_TRUE(h.done());
            EXPECT_EQ(m.id, c.id);
            EXPECT_EQ(h.cells(), idle_screen());
        }
    }
}

FRAKT_SCENARIO(MenuSelect, UpDownHomeEndMoveTheHighlight) {
    Harness h;
    struct Case {
        const char* keys;
        int row;
        const char* status;
    };
    // The highlight starts on row 2 and stops on rows 2, 3, 5 and 6, so four Downs go 3, 5, 6, 2
    // and three Ups go 6, 5, 3.
    const Case cases[] = {
        {"", 2, LADEN_HELP},
        {"Down", 3, "Speichert eine Grafikdatei auf Platte"},
        {"Down Down", 5, "Kehrt vorübergehend zum DOS zurück"},  // over the divider
        {"Down Down Down", 6, "Programm beenden"},
        {"Down Down Down Down", 2, LADEN_HELP},  // wraps to the top
        {"Up", 6, "Programm beenden"},           // wraps to the bottom
        {"Up Up", 5, nullptr},
        {"Up Up Up", 3, nullptr},  // over the divider upwards
        {"End", 6, nullptr},
        {"Down End Home", 2, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Menu m(h);
        h.keys("F10 Down");
        h.keys(c.keys);
        EXPECT_EQ(highlighted_row(h), c.row);
        if (c.status) { EXPECT_EQ(status_text(h), c.status); }
        // Only the highlighted row is in the highlight colour; the others
        // are back to their own colours.
        for (int r = 2; r <= 6; ++r) {
            if (r == c.row) {
                for (int col = 1; col <= 21; ++col) EXPECT_EQ(h.attr(col, r), SELECTED) << col << "," << r;
            } else {
                EXPECT_EQ(h.attr(1, r), 0x17) << r;
            }
        }
        // Both sides are truth values: the hotkey in column 9 shows 0x1E exactly when row 2 is not
        // highlighted. Unlike on the bar, an entry's highlight covers the hotkey's colour.
        EXPECT_EQ(h.attr(9, 2) == 0x1E, c.row != 2);  // the hotkey of "Datei laden"
        h.key("Esc");
    }
}

FRAKT_SCENARIO(MenuSelect, RightAndLeftMoveBetweenTitles) {
    Harness h;
    struct Case {
        const char* keys;
        int title, pad, row;
    };
    // With two titles, Right and Left both lead to the other one, wrapping at the ends. Whether a
    // pull-down is open carries over: a move on the bar opens nothing, a move from an open box
    // opens the next one.
    const Case cases[] = {
        {"Right", -1, -1, -1},  // the bar is not active
        {"F10 Right", 1, -1, -1},
        {"F10 Left", 1, -1, -1},
        {"F10 Right Right", 0, -1, -1},
        {"F10 Down Down Right", 1, 1, 2},  // reopened, first entry highlighted
        {"F10 Down Down Right Down Left", 0, 0, 2},
        {"Alt+B Right", 0, 0, 2},
        {"Alt+D Left", 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Menu m(h);
        h.keys(c.keys);
        EXPECT_EQ(selected_title(h), c.title);
        EXPECT_EQ(open_pad(h), c.pad);
        EXPECT_EQ(highlighted_row(h), c.row);
        if (c.pad < 0 && c.title == 1) { EXPECT_EQ(status_text(h), BEARBEITEN_HELP); }
        // The second box starts in column 8, so columns 0..7 of row 2, which lay inside the first
        // box before the move, must be desktop.
        if (c.pad == 1) {
            // Nothing of the other pull-down is left: its right part beyond
            // this box and its shadow is desktop again.
            EXPECT_EQ(h.text(0, 2, 8), "        ");
            EXPECT_EQ(h.attr(0, 2), DESKTOP);
        }
        h.key("Esc");
    }
}

FRAKT_SCENARIO(MenuSelect, EscEndsFromEveryStateAndRestoresTheScreen) {
    Harness h;
    const char* setups[] = {"", "F10", "F10 Down", "Alt+B", "Alt+B End", "F10 Right Down"};
    for (const char* setup : setups) {
        SCOPED_TRACE(setup);
        Menu m(h);
        h.keys(setup);
        h.key("Esc");
        ASSERT_TRUE(h.done());
        EXPECT_EQ(m.id, 27);
        EXPECT_EQ(h.cells(), idle_screen());
        MenuBar* bar = bar_state();
        // The screen could look right while the bar's state still said active or open, so both
        // flags are checked as well.
        EXPECT_EQ(bar->flags & (MENU_BAR_ACTIVE | MENU_PAD_OPEN), 0);
        EXPECT_TRUE(h.mouse_cursor_shown());
    }
}

FRAKT_SCENARIO(MenuSelect, StatusLineAndMouseCursorAreRestoredAfterTheCall) {
    Harness h;
    const char* const PRIOR = "Zuletzt gezeichnet";
    struct Case {
        const char* keys;
        int16_t id;
        bool cursor_shown;
    };
    const Case cases[] = {
        {"Alt+D l", 101, true},
        {"F10 Down Down Enter", 102, true},
        {"F10 Esc", 27, true},
        {"Alt+B z", 203, false},  // hidden by the caller: stays hidden
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        const bool shown = c.cursor_shown;
        // Drawn before menu_select begins, so this is what the call finds and has to put back. The
        // captures by reference hold because the run ends within the same pass of the loop.
        Menu m(h, [&] {
            scr_put_text(0, 24, PRIOR, 0x4E);
            if (!shown) mou_hide();
        });
        EXPECT_EQ(h.mouse_cursor_shown(), c.cursor_shown);  // while waiting
        h.keys(c.keys);
        ASSERT_TRUE(h.done());
        EXPECT_EQ(m.id, c.id);
        EXPECT_EQ(h.text(0, 24, 18), PRIOR);
        EXPECT_EQ(h.attr(0, 24), 0x4E);
        EXPECT_EQ(h.attr(40, 24), DESKTOP);
        EXPECT_EQ(h.mouse_cursor_shown(), c.cursor_shown);
    }
}

FRAKT_SCENARIO(MenuSelect, DisabledEntryIsHighlightedButNotChosen) {
    Harness h;
    // "#Testen " (202) is disabled; it sits on row 4 of "Bearbeiten".
    struct Case {
        const char* keys;
        int pad, row;
    };
    // The entries of "Bearbeiten" are in rows 2, 4 and 5, so one Down lands on the disabled one:
    // the highlight stops on it, while it jumps over row 3.
    const Case cases[] = {
        {"Alt+B", 1, 2},
        {"Alt+B Down", 1, 4},
        {"Alt+B Down Enter", 1, 4},  // Enter keeps the pull-down open
        {"Alt+B t", -1, -1},         // its hotkey closes the menu, the call goes on
        {"Alt+B T Alt+B", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Menu m(h, [] { menu_disable_item(202); });
        h.keys(c.keys);
        EXPECT_FALSE(h.done());
        EXPECT_EQ(open_pad(h), c.pad);
        EXPECT_EQ(highlighted_row(h), c.row);
        if (c.pad < 0) {
            EXPECT_EQ(selected_title(h), -1);
            EXPECT_EQ(h.cells(), [] {
                auto cells = idle_screen();
                for (int col = 0; col < 80; ++col) cells[2 * (24 * 80 + col) + 1] = STATUS;
                return cells;
            }());
        }
        // Columns 9..20 are the inside of the second box. The disabled entry has an attribute of
        // its own in both states, 0x57 highlighted and 0x13 otherwise, and its help text still
        // shows.
        if (c.row == 4) {
            for (int col = 9; col <= 20; ++col) EXPECT_EQ(h.attr(col, 4), SELECTED_DISABLED) << col;
            EXPECT_EQ(status_text(h), "Erstellt eine Testgrafik mit Blockgrafikzeichen");
        } else if (c.pad == 1) {
            for (int col = 9; col <= 20; ++col) EXPECT_EQ(h.attr(col, 4), 0x13) << col;
        }
        // Another entry can still be chosen in the same call.
        h.keys("Alt+B z");
        ASSERT_TRUE(h.done());
        EXPECT_EQ(m.id, 203);
    }
    // The mouse cannot choose it either.
    Menu m(h, [] { menu_disable_item(202); });
    // Releasing on the disabled entry neither ends the call nor closes the box: row 4 stays
    // highlighted, and a click on row 5 then chooses 203.
    h.mouse_press(12, 0).mouse_move(10, 4).mouse_release(10, 4);
    EXPECT_FALSE(h.done());
    EXPECT_EQ(highlighted_row(h), 4);
    h.click(10, 5);
    ASSERT_TRUE(h.done());
    EXPECT_EQ(m.id, 203);
}

FRAKT_SCENARIO(MenuSelect, MouseChoice) {
    Harness h;
    struct Act {
        char kind;  // p press, m move, r release, k key
        int col, row;
        const char* key;
    };
    struct Case {
        const char* name;
        std::vector<Act> acts;
        int16_t id;  // -1: still running
        int pad, row;
        const char* status;  // checked when not null; "" blank
    };
    const Act press_datei{'p', 3, 0, nullptr}, release_datei{'r', 3, 0, nullptr};
    // A press on a title opens its pull-down with no highlight and a blank status line. While the
    // button is down the highlight follows the mouse and is off over the divider or outside.
    // Releasing on an entry chooses it; elsewhere the release brings back the last highlighted
    // row, or row 2 if there was none. So a drag over rows 3 and 4 shows -1, and its release there
    // shows 3.
    const Case cases[] = {
        {"press on a title", {press_datei}, -1, 0, -1, ""},
        {"release on the bar", {press_datei, release_datei}, -1, 0, 2, LADEN_HELP},
        {"drag into the box", {press_datei, {'m', 5, 3, nullptr}}, -1, 0, 3,
         "Speichert eine Grafikdatei auf Platte"},
        {"drag over the divider", {press_datei, {'m', 5, 3, nullptr}, {'m', 5, 4, nullptr}}, -1, 0, -1, ""},
        {"release over the divider",
         {press_datei, {'m', 5, 3, nullptr}, {'m', 5, 4, nullptr}, {'r', 5, 4, nullptr}}, -1, 0, 3, nullptr},
        {"release on an entry", {press_datei, {'m', 5, 3, nullptr}, {'m', 5, 5, nullptr}, {'r', 5, 5, nullptr}},
         103, -1, -1, nullptr},
        {"release outside", {press_datei, {'m', 5, 3, nullptr}, {'m', 50, 15, nullptr}, {'r', 50, 15, nullptr}},
         -1, 0, 3, nullptr},
        {"drag to the other title", {press_datei, {'m', 12, 0, nullptr}}, -1, 1, -1, ""},
        {"drag to the other title and choose",
         {press_datei, {'m', 12, 0, nullptr}, {'m', 10, 5, nullptr}, {'r', 10, 5, nullptr}}, 203, -1, -1, nullptr},
        {"open title clicked again", {press_datei, release_datei, press_datei}, -1, 0, -1, ""},
        {"drag along the open title", {press_datei, release_datei, press_datei, {'m', 6, 0, nullptr}}, -1, 0, -1,
         ""},
        {"drag back onto the open title",
         {press_datei, {'m', 5, 3, nullptr}, {'m', 4, 0, nullptr}, {'r', 4, 0, nullptr}}, -1, 0, 3, nullptr},
        {"click on an entry", {{'k', 0, 0, "Alt+D"}, {'p', 5, 6, nullptr}, {'r', 5, 6, nullptr}}, 104, -1, -1,
         nullptr},
        {"press outside keeps the pull-down", {{'k', 0, 0, "Alt+D"}, {'p', 50, 15, nullptr}}, -1, 0, -1, ""},
        {"and the release restores the highlight",
         {{'k', 0, 0, "Alt+D"}, {'k', 0, 0, "Down"}, {'p', 50, 15, nullptr}, {'r', 50, 15, nullptr}}, -1, 0, 3,
         nullptr},
        {"Enter without a highlight", {press_datei, {'k', 0, 0, "Enter"}}, -1, 0, -1, nullptr},
        {"press beside the titles", {{'p', 40, 0, nullptr}, {'r', 40, 0, nullptr}}, -1, -1, -1, nullptr},
        {"press on the other title", {{'p', 21, 0, nullptr}}, -1, 1, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu m(h);
        for (const Act& a : c.acts) {
            if (a.kind == 'p') h.mouse_press(a.col, a.row);
            if (a.kind == 'm') h.mouse_move(a.col, a.row);
            if (a.kind == 'r') h.mouse_release(a.col, a.row);
            if (a.kind == 'k') h.key(a.key);
        }
        if (c.id >= 0) {
            ASSERT_TRUE(h.done());
            EXPECT_EQ(m.id, c.id);
            EXPECT_EQ(h.cells(), idle_screen());
            continue;
        }
        EXPECT_FALSE(h.done());
        EXPECT_EQ(open_pad(h), c.pad);
        EXPECT_EQ(highlighted_row(h), c.row);
        if (c.status && !*c.status) { EXPECT_TRUE(status_blank(h)); }
        if (c.status && *c.status) { EXPECT_EQ(status_text(h), c.status); }
        // Some cases end with the button still down. Releasing it at column 60, row 20, outside
        // both boxes, chooses nothing and leaves no pressed button to the next run.
        h.mouse_release(60, 20);
        h.key("Esc");
        ASSERT_TRUE(h.done());
        EXPECT_EQ(m.id, 27);
    }
}

FRAKT_SCENARIO(MenuSelect, MovesWithoutTheButtonChangeNothing) {
    Harness h;
    for (const char* setup : {"", "F10", "Alt+D", "Alt+B Down"}) {
        SCOPED_TRACE(setup);
        Menu m(h);
        h.keys(setup);
        const auto before = h.cells();
        // The positions are both titles, an entry and the divider of "Datei", an entry row common
        // to both boxes and the empty desktop: places that matter to a drag with the button down.
        for (auto [col, row] : std::vector<std::pair<int, int>>{{3, 0}, {12, 0}, {5, 3}, {5, 4}, {10, 5}, {60, 20}}) {
            h.mouse_move(col, row);
            EXPECT_EQ(h.cells(), before) << col << "," << row;
        }
        EXPECT_FALSE(h.done());
        h.key("Esc");
    }
}

FRAKT_SCENARIO(MenuSelect, ShadowOfTheOpenPullDown) {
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
        const bool shadow = c.shadow;
        Menu m(h, [shadow] { menu_set_shadow(shadow); });
        h.key("Alt+D");
        // Under the box (row 8, columns 2..24) and right of it (rows 3..7,
        // columns 23 and 24).
        std::vector<std::pair<int, int>> cells;
        // The box covers columns 0..22 and rows 1..7, which gives 23 shadow cells below it and 10
        // on its right. Row 2 of the right-hand strip is not part of the shadow and is checked as
        // desktop further down.
        for (int col = 2; col <= 24; ++col) cells.push_back({col, 8});
        for (int row = 3; row <= 7; ++row) cells.push_back({23, row}), cells.push_back({24, row});
        for (auto [col, row] : cells) {
            EXPECT_EQ(h.ch(col, row), c.ch) << col << "," << row;
            EXPECT_EQ(h.attr(col, row), c.attr) << col << "," << row;
        }
        for (auto [col, row] : std::vector<std::pair<int, int>>{{23, 2}, {24, 1}, {1, 8}, {25, 8}, {25, 5}, {2, 9}}) {
            EXPECT_EQ(h.ch(col, row), ' ') << col << "," << row;
            EXPECT_EQ(h.attr(col, row), DESKTOP) << col << "," << row;
        }
        EXPECT_EQ(h.text(0, 1, 23), "┌─────────────────────┐");
        EXPECT_EQ(h.text(0, 7, 23), "└─────────────────────┘");
        h.key("Esc");
        // The shadow lies outside the frame, so a background saved at the size of the box alone
        // would leave it behind and fail here.
        EXPECT_EQ(h.cells(), idle_screen());
        menu_release();
    }
}

FRAKT_SCENARIO(MenuSelect, F1OpensTheLastPullDownWhenAsked) {
    Harness h;
    struct Case {
        int f1_last;
        const char* setup;
        int pad, row;
    };
    // With the setting on, F1 acts only when the last pull-down is not yet open: from row 4 of
    // "Bearbeiten" the highlight stays, where Alt+D on its own open pull-down goes back to row 2.
    // With 0, F1 changes nothing.
    const Case cases[] = {
        {1, "", 1, 2},           {1, "F10", 1, 2}, {1, "Alt+D Down", 1, 2},
        {1, "Alt+B Down", 1, 4},  // already open: nothing happens
        {0, "", -1, -1},         {0, "Alt+D", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setup) + (c.f1_last ? " on" : " off"));
        const int on = c.f1_last;
        Menu m(h, [on] { menu_set_f1_last(on); });
        h.keys(c.setup);
        h.key("F1");
        EXPECT_EQ(open_pad(h), c.pad);
        EXPECT_EQ(highlighted_row(h), c.row);
        h.key("Esc");
    }
}

FRAKT_SCENARIO(MenuSelect, OutOfMemoryForTheBackgroundEndsThroughTheFatalBox) {
    Harness h;
    Menu m(h);
    // Set after the menu has been started, so it hits the first allocation that Alt+D causes. The
    // box that follows still belongs to the run: done() is false while it waits, and Esc then
    // leaves the program instead of returning from menu_select.
    pc_heap_fail_nth(1);
    h.key("Alt+D");
    ASSERT_FALSE(h.done());
    EXPECT_NE(h.screen_text().find("Es ist kein freier Speicherplatz mehr vorhanden!"), std::string::npos);
    h.key("Esc");
    EXPECT_TRUE(h.exited());
    EXPECT_EQ(h.exit_status(), 0);
}

namespace {

// A menu of the test's own: a first title with a tall pull-down, a second
// title at the right edge, and a pull-down with an umlaut hotkey and a
// divider at its end.
std::string tall_title = "#Lang ";
// These strings are at namespace scope and not const because MenuItem takes the plain pointers
// from data(), which must stay valid for as long as the menu may read them. The # marks the letter
// behind it as the hotkey.
std::string edge_title = "#Rand ";
std::string umlaut_title = "#Umlaut ";
std::string tall_entry = "#Eintrag ";
std::string edge_entry = "#Am Rand ";
// In code page 437 the umlaut is a single byte, where UTF-8 has two, so the # is followed by one
// whole hotkey character.
std::string umlaut_entry = utf8_to_cp437("#Ändern ");
std::string divider = "---";
std::string gap_title = "#" + std::string(50, 'x') + " ";

// id is captured by reference and written when menu_select returns, so the caller's variable must
// outlive the run.
void start_edge_menu(Harness& h, int16_t& id) {
    h.start([&id] {
        static MenuItem titles[] = {
            {tall_title.data(), "lang"}, {gap_title.data(), "leer"}, {umlaut_title.data(), "umlaut"},
            {edge_title.data(), "rand"}, {nullptr, nullptr}};
        static std::vector<MenuItem> tall(MENU_MAX_ENTRIES, MenuItem{tall_entry.data(), "e"});
        // Added before tall.data() is taken below, as push_back may move the array. The null pair
        // ends the list, as in the other arrays.
        tall.push_back({nullptr, nullptr});
        static MenuItem gap[] = {{edge_entry.data(), "g"}, {nullptr, nullptr}};
        static MenuItem umlaut[] = {{umlaut_entry.data(), "u"}, {divider.data(), nullptr}, {nullptr, nullptr}};
        static MenuItem edge[] = {{edge_entry.data(), "r"}, {nullptr, nullptr}};
        for (int k = 0; k < MC_COUNT; ++k) menu_colors[0][k] = APP_COLORS[k];
        // The bar comes first, then one pull-down for each title in the same order. That order
        // makes the umlaut entry 301 and the edge pull-down pad(3), which counts from 0.
        menu_define_bar(titles);
        menu_define_pad(tall.data());
        menu_define_pad(gap);
        menu_define_pad(umlaut);
        menu_define_pad(edge);
        scr_clear(DESKTOP);
        id = menu_select();
    });
}

std::vector<uint8_t> beyond_the_screen() {
    // Offset 4000 is the first byte behind the 25 rows, where a row 25 would begin. The copy is
    // 4096 - 4000 + 160 = 256 bytes long: the rest of the 4096 bytes and one row's worth more.
    const uint8_t* p = pc_mem(0xB800, 4000);
    return {p, p + 4096 - 4000 + 160};
}

}  // namespace

FRAKT_SCENARIO(MenuSelect, PullDownsAtTheScreenEdgesAreCut) {
    Harness h;
    int16_t id = -1;
    start_edge_menu(h, id);
    const auto screen = h.cells();
    const auto beyond = beyond_the_screen();
    const MenuPad* edge = pad(3);
    ASSERT_EQ(edge->x, 79 - edge->width);  // right frame in column 78

    h.key("Alt+R");
    EXPECT_EQ(h.text(edge->x, 1, 1), "┌");
    EXPECT_EQ(h.text(78, 1, 1), "┐");
    EXPECT_EQ(h.attr(79, 3), 0x07);  // the shadow's first column is on screen
    // Column 80 of row r has the same address as column 0 of row r + 1, so an uncut second shadow
    // column would turn up here.
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(h.attr(0, row), DESKTOP) << "no wrap into row " << row;
    EXPECT_EQ(beyond_the_screen(), beyond);
    h.key("Esc");
    EXPECT_EQ(h.cells(), screen);

    // The tall pull-down's bottom frame and shadow would be on row 25.
    id = -1;
    // Esc has ended the first run, so the harness can start the same menu again; id was set back
    // so that the value checked below can only come from this run.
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

FRAKT_SCENARIO(MenuSelect, UmlautHotkeysAndADividerAtTheEnd) {
    Harness h;
    struct Case {
        const char* keys;  // after the pull-down is open
        const char* typed;
        int16_t id;  // -1: still running
    };
    // The box holds one entry, 301, and the divider as its last line. A divider between entries is
    // skipped, but this one takes the highlight on Up or End, and Enter there does nothing. A
    // second Up leads back to 301.
    const Case cases[] = {
        {"", "ä", 301},
        {"", "Ä", 301},
        {"Up", "", -1},  // wraps onto the divider
        {"Up Enter", "", -1},  // nothing to choose there
        {"Up Up Enter", "", 301},
        {"End Enter", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + c.typed);
        int16_t id = -1;
        start_edge_menu(h, id);
        h.key("Alt+U");
        h.keys(c.keys);
        h.type(c.typed);
        if (c.id >= 0) {
            ASSERT_TRUE(h.done());
            EXPECT_EQ(id, c.id);
            continue;
        }
        EXPECT_FALSE(h.done());
        h.key("Esc");
        ASSERT_TRUE(h.done());
        EXPECT_EQ(id, 27);
    }
}
