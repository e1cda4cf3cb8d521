// Choosing with the mouse: press on a title, drag into the box, release.
#include <string>
#include <utility>
#include <vector>

#include "menu_fixture.h"
#include "pc/testing.h"

using frakt_test::Harness;
using frakt_test::Options;
using namespace menu_test;

// Plays short scripts of mouse and key actions against a waiting menu_select and checks the result
// on the screen or by the returned id. A press on a title opens its pull-down without a highlight,
// dragging with the button held moves the highlight, and releasing on an entry chooses it. The
// second scenario checks the opposite: without a held button, movement has no effect. One harness
// serves all cases of a scenario, so each case has to finish its call before the next begins.
FRAKT_SCENARIO(MenuMouse, MouseChoice) {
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
    // A release that chooses nothing brings a highlight back: row 2 after a plain click on the
    // title, or the last highlighted entry after a drag. For example, moving from row 3 to the
    // divider clears highlight and status text, and releasing there highlights row 3 again.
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
            // Stops the scenario if the choice did not end the call, since m must not be destroyed
            // while the program thread can still write to it.
            ASSERT_TRUE(h.done());
            EXPECT_EQ(m.id, c.id);
            EXPECT_EQ(h.cells(), idle_screen());
            continue;
        }
        EXPECT_FALSE(h.done());
        EXPECT_EQ(open_pad(h), c.pad);
        EXPECT_EQ(highlighted_row(h), c.row);
        // An empty string demands a wholly blank status row, a text demands that text, and null
        // leaves the row unchecked.
        if (c.status && !*c.status) { EXPECT_TRUE(status_blank(h)); }
        if (c.status && *c.status) { EXPECT_EQ(status_text(h), c.status); }
        // Some scripts end with the button still down. Letting go at (60, 20), away from bar and
        // boxes, chooses nothing and lets the next case start with the button up.
        h.mouse_release(60, 20);
        h.key("Esc");
        ASSERT_TRUE(h.done());
        EXPECT_EQ(m.id, 27);
    }
}

FRAKT_SCENARIO(MenuMouse, MovesWithoutTheButtonChangeNothing) {
    Harness h;
    // The setups cover an idle bar, an active bar and each pull-down open, the last with the
    // highlight moved off its first row.
    for (const char* setup : {"", "F10", "Alt+D", "Alt+B Down"}) {
        SCOPED_TRACE(setup);
        Menu m(h);
        h.keys(setup);
        const auto before = h.cells();
        // The points touch both titles, an entry and the divider of "Datei", an entry row of
        // "Bearbeiten" and the empty desktop, so each kind of target is passed over in every
        // state.
        for (auto [col, row] : std::vector<std::pair<int, int>>{{3, 0}, {12, 0}, {5, 3}, {5, 4}, {10, 5}, {60, 20}}) {
            h.mouse_move(col, row);
            EXPECT_EQ(h.cells(), before) << col << "," << row;
        }
        EXPECT_FALSE(h.done());
        h.key("Esc");
    }
}
