// The order and content of the events evt_wait reports for input sequences.
//
// Each case runs in a process of its own (module state starts clean): the
// program thread loops on evt_wait and writes down every event until Esc;
// the test feeds the case's input, then Esc, and compares the events.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "pc/bios/keynames.h"
#include "frakt/input/evt.h"
#include "frakt/input/mou.h"
#include "pc/bios/keys.h"

using frakt_test::Harness;
using frakt_test::Options;

namespace {

std::string describe(int kind, const InputEvent& ev) {
    std::ostringstream s;
    switch (kind) {
    case EVT_KEY: s << "key:" << ev.key; break;
    case EVT_ALT_DOWN: s << "alt-down"; break;
    case EVT_ALT_UP: s << "alt-up"; break;
    case EVT_MOUSE_MOVE: s << "move:" << ev.col << "," << ev.row; break;
    case EVT_LEFT_DOWN: s << "down:" << ev.col << "," << ev.row; break;
    case EVT_LEFT_UP: s << "up:" << ev.col << "," << ev.row; break;
    default: s << "kind " << kind; break;
    }
    return s.str();
}

HostInput mouse_at(int col, int row, uint8_t buttons) {
    return pc_input_mouse(static_cast<int16_t>(col * 8), static_cast<int16_t>(row * 8), buttons);
}

struct EventCase {
    const char* name;
    bool mouse;
    std::function<void(Harness&)> input;
    std::vector<std::string> expected;
};
// Printed by its name, not its address, so that the listed tests stay the
// same from run to run.
static void PrintTo(const EventCase* c, std::ostream* os) { *os << c->name; }

const EventCase EVENT_CASES[] = {
    {"AltAlone", true, [](Harness& h) { h.key("Alt"); }, {"alt-down", "alt-up"}},
    {"AltDownAndUpSeparately", true, [](Harness& h) { h.key("AltDown").key("AltUp"); },
     {"alt-down", "alt-up"}},
    {"AltD", true, [](Harness& h) { h.key("Alt+D"); }, {"alt-down", "key:288", "alt-up"}},
    {"AltDigit", true, [](Harness& h) { h.key("Alt+1"); }, {"alt-down", "key:376", "alt-up"}},
    // Alt goes up while a key waits: the release is no Alt-alone event, the
    // keys arrive as keys.
    {"AltUpWhileAKeyWaits", true,
     [](Harness& h) {
         h.key("AltDown");
         // Alt+D and x are in the keyboard buffer when the program next finds
         // Alt released: the release is no Alt-alone event.
         for (uint16_t word : {uint16_t(0x2000), uint16_t(0x2D78)}) {
             Regs r;
             r.set_ah(0x05);
             r.cx = word;
             pc_int(0x16, r);
         }
         h.key("AltUp");
     },
     {"alt-down", "key:288", "key:120"}},
    {"PlainLetters", true, [](Harness& h) { h.keys("a Z 5"); }, {"key:97", "key:90", "key:53"}},
    {"ExtendedAndControlKeys", true,
     [](Harness& h) { h.keys("F1 F10 Shift+Tab Up Down Left Right Home End PgUp PgDn Ins Del"); },
     {"key:315", "key:324", "key:271", "key:328", "key:336", "key:331", "key:333", "key:327",
      "key:335", "key:329", "key:337", "key:338", "key:339"}},
    {"CharacterKeys", true, [](Harness& h) { h.keys("Enter Tab Backspace Ctrl+U Ctrl+Y Space"); },
     {"key:13", "key:9", "key:8", "key:21", "key:25", "key:32"}},
    {"CtrlArrows", true, [](Harness& h) { h.keys("Ctrl+Left Ctrl+Right"); }, {"key:371", "key:372"}},
    {"KeysArrivingTogether", true,
     [](Harness& h) {
         h.post_key("a").post_key("b").post_key("F1");
         h.settle();
     },
     {"key:97", "key:98", "key:315"}},
    {"MoveWithinACellAndToTheNext", true,
     [](Harness& h) {
         h.mouse_move(10, 5);
         h.mouse_driver(10 * 8 + 7, 5 * 8 + 7, 0);  // same cell
         h.mouse_driver(10 * 8 + 3, 5 * 8 + 1, 0);
         h.mouse_driver(11 * 8, 5 * 8 + 7, 0);      // next column
         h.mouse_driver(11 * 8, 6 * 8, 0);          // next row
     },
     {"move:10,5", "move:11,5", "move:11,6"}},
    {"PressWhileMoving", true,
     [](Harness& h) {
         h.mouse_move(10, 5);
         h.mouse_press(12, 7);
         h.mouse_release(12, 7);
     },
     {"move:10,5", "down:12,7", "move:12,7", "up:12,7"}},
    {"ReleaseWhileMoving", true,
     [](Harness& h) {
         h.mouse_press(10, 5);
         h.mouse_release(20, 9);
     },
     {"down:10,5", "move:10,5", "up:20,9", "move:20,9"}},
    {"DragWithTheLeftButton", true,
     [](Harness& h) {
         h.mouse_press(10, 5);
         h.mouse_buttons(11, 5, MOU_LEFT);
         h.mouse_buttons(12, 6, MOU_LEFT);
         h.mouse_release(12, 6);
     },
     {"down:10,5", "move:10,5", "move:11,5", "move:12,6", "up:12,6"}},
    {"RightAndMiddleButtons", true,
     [](Harness& h) {
         h.mouse_move(10, 5);
         h.mouse_buttons(10, 5, MOU_RIGHT);
         h.mouse_buttons(10, 5, 0);
         h.mouse_buttons(10, 5, MOU_MIDDLE);
         h.mouse_buttons(10, 5, MOU_RIGHT | MOU_MIDDLE);
         h.mouse_buttons(10, 5, 0);
     },
     {"move:10,5"}},
    {"LeftWhileRightHeld", true,
     [](Harness& h) {
         h.mouse_move(10, 5);
         h.mouse_buttons(10, 5, MOU_RIGHT);
         h.mouse_buttons(10, 5, MOU_RIGHT | MOU_LEFT);
         h.mouse_buttons(10, 5, MOU_RIGHT);
     },
     {"move:10,5", "down:10,5", "up:10,5"}},
    {"PressAndReleaseArrivingTogether", true,
     [](Harness& h) {
         h.mouse_move(10, 5);
         h.post(mouse_at(10, 5, MOU_LEFT));
         h.post(mouse_at(10, 5, 0));
         h.settle();
     },
     {"move:10,5", "down:10,5", "up:10,5"}},
    // A button change outranks an Alt change, and that a key, in the same
    // pass; the key typed with Alt held is Alt+Q.
    {"PressAltAndKeyArrivingTogether", true,
     [](Harness& h) {
         h.mouse_move(10, 5);
         h.post(mouse_at(10, 5, MOU_LEFT));
         h.post_key("AltDown");
         h.post_key("q");
         h.settle();
         h.key("AltUp");
     },
     {"move:10,5", "down:10,5", "alt-down", "key:272", "alt-up"}},
    // Cell 0,0 with the button up looks like an empty memory: the next
    // position is taken over without an event.
    {"TopLeftCornerForgetsThePosition", true,
     [](Harness& h) {
         h.mouse_move(10, 5);
         h.mouse_move(0, 0);
         h.mouse_move(3, 3);
         h.mouse_move(4, 3);
     },
     {"move:10,5", "move:0,0", "move:4,3"}},
    {"NoMouse", false,
     [](Harness& h) {
         h.mouse_move(10, 5);
         h.mouse_press(12, 7);
         h.mouse_release(12, 7);
         h.mouse_buttons(3, 3, MOU_RIGHT);
         h.key("a");
         h.mouse_move(20, 20);
         h.key("Alt");
     },
     {"key:97", "alt-down", "alt-up"}},
};

const EventCase* g_case = nullptr;

// Marks in the event record that show whether evt_wait wrote the mouse
// members.
constexpr uint16_t MARK_COL = 0x1234, MARK_ROW = 0x5678;
constexpr int16_t MARK_BUTTONS = 0x0F0F;

void event_case_body() {
    const EventCase& c = *g_case;
    Options options;
    options.mouse = c.mouse;
    Harness h(options);
    std::vector<std::string> got;
    InputEvent ev{};
    ev.col = MARK_COL;
    ev.row = MARK_ROW;
    ev.buttons = MARK_BUTTONS;
    h.start([&] {
        for (;;) {
            int kind = evt_wait(&ev);
            if (kind == EVT_KEY && ev.key == KEY_ESC) return;
            got.push_back(describe(kind, ev));
            if (got.size() > 100) return;  // runaway loop
        }
    });
    ASSERT_FALSE(h.done()) << "evt_wait returned without input";
    c.input(h);
    ASSERT_FALSE(h.done());
    h.key("Esc");
    EXPECT_EQ(got, c.expected);
    ASSERT_TRUE(h.done());
    if (!c.mouse) {
        EXPECT_EQ(ev.col, MARK_COL);
        EXPECT_EQ(ev.row, MARK_ROW);
        EXPECT_EQ(ev.buttons, MARK_BUTTONS);
    }
}

class EvtOrder : public ::testing::TestWithParam<const EventCase*> {};

TEST_P(EvtOrder, EventsInOrder) {
    g_case = GetParam();
    frakt_test::run_scenario(&event_case_body);
}

std::vector<const EventCase*> all_cases() {
    std::vector<const EventCase*> v;
    for (const EventCase& c : EVENT_CASES) v.push_back(&c);
    return v;
}

INSTANTIATE_TEST_SUITE_P(Sequences, EvtOrder, ::testing::ValuesIn(all_cases()),
                         [](const auto& info) { return std::string(info.param->name); });

// The members besides the kind: shift flags and clock of the last poll, key 0
// for every event that is no key.
FRAKT_SCENARIO(Evt, ShiftTicksAndKeyMembers) {
    Harness h;
    h.set_ticks(1000);
    InputEvent ev{};
    int kind = 0;
    h.start([&] { kind = evt_wait(&ev); });
    h.key("AltDown");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(kind, EVT_ALT_DOWN);
    EXPECT_EQ(ev.key, 0);
    EXPECT_TRUE(ev.shift & KBD_ALT);
    EXPECT_EQ(ev.ticks, 1000u);

    h.set_ticks(0x12345);
    ev.key = 999;
    h.start([&] { kind = evt_wait(&ev); });
    h.key("AltUp");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(kind, EVT_ALT_UP);
    EXPECT_EQ(ev.key, 0);  // cleared even though no key came
    EXPECT_FALSE(ev.shift & KBD_ALT);
    EXPECT_EQ(ev.ticks, 0x12345u);

    ev.key = 999;
    h.start([&] { kind = evt_wait(&ev); });
    h.mouse_move(30, 10);
    ASSERT_TRUE(h.done());
    EXPECT_EQ(kind, EVT_MOUSE_MOVE);
    EXPECT_EQ(ev.key, 0);
    EXPECT_EQ(ev.buttons, 0);

    h.start([&] { kind = evt_wait(&ev); });
    h.mouse_buttons(30, 10, MOU_LEFT | MOU_RIGHT);
    ASSERT_TRUE(h.done());
    EXPECT_EQ(kind, EVT_LEFT_DOWN);
    EXPECT_EQ(ev.buttons, MOU_LEFT | MOU_RIGHT);
}

// A key typed before evt_wait is called is the first event.
FRAKT_SCENARIO(Evt, KeyWaitingBeforeTheCall) {
    Harness h;
    h.post_key("b");
    InputEvent ev{};
    int kind = 0;
    h.start([&] { kind = evt_wait(&ev); });
    ASSERT_TRUE(h.done());
    EXPECT_EQ(kind, EVT_KEY);
    EXPECT_EQ(ev.key, 'b');
}

// kbd_read_key returns at once when nothing waits, else the key.
FRAKT_SCENARIO(Kbd, ReadKeyDoesNotWait) {
    Harness h;
    KeyCode k = 1;
    h.start([&] { k = kbd_read_key(); });
    ASSERT_TRUE(h.done());
    EXPECT_EQ(k, 0);
    h.post_key("F10");
    h.start([&] { k = kbd_read_key(); });
    ASSERT_TRUE(h.done());
    EXPECT_EQ(k, KEY_F10);
}

FRAKT_SCENARIO(Clk, TicksSinceMidnight) {
    Harness h;
    h.set_ticks(0x0017FFFF);
    uint32_t t = 0;
    h.start([&] { t = clk_ticks(); });
    ASSERT_TRUE(h.done());
    EXPECT_EQ(t, 0x0017FFFFu);
}

}  // namespace
