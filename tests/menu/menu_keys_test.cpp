// Running the program's menu with the keyboard: the toggle keys, title and
// entry hotkeys, moving the highlight, choosing, disabled entries, Esc.
#include <string>
#include <utility>
#include <vector>

#include "menu_fixture.h"
#include "pc/testing.h"

using frakt_test::Harness;
using frakt_test::Options;
using namespace menu_test;

// Runs the menu on the harness's program thread, sends it key strokes and compares the screen and
// the id menu_select returns with tables of expected values. Except in the last scenario, which
// uses start_edge_menu, a Menu object defines the application's menu and starts one menu_select
// per case. Open pull-down, selected title and highlighted row are read back from box corners and
// colours in the screen cells. An id is the title's number times 100 plus the entry's number
// without dividers, so 203 is "Zeichnen". The program thread writes its result into the Menu
// object, so each case must end the call before that object goes out of scope.
FRAKT_SCENARIO(MenuKeys, ToggleKeysStepThroughBarAndPullDown) {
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
        // The steps are one sequence inside a single call, each starting from the state the
        // previous one left. The toggle key activates the bar, Down opens "Datei", the next toggle
        // closes only the pull-down, and another one leaves the bar.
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
        // While menu_select still waits, the status row keeps its own colour, but idle_screen
        // fills row 24 with the desktop colour. The attribute bytes of that row are therefore
        // patched first; column 0 is byte 2 * (24 * 80) + 1 = 3841.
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

FRAKT_SCENARIO(MenuKeys, AltDOpensTheFilePullDownFromEveryState) {
    Harness h;
    std::vector<uint8_t> expected;
    // The last setup leaves the highlight on row 5 (2, 3, then over the divider), so Alt+D has to
    // put it back on row 2 even though "Datei" is already open.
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
        // The first case, started from the untouched menu, supplies the reference picture. Later
        // cases must match it cell for cell, so no trace of the earlier title, box or status text
        // may remain.
        if (expected.empty()) expected = h.cells();
        EXPECT_EQ(h.cells(), expected);
        h.key("Esc");
        EXPECT_EQ(m.id, 27);
    }
}

FRAKT_SCENARIO(MenuKeys, PlainTitleLetterOnlyWhileTheBarIsActive) {
    Harness h;
    struct Case {
        const char* setup;
        const char* key;
        int pad;     // open afterwards, -1 none
        int16_t id;  // -1: still running
    };
    // The same letter depends on the state: D opens "Datei" from the active bar, but inside an
    // open pull-down only that pull-down's entry hotkeys count.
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
        // Taken after the setup keys, so that an ignored letter can be shown to change no cell at
        // all, status line included.
        const auto before = h.cells();
        h.key(c.key);
        // A choice has already ended the call, so the Esc at the end of the loop is skipped for
        // it.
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

FRAKT_SCENARIO(MenuKeys, EntryHotkeysChooseInEitherCase) {
    Harness h;
    struct Case {
        const char* title;
        const char* key;
        int16_t id;  // -1: ignored
    };
    // "b" is tried in "Datei" because it is the hotkey of the other title, and "l" in "Bearbeiten"
    // because it belongs to an entry of the other pull-down. Neither may reach across.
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
            // The idle screen has row 24 in the desktop colour, so this also proves that the
            // status line is given back once the call returns.
            EXPECT_EQ(h.cells(), idle_screen());
        }
    }
}

FRAKT_SCENARIO(MenuKeys, UpDownHomeEndMoveTheHighlight) {
    Harness h;
    struct Case {
        const char* keys;
        int row;
        const char* status;
    };
    // The keys are sent after "F10 Down", which leaves row 2 highlighted. "Up Up Up" thus goes 2,
    // 6, 5, 3, passing the divider on row 4.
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
        // Compares two truth values: column 9 must show the hotkey colour exactly when row 2 is
        // not highlighted, because the highlight covers the hotkey's colour and moving away has to
        // bring it back.
        EXPECT_EQ(h.attr(9, 2) == 0x1E, c.row != 2);  // the hotkey of "Datei laden"
        h.key("Esc");
    }
}

FRAKT_SCENARIO(MenuKeys, RightAndLeftMoveBetweenTitles) {
    Harness h;
    struct Case {
        const char* keys;
        int title, pad, row;
    };
    // With only two titles, Left from the first wraps to the second. If a pull-down is open, the
    // neighbour's opens at its first entry, whatever row was highlighted before; otherwise only
    // the title selection moves.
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
        // "Bearbeiten" has its box corner at column 8, so columns 0 to 7 of row 2 show whether the
        // box of "Datei", which starts at column 0, was taken away.
        if (c.pad == 1) {
            // Nothing of the other pull-down is left: its right part beyond
            // this box and its shadow is desktop again.
            EXPECT_EQ(h.text(0, 2, 8), "        ");
            EXPECT_EQ(h.attr(0, 2), DESKTOP);
        }
        h.key("Esc");
    }
}

FRAKT_SCENARIO(MenuKeys, EscEndsFromEveryStateAndRestoresTheScreen) {
    Harness h;
    const char* setups[] = {"", "F10", "F10 Down", "Alt+B", "Alt+B End", "F10 Right Down"};
    for (const char* setup : setups) {
        SCOPED_TRACE(setup);
        Menu m(h);
        h.keys(setup);
        h.key("Esc");
        // An ASSERT leaves the scenario at once. Going on would start the next case while this
        // call is still waiting for input.
        ASSERT_TRUE(h.done());
        EXPECT_EQ(m.id, 27);
        EXPECT_EQ(h.cells(), idle_screen());
        MenuBar* bar = bar_state();
        // The screen alone would not show a stale state, so the bar's flags are checked as well:
        // neither the active nor the open bit may survive the call.
        EXPECT_EQ(bar->flags & (MENU_BAR_ACTIVE | MENU_PAD_OPEN), 0);
        EXPECT_TRUE(h.mouse_cursor_shown());
    }
}

FRAKT_SCENARIO(MenuKeys, StatusLineAndMouseCursorAreRestoredAfterTheCall) {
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
        // The preparation runs on the program thread after define_program_menu has cleared the
        // screen and shown the cursor, and before menu_select. It captures by reference, so PRIOR
        // and shown must stay alive until it has run.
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
        // PRIOR is 18 characters long, so column 40 lies beyond it and must have the desktop
        // colour again, not the status colour.
        EXPECT_EQ(h.attr(40, 24), DESKTOP);
        EXPECT_EQ(h.mouse_cursor_shown(), c.cursor_shown);
    }
}

FRAKT_SCENARIO(MenuKeys, DisabledEntryIsHighlightedButNotChosen) {
    Harness h;
    // "#Testen " (202) is disabled; it sits on row 4 of "Bearbeiten".
    struct Case {
        const char* keys;
        int pad, row;
    };
    const Case cases[] = {
        {"Alt+B", 1, 2},
        {"Alt+B Down", 1, 4},
        {"Alt+B Down Enter", 1, 4},  // Enter keeps the pull-down open
        {"Alt+B t", -1, -1},         // its hotkey closes the menu, the call goes on
        {"Alt+B T Alt+B", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Disabling is done in the preparation, after the tables are defined and before
        // menu_select starts, and is repeated for each case because each one defines the menu
        // anew.
        Menu m(h, [] { menu_disable_item(202); });
        h.keys(c.keys);
        EXPECT_FALSE(h.done());
        EXPECT_EQ(open_pad(h), c.pad);
        EXPECT_EQ(highlighted_row(h), c.row);
        if (c.pad < 0) {
            EXPECT_EQ(selected_title(h), -1);
            // The disabled entry's hotkey leaves the menu closed but the call running, so the
            // screen is the idle one except for the status row's colour.
            EXPECT_EQ(h.cells(), [] {
                auto cells = idle_screen();
                for (int col = 0; col < 80; ++col) cells[2 * (24 * 80 + col) + 1] = STATUS;
                return cells;
            }());
        }
        if (c.row == 4) {
            for (int col = 9; col <= 20; ++col) EXPECT_EQ(h.attr(col, 4), SELECTED_DISABLED) << col;
            EXPECT_EQ(status_text(h), "Erstellt eine Testgrafik mit Blockgrafikzeichen");
        } else if (c.pad == 1) {
            // All twelve cells must have the disabled colour, so the hotkey colour 0x1E may not
            // appear among them.
            for (int col = 9; col <= 20; ++col) EXPECT_EQ(h.attr(col, 4), 0x13) << col;
        }
        // Another entry can still be chosen in the same call.
        h.keys("Alt+B z");
        ASSERT_TRUE(h.done());
        EXPECT_EQ(m.id, 203);
    }
    // The mouse cannot choose it either.
    Menu m(h, [] { menu_disable_item(202); });
    // The press opens "Bearbeiten" and the drag highlights row 4. Releasing there neither ends the
    // call nor moves the highlight, and the click on row 5 can still choose 203.
    h.mouse_press(12, 0).mouse_move(10, 4).mouse_release(10, 4);
    EXPECT_FALSE(h.done());
    EXPECT_EQ(highlighted_row(h), 4);
    h.click(10, 5);
    ASSERT_TRUE(h.done());
    EXPECT_EQ(m.id, 203);
}

FRAKT_SCENARIO(MenuKeys, F1OpensTheLastPullDownWhenAsked) {
    Harness h;
    struct Case {
        int f1_last;
        const char* setup;
        int pad, row;
    };
    const Case cases[] = {
        {1, "", 1, 2},           {1, "F10", 1, 2}, {1, "Alt+D Down", 1, 2},
        {1, "Alt+B Down", 1, 4},  // already open: nothing happens
        {0, "", -1, -1},         {0, "Alt+D", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setup) + (c.f1_last ? " on" : " off"));
        const int on = c.f1_last;
        // The option is set in each case, also to 0, so no case depends on what the one before it
        // left behind.
        Menu m(h, [on] { menu_set_f1_last(on); });
        h.keys(c.setup);
        h.key("F1");
        EXPECT_EQ(open_pad(h), c.pad);
        EXPECT_EQ(highlighted_row(h), c.row);
        h.key("Esc");
    }
}

FRAKT_SCENARIO(MenuKeys, UmlautHotkeysAndADividerAtTheEnd) {
    Harness h;
    struct Case {
        const char* keys;  // after the pull-down is open
        const char* typed;
        int16_t id;  // -1: still running
    };
    // "#Umlaut " is the third title, hence 301. Its divider is the last row, and here Up and End
    // do land on it, unlike the divider inside "Datei"; a second Up returns to the entry.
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
        // start_edge_menu keeps a reference to this variable and the program thread stores the
        // result in it, so the call must have ended before the iteration does.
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
