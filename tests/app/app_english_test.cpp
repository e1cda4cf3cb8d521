// frakt in English: the desktop with each pull-down and its status lines,
// the hotkeys of every item (and none of the German ones), the load dialog's
// title and the save command's error box, which stands where the German one
// does.
#include <string>
#include <vector>

#include "app/app.h"
#include "harness/harness.h"
#include "frakt/menu/menu.h"
#include "frakt/support/lang.h"
#include "window/screen_check.h"

using frakt_test::Harness;
using screen_check::Cells;
using screen_check::changed_area;
using screen_check::shows_picture;

namespace {

constexpr uint8_t HOTKEY = 0x1E;
const std::string BAR = "  File   Edit" + std::string(67, ' ');

// Row 24 without its trailing blanks.
std::string status_text(const Harness& h) {
    std::string s = h.row_text(24);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

bool empty_desktop(const Harness& h) {
    if (h.row_text(0) != BAR) return false;
    for (int row = 1; row < 25; ++row)
        for (int col = 0; col < 80; ++col)
            if (h.ch(col, row) != ' ' || h.attr(col, row) != 0x70) return false;
    return true;
}

struct Pad {
    const char* keys;  // opens it
    int col;           // its left frame
    std::vector<std::string> picture;
    std::vector<std::pair<int, int>> hotkeys;  // the items' hotkey letters, top first
};

const Pad FILE_PAD = {"Alt+F", 0,
                      {
                          "┌─────────────┐",
                          "│  Load file  │",
                          "│  Save file  │",
                          "├─────────────┤",
                          "│  DOS shell  │",
                          "│  Exit       │",
                          "└─────────────┘",
                      },
                      {{3, 2}, {3, 3}, {3, 5}, {4, 6}}};

const Pad EDIT_PAD = {"Alt+E", 7,
                      {
                          "┌─────────┐",
                          "│  Input  │",
                          "├─────────┤",
                          "│  Test   │",
                          "│  Draw   │",
                          "└─────────┘",
                      },
                      {{10, 2}, {10, 4}, {10, 5}}};

}  // namespace

FRAKT_SCENARIO(AppEnglish, TheMenusAndTheirStatusLines) {
    Harness h;
    lang_set(LANG_EN);
    h.start_program();
    EXPECT_TRUE(empty_desktop(h)) << h.screen_text();
    EXPECT_EQ(h.attr(2, 0), HOTKEY) << "F";
    EXPECT_EQ(h.attr(3, 0), 0x17);
    EXPECT_EQ(h.attr(9, 0), HOTKEY) << "E";

    // The pull-downs, each item's hotkey letter (and no other cell inside
    // the frame) in the hotkey colour. The first item carries the highlight.
    for (const Pad* pad : {&FILE_PAD, &EDIT_PAD}) {
        SCOPED_TRACE(pad->keys);
        h.key(pad->keys);
        EXPECT_TRUE(shows_picture(h.cells(), pad->col, 1, pad->picture));
        const int width = static_cast<int>(pad->picture[0].size() / 3);  // "─" is 3 bytes of UTF-8
        std::vector<std::pair<int, int>> hotkeys;
        for (int row = 3; row < static_cast<int>(pad->picture.size()); ++row)
            for (int col = pad->col + 1; col < pad->col + width - 1; ++col)
                if (h.attr(col, row) == HOTKEY) hotkeys.push_back({col, row});
        std::vector<std::pair<int, int>> expected(pad->hotkeys.begin() + 1, pad->hotkeys.end());
        EXPECT_EQ(hotkeys, expected);
        h.key("Esc");
    }

    struct Step {
        const char* keys;
        const char* status;
    };
    const Step steps[] = {
        {"F10", "Functions for working with files"},
        {"Right", "Functions for making Mandelbrot pictures"},
        {"Left Down", "Loads a picture file from disk"},
        {"Down", "Saves a picture file to disk"},
        {"Down", "Returns to DOS for a while"},
        {"Down", "Ends the program"},
        {"Right", "Input of the coordinates for the Mandelbrot set"},
        {"Down", "Makes a test picture with block graphics characters"},
        {"Down", "Draws the Mandelbrot set with the coordinates entered"},
    };
    for (const Step& s : steps) {
        h.keys(s.keys);
        EXPECT_EQ(status_text(h), std::string("  ") + s.status) << s.keys;
    }
    h.key("Esc");
    EXPECT_TRUE(empty_desktop(h));
}

// Each item's letter, in either case, and each title's Alt key choose it;
// the German letters do nothing. One scenario per case, as some leave a
// dialog open.
bool no_pad_open(const Harness& h) {
    for (int row = 1; row < 24; ++row)
        for (int col = 0; col < 80; ++col)
            if (h.ch(col, row) != ' ') return false;
    return true;
}

struct HotkeyCase {
    const char* name;
    const char* keys;
    bool (*happened)(const Harness&);
};
// Printed by its name, so that the listed tests stay the same from run to run.
static void PrintTo(const HotkeyCase* c, std::ostream* os) { *os << c->name; }

bool row_has(const Harness& h, int row, const std::string& text) {
    return h.row_text(row).find(text) != std::string::npos;
}
bool load_dialog(const Harness& h) { return row_has(h, 3, "─ Load picture file ─"); }
bool save_dialog(const Harness& h) { return row_has(h, 8, "─ Save file as... ─"); }
bool shell_box(const Harness& h) { return row_has(h, 11, "│              Start the DOS shell               │"); }
bool ended(const Harness& h) { return h.exited() && h.exit_status() == 0; }
bool test_picture(const Harness& h) { return h.row_text(0) == BAR && h.ch(40, 12) == 219; }
bool drawing(const Harness& h) { return h.video_mode() == 19; }

const HotkeyCase HOTKEY_CASES[] = {
    {"FileLoad", "Alt+F l", load_dialog},
    {"FileLoadCapital", "Alt+F L", load_dialog},
    {"FileSave", "Alt+F s", save_dialog},
    {"FileSaveFromTheBar", "F10 f s", save_dialog},
    {"FileShell", "Alt+F d", shell_box},
    {"FileExit", "Alt+F x", ended},
    {"FileExitCapital", "F10 Enter X", ended},
    {"EditInput", "Alt+E i", empty_desktop},
    {"EditTest", "Alt+E t", test_picture},
    {"EditTestCapital", "Alt+E T", test_picture},
    {"EditDraw", "Alt+E d", drawing},
    {"EditDrawFromTheBar", "F10 e d", drawing},
    // German hotkeys: no pull-down opens, no item is chosen.
    {"NoGermanTitleD", "Alt+D", [](const Harness& h) { return !h.done() && no_pad_open(h); }},
    {"NoGermanTitleB", "Alt+B", [](const Harness& h) { return !h.done() && no_pad_open(h); }},
    {"NoGermanItemE", "Alt+F e", [](const Harness& h) { return !h.done() && h.text(3, 6, 4) == "Exit"; }},
    {"NoGermanItemZ", "Alt+E z", [](const Harness& h) { return h.video_mode() == 3 && h.text(10, 5, 4) == "Draw"; }},
};
const HotkeyCase* g_hotkey = nullptr;

void hotkey_case_body() {
    Harness h;
    lang_set(LANG_EN);
    h.start_program();
    h.keys(g_hotkey->keys);
    EXPECT_TRUE(g_hotkey->happened(h)) << h.screen_text();
}

class AppEnglishHotkey : public ::testing::TestWithParam<const HotkeyCase*> {};
TEST_P(AppEnglishHotkey, Chooses) {
    g_hotkey = GetParam();
    frakt_test::run_scenario(&hotkey_case_body);
}
std::vector<const HotkeyCase*> hotkey_cases() {
    std::vector<const HotkeyCase*> v;
    for (const HotkeyCase& c : HOTKEY_CASES) v.push_back(&c);
    return v;
}
INSTANTIATE_TEST_SUITE_P(Items, AppEnglishHotkey, ::testing::ValuesIn(hotkey_cases()),
                         [](const auto& info) { return std::string(info.param->name); });

// The save command's error box, in the German box's place and size.
FRAKT_SCENARIO(AppEnglish, SaveErrorBox) {
    const std::vector<std::string> picture = {
        "┌─────────────────────────────────┐",
        "│           Save file             │",
        "│─────────────────────────────────│",
        "│ Error saving the file           │",
        "│─────────────────────────────────│",
        "│                 < <─┘ = ENTER > │",
        "└─────────────────────────────────┘",
    };
    screen_check::Area areas[LANG_COUNT];
    for (int lang : {LANG_DE, LANG_EN}) {
        Harness h;
        lang_set(lang);
        h.start_program();
        const Cells desktop = h.cells();
        h.keys(lang == LANG_EN ? "Alt+F s Enter" : "Alt+D s Enter");
        areas[lang] = changed_area(desktop, h.cells());
        if (lang == LANG_EN) {
            EXPECT_TRUE(shows_picture(h.cells(), 23, 12, picture));
        }
        h.key("Enter");
        EXPECT_EQ(h.cells(), desktop);
    }
    EXPECT_EQ(areas[LANG_EN], areas[LANG_DE]);
    EXPECT_EQ(areas[LANG_EN], (screen_check::Area{23, 12, 57, 18}));
}
