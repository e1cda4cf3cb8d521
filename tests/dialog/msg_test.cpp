// The message box: layout, colours, the keys and clicks that close it, boxes
// too big for the screen, the mouse cursor, and a failed background save.
#include <string>
#include <vector>

#include "frakt/dialog/msg.h"
#include "harness/harness.h"
#include "frakt/input/mou.h"
#include "frakt/pc/pc.h"
#include "frakt/base/cp437.h"
#include "window/screen_check.h"
#include "frakt/window/win.h"

using frakt_test::Harness;
using frakt_test::Options;
using screen_check::Cells;
using screen_check::changes_within;
using screen_check::Model;
using screen_check::same_cells;

namespace {

const std::string ENTER_LABEL = "< <─┘ = EINGABE >";
const std::string ESC_LABEL = "< ESC = ABBRUCH >";

// msg_box with the lines of a vector (at most 20 of them).
int16_t box(int kind, int buttons, const std::string& title, const std::vector<std::string>& lines) {
    const char* p[21] = {};
    for (std::size_t i = 0; i < lines.size() && i < 20; ++i) p[i] = lines[i].c_str();
    return msg_box(kind, buttons, title.c_str(), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9],
                   p[10], p[11], p[12], p[13], p[14], p[15], p[16], p[17], p[18], p[19], p[20]);
}

}  // namespace

TEST(MsgTables, LabelsAndColours) {
    const char* labels[] = {"< \xC4\xD9 = EINGABE >", "< ESC = ABBRUCH >", "< F1 = HILFE >", "< J = JA >",
                            "< N = NEIN >"};
    EXPECT_EQ(std::string(MSG_BUTTON_LABELS[0]), "< <\xC4\xD9 = EINGABE >");
    for (int i = 1; i < MSG_BUTTON_COUNT; ++i) EXPECT_STREQ(MSG_BUTTON_LABELS[i], labels[i]);
    const uint16_t colours[2][3] = {{0x30, 0x2F, 0x17}, {0x70, 0x70, 0x0F}};
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(msg_colors[r][k], colours[r][k]);
}

// The save command's box: frame over columns 23..57 and rows 12..18, the
// title from column 32 of row 13, dividers on rows 14 and 16, the text on
// row 15 from column 25, the button on row 17 in columns 39..55, the whole
// interior in 2Fh; Enter closes it (1) and the screen is as before.
FRAKT_SCENARIO(MsgLayout, SaveErrorBox) {
    Harness h;
    screen_check::fill_pattern();
    const Cells before = h.cells();
    int16_t result = 0;
    h.start([&] { result = msg_box(2, MSG_ENTER, "Datei speichern", "Fehler beim Speichern der Datei ", nullptr); });
    ASSERT_FALSE(h.done());

    Model m(before);
    for (int x = 24; x <= 56; ++x) {
        m.put(x, 12, 0xC4, 0x17);
        m.put(x, 18, 0xC4, 0x17);
        for (int y = 13; y <= 17; ++y) m.put(x, y, ' ', 0x2F);
        m.put(x, 14, 0xC4, 0x2F);
        m.put(x, 16, 0xC4, 0x2F);
    }
    for (int y = 13; y <= 17; ++y) {
        m.put(23, y, 0xB3, 0x17);
        m.put(57, y, 0xB3, 0x17);
    }
    m.put(23, 12, 0xDA, 0x17);
    m.put(57, 12, 0xBF, 0x17);
    m.put(23, 18, 0xC0, 0x17);
    m.put(57, 18, 0xD9, 0x17);
    m.put_chars(32, 13, "Datei speichern");
    m.put_chars(25, 15, "Fehler beim Speichern der Datei ");
    m.put_chars(39, 17, utf8_to_cp437(ENTER_LABEL));
    EXPECT_TRUE(same_cells(m.cells, h.cells()));

    h.key("Enter");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(same_cells(before, h.cells()));
    EXPECT_EQ(win_stack, nullptr);
}

struct LayoutCase {
    const char* name;
    int buttons;
    std::vector<std::string> lines;
    int x, y, width;  // frame from (x, y) to (x + width, 18)
};
const LayoutCase LAYOUTS[] = {
    {"two buttons widen a short text", MSG_ENTER | MSG_ESC, {"kurz"}, 20, 12, 39},
    {"36 characters still take the button row's width", MSG_ENTER | MSG_ESC,
     {std::string(36, 'a')}, 20, 12, 39},
    {"37 characters centre by the text", MSG_ENTER | MSG_ESC, {std::string(37, 'a')}, 21, 12, 39},
    {"three further lines", MSG_ESC, {"eins", "zwei", "drei", "vier"}, 29, 9, 20},
    {"one button on an empty line", MSG_YES, {""}, 33, 12, 13},
    {"a line too long is cut", MSG_ENTER, {std::string(100, 'l')}, 1, 12, 78},
    {"too many lines are cut", MSG_ENTER, std::vector<std::string>(20, "z"), 29, 0, 20},
    {"all five buttons do not fit", 0x1F, {"x"}, 6, 12, 67},
};

// Where the box stands, and that it leaves everything else alone and puts
// it back.
FRAKT_SCENARIO(MsgLayout, SizesAndPlaces) {
    Harness h;
    for (const LayoutCase& c : LAYOUTS) {
        SCOPED_TRACE(c.name);
        screen_check::fill_pattern();
        const Cells before = h.cells();
        int16_t result = 0;
        h.start([&] { result = box(0, c.buttons, "Titel", c.lines); });
        ASSERT_FALSE(h.done());
        EXPECT_EQ(h.ch(c.x, c.y), 0xDA);
        EXPECT_EQ(h.ch(c.x + c.width, c.y), 0xBF);
        EXPECT_EQ(h.ch(c.x, 18), 0xC0);
        EXPECT_EQ(h.ch(c.x + c.width, 18), 0xD9);
        EXPECT_TRUE(changes_within(before, h.cells(), c.x, c.y, c.x + c.width, 18));
        const std::size_t shown = c.lines.size() < 13 ? c.lines.size() : 13;
        for (std::size_t i = 0; i < shown; ++i) {
            std::string line = c.lines[i].substr(0, 76);
            EXPECT_EQ(h.text(c.x + 2, c.y + 3 + static_cast<int>(i), static_cast<int>(line.size())), line);
        }
        for (const char* key : {"j", "Enter", "Esc"})
            if (!h.done()) h.key(key);
        ASSERT_TRUE(h.done());
        EXPECT_TRUE(same_cells(before, h.cells()));
    }
}

// Two buttons right-aligned, two blanks apart, the last one ending one blank
// before the right frame line.
FRAKT_SCENARIO(MsgLayout, ButtonRow) {
    Harness h;
    h.start([] { msg_box(0, MSG_ENTER | MSG_ESC, "T", "kurz", nullptr); });
    EXPECT_EQ(h.text(20, 17, 40), "│ " + ENTER_LABEL + "  " + ESC_LABEL + " │");
    h.key("Esc");

    // Five buttons need 81 columns: the last one is left out, its key works.
    int16_t result = 0;
    h.start([&] { result = msg_box(0, 0x1F, "T", "x", nullptr); });
    EXPECT_EQ(h.text(6, 17, 68), "│ " + ENTER_LABEL + "  " + ESC_LABEL + "  < F1 = HILFE >  < J = JA > │");
    h.key("n");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(result, 5);
}

// Titles are centred in the bar; one longer than the bar is cut to it.
FRAKT_SCENARIO(MsgLayout, TitleInTheBar) {
    Harness h;
    struct {
        const char* title;
        int col;
        const char* shown;
    } cases[] = {
        {"Ein langer Titel", 34, "Ein langer T"},
        {"123456789012", 34, "123456789012"},
        {"Mitte", 37, "Mitte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        h.start([&] { msg_box(0, MSG_YES, c.title, "a", nullptr); });  // W = 13 at x = 33
        EXPECT_EQ(h.text(c.col, 13, static_cast<int>(std::string(c.shown).size())), c.shown);
        EXPECT_EQ(h.text(33, 13, 1), "│");
        EXPECT_EQ(h.text(46, 13, 1), "│");
        h.key("j");
        ASSERT_TRUE(h.done());
    }
}

// ------------------------------------------------------------------ colours

struct ColourCase {
    const char* name;
    PcAdapter adapter;
    int kind;
    uint8_t bar, button, text, frame;
};
// Printed by its name, not its address, so that the listed tests stay the
// same from run to run.
static void PrintTo(const ColourCase* c, std::ostream* os) { *os << c->name; }
const ColourCase COLOURS[] = {
    {"colour_kind0", PcAdapter::Color, 0, 0x0C, 0x17, 0x17, 0x17},
    {"colour_kind1", PcAdapter::Color, 1, 0x30, 0x30, 0x30, 0x17},
    {"colour_kind2", PcAdapter::Color, 2, 0x2F, 0x2F, 0x2F, 0x17},
    {"colour_kind3", PcAdapter::Color, 3, 0x0C, 0x17, 0x17, 0x17},
    {"mono_kind0", PcAdapter::Mono, 0, 0x70, 0x07, 0x07, 0x07},
    {"mono_kind1", PcAdapter::Mono, 1, 0x70, 0x70, 0x70, 0x07},
    {"mono_kind2", PcAdapter::Mono, 2, 0x70, 0x70, 0x70, 0x07},
};

const ColourCase* g_colour = nullptr;

// Box of kind k with Enter + Esc and one line: x = 20, y = 12.
void colour_case_body() {
    const ColourCase& c = *g_colour;
    Options o;
    o.adapter = c.adapter;
    Harness h(o);
    h.start([&] { msg_box(c.kind, MSG_ENTER | MSG_ESC, "Titel", "Text", nullptr); });
    for (int x = 21; x <= 58; ++x) EXPECT_EQ(h.attr(x, 13), c.bar) << "bar " << x;
    EXPECT_EQ(h.attr(22, 15), c.text);
    EXPECT_EQ(h.attr(22, 17), c.button);
    EXPECT_EQ(h.attr(57, 17), c.button);
    EXPECT_EQ(h.attr(20, 12), c.frame);
    EXPECT_EQ(h.attr(59, 15), c.frame);
    h.key("Esc");
    EXPECT_TRUE(h.done());
}

class MsgColours : public ::testing::TestWithParam<const ColourCase*> {};
TEST_P(MsgColours, AttributesOfTheParts) {
    g_colour = GetParam();
    frakt_test::run_scenario(&colour_case_body);
}
std::vector<const ColourCase*> colour_cases() {
    std::vector<const ColourCase*> v;
    for (const ColourCase& c : COLOURS) v.push_back(&c);
    return v;
}
INSTANTIATE_TEST_SUITE_P(Kinds, MsgColours, ::testing::ValuesIn(colour_cases()),
                         [](const auto& info) { return std::string(info.param->name); });

// --------------------------------------------------------- keys and clicks

struct KeyCase {
    const char* name;
    int buttons;
    const char* key;
    int16_t result;  // 0: ignored, the box stays
};
// Printed by its name, not its address, so that the listed tests stay the
// same from run to run.
static void PrintTo(const KeyCase* c, std::ostream* os) { *os << c->name; }
const KeyCase KEYS[] = {
    {"EnterWithEnter", MSG_ENTER | MSG_ESC, "Enter", 1},
    {"EscWithEsc", MSG_ENTER | MSG_ESC, "Esc", 2},
    {"EnterWithoutEnter", MSG_ESC, "Enter", 0},
    {"EscWithoutEsc", MSG_ENTER, "Esc", 0},
    {"F1WithHelp", MSG_HELP | MSG_ESC, "F1", 3},
    {"F1WithoutHelp", MSG_ENTER | MSG_ESC, "F1", 0},
    {"LowerJ", MSG_YES | MSG_NO, "j", 4},
    {"UpperJ", MSG_YES | MSG_NO, "J", 4},
    {"LowerN", MSG_YES | MSG_NO, "n", 5},
    {"UpperN", MSG_YES | MSG_NO, "N", 5},
    {"JWithOnlyNo", MSG_NO, "J", 4},
    {"NWithOnlyYes", MSG_YES, "n", 5},
    {"JWithoutYesNo", MSG_ENTER | MSG_ESC, "j", 0},
    {"OtherKey", 0x1F, "x", 0},
    {"HighBitsIgnored", 0xE0 | MSG_ESC, "Esc", 2},
    {"NoButtonGetsEnter", 0, "Enter", 1},
};

const KeyCase* g_key = nullptr;

void key_case_body() {
    const KeyCase& c = *g_key;
    Harness h;
    int16_t result = -1;
    h.start([&] { result = msg_box(0, c.buttons, "Frage", "Eine Zeile", nullptr); });
    ASSERT_FALSE(h.done());
    h.key(c.key);
    if (c.result == 0) {
        EXPECT_FALSE(h.done());
        EXPECT_NE(h.screen_text().find("Eine Zeile"), std::string::npos);  // still shown
    } else {
        ASSERT_TRUE(h.done());
        EXPECT_EQ(result, c.result);
    }
}

class MsgKeys : public ::testing::TestWithParam<const KeyCase*> {};
TEST_P(MsgKeys, KeyCloses) {
    g_key = GetParam();
    frakt_test::run_scenario(&key_case_body);
}
std::vector<const KeyCase*> key_cases() {
    std::vector<const KeyCase*> v;
    for (const KeyCase& c : KEYS) v.push_back(&c);
    return v;
}
INSTANTIATE_TEST_SUITE_P(Keys, MsgKeys, ::testing::ValuesIn(key_cases()),
                         [](const auto& info) { return std::string(info.param->name); });

struct ClickCase {
    const char* name;
    int buttons;
    int col, row;
    int16_t result;  // 0: ignored
};
// Printed by its name, not its address, so that the listed tests stay the
// same from run to run.
static void PrintTo(const ClickCase* c, std::ostream* os) { *os << c->name; }
// One button: the save error box, label in columns 39..55 of row 17. Two
// buttons: x = 20, Enter in 22..38, Esc in 41..57.
const ClickCase CLICKS[] = {
    {"FirstCharacter", MSG_ENTER, 39, 17, 1},
    {"LastCharacter", MSG_ENTER, 55, 17, 1},
    {"LeftOfTheLabel", MSG_ENTER, 38, 17, 0},
    {"RightOfTheLabel", MSG_ENTER, 56, 17, 0},
    {"RowAbove", MSG_ENTER, 45, 16, 0},
    {"BottomFrame", MSG_ENTER, 45, 18, 0},
    {"TwoButtonsFirst", MSG_ENTER | MSG_ESC, 22, 17, 1},
    {"TwoButtonsFirstEnd", MSG_ENTER | MSG_ESC, 38, 17, 1},
    {"TwoButtonsGapLeft", MSG_ENTER | MSG_ESC, 39, 17, 0},
    {"TwoButtonsGapRight", MSG_ENTER | MSG_ESC, 40, 17, 0},
    {"TwoButtonsSecond", MSG_ENTER | MSG_ESC, 41, 17, 2},
    {"TwoButtonsSecondEnd", MSG_ENTER | MSG_ESC, 57, 17, 2},
    {"TwoButtonsRightFrame", MSG_ENTER | MSG_ESC, 59, 17, 0},
    {"ButtonRowOutsideTheBox", MSG_ENTER | MSG_ESC, 5, 17, 0},
};

const ClickCase* g_click = nullptr;

void click_case_body() {
    const ClickCase& c = *g_click;
    Harness h;
    int16_t result = -1;
    const char* line = c.buttons == MSG_ENTER ? "Fehler beim Speichern der Datei " : "kurz";
    h.start([&] { result = msg_box(2, c.buttons, "Datei speichern", line, nullptr); });
    ASSERT_FALSE(h.done());
    h.click(c.col, c.row);
    if (c.result == 0) {
        EXPECT_FALSE(h.done());
    } else {
        ASSERT_TRUE(h.done());
        EXPECT_EQ(result, c.result);
    }
}

class MsgClicks : public ::testing::TestWithParam<const ClickCase*> {};
TEST_P(MsgClicks, ClickCloses) {
    g_click = GetParam();
    frakt_test::run_scenario(&click_case_body);
}
std::vector<const ClickCase*> click_cases() {
    std::vector<const ClickCase*> v;
    for (const ClickCase& c : CLICKS) v.push_back(&c);
    return v;
}
INSTANTIATE_TEST_SUITE_P(Clicks, MsgClicks, ::testing::ValuesIn(click_cases()),
                         [](const auto& info) { return std::string(info.param->name); });

// ---------------------------------------------------- mouse cursor, failures

// Shown while the box waits, and afterwards as it was at entry.
FRAKT_SCENARIO(MsgMouse, CursorShownWhileWaiting) {
    Harness h;
    for (bool shown_at_entry : {false, true}) {
        SCOPED_TRACE(shown_at_entry ? "shown at entry" : "hidden at entry");
        if (shown_at_entry)
            mou_show();
        else
            mou_hide();
        h.start([] { msg_box(0, MSG_ESC, "T", "Zeile", nullptr); });
        EXPECT_TRUE(h.mouse_cursor_shown());
        h.key("Esc");
        ASSERT_TRUE(h.done());
        EXPECT_EQ(h.mouse_cursor_shown(), shown_at_entry);
        EXPECT_EQ(mou_shown, shown_at_entry ? 1 : 0);
    }
}

// The box's own save failing: it is shown all the same, and closing it does
// not take the background of the window beneath off the stack.
FRAKT_SCENARIO(MsgMemory, FailedPushLeavesTheStackAlone) {
    Harness h;
    screen_check::fill_pattern();
    const Cells before = h.cells();
    Window outer;
    win_define(&outer, 10, 5, 60, 16, " Dialog ");
    ASSERT_EQ(win_push(&outer), 1);
    win_draw(&outer);
    SavedBackground* const top = win_stack;
    int16_t result = 0;
    h.start([&] {
        pc_heap_fail_nth(1);
        result = msg_box(0, MSG_ENTER, "Titel", "Die Zeile", nullptr);
    });
    ASSERT_FALSE(h.done());
    EXPECT_EQ(h.text(31, 15, 9), "Die Zeile");
    h.key("Enter");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(result, 1);
    EXPECT_EQ(win_stack, top);
    win_pop(&outer);
    win_release(&outer);
    EXPECT_TRUE(same_cells(before, h.cells()));
}

FRAKT_SCENARIO(MsgPutText, WritesWithTheAttributeAndHidesTheMouse) {
    Harness h;
    mou_show();
    screen_check::fill_pattern();
    Model m(h.cells());
    Window w;
    win_define(&w, 4, 6, 20, 5, nullptr);
    msg_put_text(&w, 1, 2, "abc", 0x4E);
    m.put_text(7, 8, "abc", 0x4E);
    msg_put_text(&w, 0, 73, "xyz", 0x1F);  // from column 78: cut at the edge
    m.put_text(78, 7, "xy", 0x1F);
    EXPECT_TRUE(same_cells(m.cells, h.cells()));
    EXPECT_EQ(mou_shown, 1);
}
