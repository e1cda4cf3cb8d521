// The mouse layer against the PC's mouse driver, checked through the record
// of interrupt 33h calls.
#include <functional>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "frakt/input/evt.h"
#include "frakt/input/mou.h"

using frakt_test::Harness;
using frakt_test::Options;

namespace {

// Keeps interrupt 33h calls in the order they were made, so an index such as calls[0] in the tests
// counts mouse driver calls alone and is not shifted by other interrupts in the record.
std::vector<PcCall> mouse_calls(const Harness& h) {
    std::vector<PcCall> out;
    for (const PcCall& c : h.calls())
        if (c.vector == 0x33) out.push_back(c);
    return out;
}

// The function number is AX on entry, so it is read from the in registers. The out registers hold
// the answer instead: after the reset AX is 0xFFFF there.
std::vector<uint16_t> mouse_functions(const Harness& h) {
    std::vector<uint16_t> out;
    for (const PcCall& c : mouse_calls(h)) out.push_back(c.in.ax);
    return out;
}

// ------------------------------------------------------------ result table
// Each case starts from a reset driver, runs its operations and gives the
// result of the last one; the driver functions they called are compared.
struct MouCase {
    // Also becomes the last part of the gtest test name, so it must be unique in the table and
    // made of letters, digits and underscores.
    const char* name;
    std::function<int()> run;
    int result;
    // Expected AX values in call order. The whole vector is compared, so an extra call fails a
    // case just as a missing or misplaced one does.
    std::vector<uint16_t> functions;
};
// Printed by its name, not its address, so that the listed tests stay the
// same from run to run.
static void PrintTo(const MouCase* c, std::ostream* os) { *os << c->name; }

// The tests hold pointers to these elements, which works because the table lives as long as the
// program. Show and hide return the visibility from before the call, and a call that would change
// nothing must not reach the driver: the second show in ShowWhenShown gives 1 and adds no second
// 0x01.
const MouCase MOU_CASES[] = {
    {"HideWhenHidden", [] { return mou_hide(); }, 0, {}},
    {"ShowWhenHidden", [] { return mou_show(); }, 0, {0x01}},
    {"ShowWhenShown", [] { mou_show(); return mou_show(); }, 1, {0x01}},
    {"HideWhenShown", [] { mou_show(); return mou_hide(); }, 1, {0x01, 0x02}},
    {"HideTwice", [] { mou_show(); mou_hide(); return mou_hide(); }, 0, {0x01, 0x02}},
    {"NestedHideKeepsTheOuterState",
     [] {
         mou_show();
         // outer is 1 here because the cursor was shown, and function 0x02 hides it. The inner
         // hide then finds it hidden and gives 0 without a call, so just the outer show runs. That
         // leaves 0x01, 0x02, 0x01 and mou_shown at 1.
         int outer = mou_hide();
         int inner = mou_hide();  // a nested routine: nothing to undo
         if (inner) mou_show();
         if (outer) mou_show();
         return int(mou_shown);
     },
     1, {0x01, 0x02, 0x01}},
    {"RestoreWithoutSave", [] { return mou_restore_state(); }, 0, {}},
    {"SaveThenRestore", [] { mou_save_state(); return mou_restore_state(); }, 1, {0x15, 0x16, 0x17}},
    {"RestoreTwice", [] { mou_save_state(); mou_restore_state(); return mou_restore_state(); }, 0,
     {0x15, 0x16, 0x17}},
    {"TextCoordsTwoKeepsCells", [] { return mou_text_coords(2); }, 1, {}},
    {"TextCoordsOff", [] { return mou_text_coords(0); }, 0, {}},
    {"TextCoordsOffThenTwo", [] { mou_text_coords(0); return mou_text_coords(2); }, 0, {}},
    {"TextCoordsOffThenOn", [] { mou_text_coords(0); return mou_text_coords(1); }, 1, {}},
    {"InitAgainCallsNothing", [] { return mou_init() > 0 ? 1 : 0; }, 1, {}},
    {"SoftReset", [] { return mou_soft_reset(); }, 0, {0x21}},
    {"GetPage", [] { return mou_get_page(); }, 0, {0x1E}},
    {"SetLimits", [] { mou_set_limits(0, 0, 79, 24); return 0; }, 0, {0x07, 0x08}},
};

// The scenario body takes no arguments, so the test parameter reaches it through this pointer. It
// has to be set before run_scenario is called.
const MouCase* g_case = nullptr;

void mou_case_body() {
    Harness h;
    // No case expects -99, so a run that never assigns the result cannot pass by accident.
    int result = -99;
    // The driver is reset before recording starts. Otherwise function 0x00 would head every list
    // in the table.
    h.start([] { mou_init(); });
    ASSERT_TRUE(h.done());
    ASSERT_EQ(mou_present, 1);
    h.record_calls(true);
    h.start([&] { result = g_case->run(); });
    ASSERT_TRUE(h.done());
    EXPECT_EQ(result, g_case->result);
    EXPECT_EQ(mouse_functions(h), g_case->functions);
}

class MouResult : public ::testing::TestWithParam<const MouCase*> {};

TEST_P(MouResult, ResultAndDriverCalls) {
    g_case = GetParam();
    frakt_test::run_scenario(&mou_case_body);
}

// Hands out addresses rather than copies, so that the parameter type is the pointer for which
// PrintTo is written.
std::vector<const MouCase*> all_cases() {
    std::vector<const MouCase*> v;
    for (const MouCase& c : MOU_CASES) v.push_back(&c);
    return v;
}

INSTANTIATE_TEST_SUITE_P(Driver, MouResult, ::testing::ValuesIn(all_cases()),
                         [](const auto& info) { return std::string(info.param->name); });

// ------------------------------------------------------------ first use
FRAKT_SCENARIO(Mou, FirstUseResetsOnce) {
    Options o;
    // Recording has to be on from the moment the harness is built, because the call of interest is
    // the very first one to the driver.
    o.record_calls = true;
    Harness h(o);
    EXPECT_EQ(mou_initialised, 0);
    EXPECT_EQ(mou_cells, 1);
    EXPECT_EQ(mou_state_buffer, nullptr);
    int shown = -1;
    // Nobody calls mou_init here: the first mou_show has to do the reset itself. The list below
    // therefore starts with one 0x00, and the hide and show that follow add 0x02 and 0x01 without
    // a second reset.
    h.start([&] { shown = mou_show(); mou_hide(); mou_show(); });
    ASSERT_TRUE(h.done());
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(mou_initialised, 1);
    EXPECT_EQ(mou_present, 1);
    EXPECT_GE(mou_button_count, 2);
    EXPECT_EQ(mouse_functions(h), (std::vector<uint16_t>{0x00, 0x01, 0x02, 0x01}));
    auto calls = mouse_calls(h);
    ASSERT_FALSE(calls.empty());
    // The reset answers 0xFFFF in AX when a driver is installed and gives the number of buttons in
    // BX, which is where mou_button_count must come from.
    EXPECT_EQ(calls[0].out.ax, 0xFFFF);
    EXPECT_EQ(int16_t(calls[0].out.bx), mou_button_count);
    EXPECT_TRUE(h.mouse_cursor_shown());
}

// ------------------------------------------------------------ coordinates
FRAKT_SCENARIO(Mou, DriverPixelsBecomeCells) {
    Harness h;
    h.start([] { mou_init(); });
    // The driver counts in pixels of a 640 by 200 screen, 8 to a text cell each way. 639 / 8 gives
    // column 79 and 199 / 8 gives row 24, the last cell of the screen.
    h.mouse_driver(639, 199, MOU_RIGHT);
    uint16_t col = 0, row = 0;
    int16_t buttons = 0;
    h.start([&] { mou_get_state(&col, &row, &buttons); });
    ASSERT_TRUE(h.done());
    EXPECT_EQ(col, 79);
    EXPECT_EQ(row, 24);
    EXPECT_EQ(buttons, MOU_RIGHT);

    h.mouse_driver(87, 47, 0);  // last pixel of cell 10,5
    h.start([&] { mou_get_state(&col, &row, &buttons); });
    // The remainder is dropped: 87 / 8 is 10 and 47 / 8 is 5. Rounding to the nearest cell would
    // give 11 and 6.
    EXPECT_EQ(col, 10);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(buttons, 0);

    h.start([&] {
        // The pointer has not moved since the last query. Only the conversion is switched off, so
        // the same position now comes back as the raw 87 and 47.
        mou_text_coords(0);
        mou_get_state(&col, &row, &buttons);
    });
    EXPECT_EQ(col, 87);
    EXPECT_EQ(row, 47);
}

FRAKT_SCENARIO(Mou, CellsBecomeDriverPixels) {
    Harness h;
    h.start([] { mou_init(); });
    h.record_calls(true);
    h.start([] {
        mou_set_pos(10, 5);
        mou_set_limits(1, 2, 78, 23);
    });
    ASSERT_TRUE(h.done());
    auto calls = mouse_calls(h);
    // One call for the position and two for the limits, since the driver takes the horizontal
    // range (0x07) and the vertical range (0x08) separately.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].in.ax, 0x04);
    EXPECT_EQ(calls[0].in.cx, 80);
    EXPECT_EQ(calls[0].in.dx, 40);
    EXPECT_EQ(calls[1].in.ax, 0x07);
    EXPECT_EQ(calls[1].in.cx, 8);
    // 78 * 8 is 624, the first pixel of the last allowed cell and not its last pixel, 631. The
    // lower bound for rows works alike: 23 * 8 is 184.
    EXPECT_EQ(calls[1].in.dx, 624);
    EXPECT_EQ(calls[2].in.ax, 0x08);
    EXPECT_EQ(calls[2].in.cx, 16);
    EXPECT_EQ(calls[2].in.dx, 184);

    // The driver moved the pointer there.
    uint16_t col = 0, row = 0;
    int16_t buttons = 0;
    h.start([&] { mou_get_state(&col, &row, &buttons); });
    EXPECT_EQ(col, 10);
    EXPECT_EQ(row, 5);

    // Switching recording on again starts an empty record. The size of 1 checked below depends on
    // it, as the earlier calls would otherwise still be counted.
    h.record_calls(true);
    h.start([] {
        mou_text_coords(0);
        mou_set_pos(333, 111);
    });
    calls = mouse_calls(h);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].in.cx, 333);
    EXPECT_EQ(calls[0].in.dx, 111);
}

FRAKT_SCENARIO(Mou, PassThroughRegisters) {
    Harness h;
    h.start([] { mou_init(); });
    h.record_calls(true);
    int16_t version = 0;
    h.start([&] {
        mou_soft_cursor(0x77FF, 0x7700);
        mou_hard_cursor(6, 7);
        mou_set_ratio(8, 16);
        mou_set_threshold(64);
        mou_set_page(0);
        version = mou_version();
    });
    ASSERT_TRUE(h.done());
    auto calls = mouse_calls(h);
    ASSERT_EQ(calls.size(), 6u);
    struct Want {
        uint16_t ax, bx, cx, dx;
    };
    // One row for each wrapper, in the order they were called above. Both cursor kinds use
    // function 0x0A and differ in BX, 0 for the software and 1 for the hardware cursor. Zeros are
    // compared too, so a stray value in an unused register fails.
    const Want want[] = {
        {0x0A, 0, 0x77FF, 0x7700}, {0x0A, 1, 6, 7}, {0x0F, 0, 8, 16},
        {0x13, 0, 0, 64},          {0x1D, 0, 0, 0}, {0x24, 0, 0, 0},
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].in.ax, want[i].ax);
        EXPECT_EQ(calls[i].in.bx, want[i].bx);
        EXPECT_EQ(calls[i].in.cx, want[i].cx);
        EXPECT_EQ(calls[i].in.dx, want[i].dx);
    }
    const Regs& v = calls[5].out;
    // The major number is in BH and the minor in BL, so 8 and 20 would give 820. The expected
    // value is built from the recorded answer and does not depend on which version the driver
    // reports.
    EXPECT_EQ(version, v.bh() * 100 + v.bl());
    EXPECT_GT(version, 0);
}

// The counters of presses and releases, and where the last one happened, in
// cells; the program saw the click in its event loop first.
FRAKT_SCENARIO(Mou, PressAndReleaseCounters) {
    Harness h;
    // start returns while the program still waits in evt_wait. The click sent afterwards delivers
    // the events, and done() then shows that the loop saw the button go up.
    h.start([] {
        InputEvent ev{};
        while (evt_wait(&ev) != EVT_LEFT_UP) {
        }
    });
    h.click(12, 7);
    ASSERT_TRUE(h.done());
    uint16_t col = 0, row = 0;
    int16_t status = -1, count = -1;
    h.start([&] { mou_press_info(&col, &row, &status, &count, 0); });
    ASSERT_TRUE(h.done());
    EXPECT_EQ(count, 1);
    EXPECT_EQ(col, 12);
    EXPECT_EQ(row, 7);
    EXPECT_EQ(status, 0);
    h.start([&] { mou_release_info(&col, &row, &status, &count, 0); });
    EXPECT_EQ(count, 1);
    EXPECT_EQ(col, 12);
    EXPECT_EQ(row, 7);
    // Asking a second time separates the two parts of the answer: the count starts again from 0,
    // but the place of the last press stays 12,7.
    h.start([&] { mou_press_info(&col, &row, &status, &count, 0); });
    EXPECT_EQ(count, 0);  // the query reset the counter
    EXPECT_EQ(col, 12);
    EXPECT_EQ(row, 7);
}

// A click made while the program does not poll the mouse position is still
// counted: the driver's press counter follows the hand, not the polls.
FRAKT_SCENARIO(Mou, PressCountedWithoutPositionPolls) {
    Harness h;
    h.start([] { mou_init(); });
    h.click(12, 7);
    // Moves the pointer away before the query, so the expected 12,7 can come only from the press
    // itself and not from the current position.
    h.mouse_move(30, 3);
    uint16_t col = 0, row = 0;
    int16_t status = -1, count = -1;
    h.start([&] { mou_press_info(&col, &row, &status, &count, 0); });
    ASSERT_TRUE(h.done());
    EXPECT_EQ(count, 1);
    EXPECT_EQ(col, 12);
    EXPECT_EQ(row, 7);
}

// ------------------------------------------------------------ saved state
FRAKT_SCENARIO(Mou, SaveStateBufferFromTheHeap) {
    Harness h;
    h.start([] { mou_init(); });
    h.record_calls(true);
    // Taken after mou_init, so the differences below show what saving and restoring the state do
    // to the heap and nothing else.
    const PcHeapStats before = pc_heap_stats();
    int16_t saved = 0;
    h.start([&] { saved = mou_save_state(); });
    ASSERT_TRUE(h.done());
    EXPECT_EQ(saved, 1);
    ASSERT_NE(mou_state_buffer, nullptr);
    auto calls = mouse_calls(h);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].in.ax, 0x15);
    // Function 0x15 returns in BX how many bytes the driver needs. The buffer is allocated with
    // exactly that size and passed to 0x16 in ES with offset 0.
    const uint16_t size = calls[0].out.bx;
    EXPECT_GT(size, 0);
    EXPECT_EQ(calls[1].in.ax, 0x16);
    EXPECT_EQ(calls[1].in.es, mou_state_buffer);
    EXPECT_EQ(calls[1].in.dx, 0);
    const PcHeapStats held = pc_heap_stats();
    EXPECT_EQ(held.blocks_in_use, before.blocks_in_use + 1);
    EXPECT_EQ(held.bytes_in_use, before.bytes_in_use + size);

    // A second save replaces the first buffer instead of losing it.
    h.start([&] { saved = mou_save_state(); });
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(pc_heap_stats().blocks_in_use, held.blocks_in_use);

    // Restoring frees the buffer and clears mou_state_buffer, so the address is kept here first.
    // Afterwards it serves for comparison and must not be dereferenced.
    void* buffer = mou_state_buffer;
    h.record_calls(true);
    int16_t restored = 0;
    h.start([&] { restored = mou_restore_state(); });
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(mou_state_buffer, nullptr);
    calls = mouse_calls(h);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].in.ax, 0x17);
    EXPECT_EQ(calls[0].in.es, buffer);
    EXPECT_EQ(calls[0].in.dx, 0);
    EXPECT_EQ(pc_heap_stats().blocks_in_use, before.blocks_in_use);
}

// The driver state comes back: the cursor position and its visibility.
FRAKT_SCENARIO(Mou, RestoreBringsTheDriverStateBack) {
    Harness h;
    h.start([] {
        mou_show();
        mou_set_pos(10, 5);
        mou_save_state();
        // Position and visibility are both changed after the save. Without this the checks below
        // would hold even if the restore did nothing.
        mou_set_pos(50, 20);
        mou_hide();
    });
    ASSERT_TRUE(h.done());
    EXPECT_FALSE(h.mouse_cursor_shown());
    uint16_t col = 0, row = 0;
    int16_t buttons = 0;
    h.start([&] {
        mou_restore_state();
        mou_get_state(&col, &row, &buttons);
    });
    ASSERT_TRUE(h.done());
    EXPECT_EQ(col, 10);
    EXPECT_EQ(row, 5);
    EXPECT_TRUE(h.mouse_cursor_shown());
}

FRAKT_SCENARIO(Mou, SaveStateWithoutMemory) {
    Harness h;
    h.start([] { mou_init(); });
    h.record_calls(true);
    const PcHeapStats before = pc_heap_stats();
    // Makes the next allocation fail, which is the state buffer. The size query 0x15 comes before
    // it and is still recorded, but neither 0x16 nor 0x17 may follow, since there is no buffer to
    // save to or restore from.
    pc_heap_fail_nth(1);
    int16_t saved = -1, restored = -1;
    h.start([&] {
        saved = mou_save_state();
        restored = mou_restore_state();
    });
    ASSERT_TRUE(h.done());
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(mou_state_buffer, nullptr);
    EXPECT_EQ(restored, 0);
    EXPECT_EQ(mouse_functions(h), (std::vector<uint16_t>{0x15}));
    EXPECT_EQ(pc_heap_stats().blocks_in_use, before.blocks_in_use);
}

// ------------------------------------------------------------ no driver
FRAKT_SCENARIO(Mou, WithoutDriverOnlyTheResetIsCalled) {
    Options o;
    o.mouse = false;
    o.record_calls = true;
    Harness h(o);
    struct Results {
        int init = -9, show = -9, hide = -9, page = -9, soft = -9, version = -9, save = -9,
            restore = -9, coords_off = -9, coords_on = -9;
    } r;
    // Odd, differing start values: the calls must leave their output parameters alone when there
    // is no driver, and any write or mix-up shows in the comparisons below.
    uint16_t col = 0xAAAA, row = 0xBBBB;
    int16_t buttons = 0x0CCC, status = 0x0DDD, count = 0x0EEE, mh = 0x0111, mv = 0x0222;
    h.start([&] {
        r.init = mou_init();
        r.show = mou_show();
        r.hide = mou_hide();
        mou_get_state(&col, &row, &buttons);
        mou_set_pos(10, 5);
        mou_press_info(&col, &row, &status, &count, 0);
        mou_release_info(&col, &row, &status, &count, 0);
        mou_set_limits(0, 0, 79, 24);
        mou_soft_cursor(0xFFFF, 0x7700);
        mou_hard_cursor(6, 7);
        mou_motion(&mh, &mv);
        mou_set_ratio(8, 16);
        mou_set_threshold(64);
        r.save = mou_save_state();
        r.restore = mou_restore_state();
        mou_set_page(1);
        r.page = mou_get_page();
        r.soft = mou_soft_reset();
        r.coords_off = mou_text_coords(0);
        r.coords_on = mou_text_coords(1);
        r.version = mou_version();
    });
    ASSERT_TRUE(h.done());
    EXPECT_EQ(r.init, 0);
    EXPECT_EQ(mou_present, 0);
    // With no driver, show answers as if the cursor were already shown and hide as if it were
    // already hidden. A caller that undoes its own change according to the result therefore has
    // nothing to undo.
    EXPECT_EQ(r.show, 1);
    EXPECT_EQ(r.hide, 0);
    EXPECT_EQ(r.page, -1);
    EXPECT_EQ(r.soft, 1);
    EXPECT_EQ(r.version, 0);
    EXPECT_EQ(r.save, 0);
    EXPECT_EQ(r.restore, 0);
    EXPECT_EQ(r.coords_off, 1);  // unchanged
    EXPECT_EQ(r.coords_on, 1);
    EXPECT_EQ(mou_state_buffer, nullptr);
    EXPECT_EQ(col, 0xAAAA);
    EXPECT_EQ(row, 0xBBBB);
    EXPECT_EQ(buttons, 0x0CCC);
    EXPECT_EQ(status, 0x0DDD);
    EXPECT_EQ(count, 0x0EEE);
    EXPECT_EQ(mh, 0x0111);
    EXPECT_EQ(mv, 0x0222);

    // The event loop asks no more of the missing driver either.
    InputEvent ev{};
    int kind = 0;
    h.start([&] { kind = evt_wait(&ev); });
    // The wait must sleep through the move and the press, which no driver reports, and end with
    // the key.
    h.mouse_move(10, 5);
    h.mouse_press(10, 5);
    h.key("x");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(kind, EVT_KEY);
    // A failed reset is remembered: neither the calls above nor the event loop try function 0x00
    // again.
    EXPECT_EQ(mouse_functions(h), (std::vector<uint16_t>{0x00}));
    EXPECT_FALSE(h.mouse_cursor_shown());
}

// evt_wait resets the driver itself when nobody did, so the mouse works from
// the first wait.
FRAKT_SCENARIO(Mou, EventLoopInitialisesTheMouse) {
    Harness h;
    InputEvent ev{};
    int kind = 0;
    h.start([&] { kind = evt_wait(&ev); });
    // Checked before any input arrives, so the reset must have happened on entering the wait and
    // not on the first mouse event.
    EXPECT_EQ(mou_initialised, 1);
    h.mouse_press(10, 5);
    ASSERT_TRUE(h.done());
    EXPECT_EQ(kind, EVT_LEFT_DOWN);
}

}  // namespace
