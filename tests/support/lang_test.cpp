// The language of the library's texts: the setting's names, the choice, and
// the support layer's boxes in English (the critical-error boxes, the
// out-of-memory box, the printer box), each where the German one stands and
// as large.
#include "frakt/support/lang.h"

#include <functional>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "frakt/pc/pc.h"
#include "frakt/support/err.h"
#include "frakt/support/prn.h"
#include "window/screen_check.h"

using frakt_test::Harness;
using screen_check::Cells;
using screen_check::changed_area;
using screen_check::shows_picture;

TEST(Lang, ParsesTheSettingsNames) {
    // No name and an empty one mean German. Otherwise the whole name must match in either case: a
    // blank before or after, a longer word, a region suffix or a list gives -1, which leaves it to
    // the caller to handle an unknown setting.
    const struct {
        const char* name;
        int lang;
    } cases[] = {
        {nullptr, LANG_DE}, {"", LANG_DE},  {"de", LANG_DE},   {"DE", LANG_DE},   {"De", LANG_DE},
        {"en", LANG_EN},    {"EN", LANG_EN}, {"eN", LANG_EN},   {"fr", -1},        {"english", -1},
        {"deutsch", -1},    {" en", -1},     {"en ", -1},       {"e", -1},         {"en_US", -1},
        {"C", -1},          {"de,en", -1},
    };
    // A null pointer must not be streamed as text, so the message puts a word in its place.
    for (const auto& c : cases) EXPECT_EQ(lang_parse(c.name), c.lang) << (c.name ? c.name : "(null)");
}

FRAKT_SCENARIO(Lang, GermanUntilChosenAndOnlyKnownChoices) {
    // The entries stand in the order of the language numbers, German first, and lang_pick()
    // chooses by the current setting.
    const LangTable<const char*> words = {"ja", "yes"};
    // Read before any lang_set(), so this is the default.
    EXPECT_EQ(lang_get(), LANG_DE);
    EXPECT_STREQ(lang_pick(words), "ja");
    lang_set(LANG_EN);
    EXPECT_EQ(lang_get(), LANG_EN);
    EXPECT_STREQ(lang_pick(words), "yes");
    // The bad values are tried while English is active, since a fall back to the German default
    // would go unnoticed if German were set. 2 is the first number after the two languages.
    for (int bad : {-1, 2, 255}) {
        lang_set(bad);
        EXPECT_EQ(lang_get(), LANG_EN) << bad;
    }
    lang_set(LANG_DE);
    EXPECT_STREQ(lang_pick(words), "ja");
}

// ------------------------------------------------------------ the boxes

namespace {

// One box of the support layer: how to raise it and what it must look like in English. The German
// look is not stored here; the scenario below only compares the area it covers.
struct BoxCase {
    const char* name;
    std::function<void()> show;  // runs on the program thread until answered
    int col, row;                // the English picture's top-left corner
    std::vector<std::string> picture;
};

const BoxCase BOXES[] = {
    {"disk error",
     [] {
         // Needed before the open: without the installed handler the access to the empty drive
         // fails at once and no box appears.
         err_install_crit();
         (void)pc_fopen("B:\\BILD.DAT", "rb");
     },
     18, 11,
     {
         "┌────────────────────────────────────────────┐",
         "│                Fatal Error                 │",
         "│────────────────────────────────────────────│",
         "│ Error accessing drive B:                   │",
         "│ Press <─┘ to try the access again.         │",
         "│────────────────────────────────────────────│",
         "│          < <─┘ = ENTER >  < ESC = CANCEL > │",
         "└────────────────────────────────────────────┘",
     }},
    {"another device",
     [] { err_crit_handler(0x0C, 0x8001, 0, 0); },
     22, 12,
     {
         "┌───────────────────────────────────┐",
         "│           Fatal Error             │",
         "│───────────────────────────────────│",
         "│ Unrecoverable error, sorry ...    │",
         "│───────────────────────────────────│",
         "│                  < ESC = CANCEL > │",
         "└───────────────────────────────────┘",
     }},
    {"printer",
     [] { prn_wait_ready(0); },
     16, 12,
     {
         "┌────────────────────────────────────────────────┐",
         "│               Printer not ready                │",
         "│────────────────────────────────────────────────│",
         "│  Please switch the printer on and load paper!  │",
         "│────────────────────────────────────────────────│",
         "│              < <─┘ = ENTER >  < ESC = CANCEL > │",
         "└────────────────────────────────────────────────┘",
     }},
    {"out of memory",
     [] { err_fatal(); },
     15, 10,
     {
         "┌──────────────────────────────────────────────────┐",
         "│             Kestrav run-time error               │",
         "│──────────────────────────────────────────────────│",
         "│ Severe run-time error of QUARNSTEDEL KESTRAVIX   │",
         "│ There is no free memory left!                    │",
         "│ I am ending the program ...                      │",
         "│──────────────────────────────────────────────────│",
         "│                                 < ESC = CANCEL > │",
         "└──────────────────────────────────────────────────┘",
     }},
};

}  // namespace

// Each box is raised once per language on a fresh harness, and the areas are compared after both
// runs. An English text that made its box wider, taller or shifted would fail there even if its
// wording were right.
FRAKT_SCENARIO(Lang, SupportBoxesInEnglishStandWhereTheGermanOnesDo) {
    for (const BoxCase& c : BOXES) {
        SCOPED_TRACE(c.name);
        // Indexed by the language number, so each run stores its area in its own place.
        screen_check::Area areas[LANG_COUNT];
        for (int lang : {LANG_DE, LANG_EN}) {
            Harness h;
            lang_set(lang);
            // Over a blank screen the blanks inside a box would change nothing; against the
            // pattern they count as changed, and the area found is that of the whole box.
            screen_check::fill_pattern();
            const Cells before = h.cells();
            h.start(c.show);
            // The show function must still be waiting for an answer here. If it had already ended,
            // there would be no box to measure, so the scenario stops.
            ASSERT_FALSE(h.done());
            areas[lang] = changed_area(before, h.cells());
            if (lang == LANG_EN) {
                EXPECT_TRUE(shows_picture(h.cells(), c.col, c.row, c.picture));
            }
            // Esc answers all four boxes. For the out-of-memory box it ends the program instead of
            // returning from the call, and done() is true in that case as well.
            h.key("Esc");
            EXPECT_TRUE(h.done());
        }
        EXPECT_EQ(areas[LANG_EN], areas[LANG_DE]);
    }
}
