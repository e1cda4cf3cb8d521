// Mouse driver (33h): the functions the program's mouse layer uses, their
// registers, and the driver's virtual screen.
#include <vector>

#include "pc/core_fixture.h"

namespace {

// Runs the mouse driver through interrupt 33h and checks its answers against posted host input and
// the screen snapshot. The fixture resets the driver before each test, so a test starts with the
// cursor hidden and centred. Most tests post a host event, call state() so that a driver call
// follows it, then read positions, counters or visibility. The last test starts a PC without a
// mouse by itself, because this SetUp insists on a driver.
class MouseTest : public PcTest {
protected:
    void SetUp() override {
        PcTest::SetUp();
        // The base SetUp has to come first, since the interrupt needs a running PC. A failed
        // ASSERT here keeps the test body from running.
        Regs r = call(0x33, 0x0000);
        ASSERT_EQ(r.ax, 0xFFFF);
    }
    static Regs state() { return call(0x33, 0x0003); }
    // Asks the snapshot rather than the driver's registers, so it tells what a host would draw.
    static bool shown() {
        PcScreen s;
        pc_screen_snapshot(s);
        return s.mouse_visible;
    }
};

TEST_F(MouseTest, ResetAnswersPresenceAndButtonsAndCentresTheHiddenCursor) {
    Regs r = call(0x33, 0x0000);
    EXPECT_EQ(r.ax, 0xFFFF);
    EXPECT_EQ(r.bx, 2);
    Regs s = state();
    // The virtual screen is 640 by 200 whatever the text columns, so its centre is 320, 100.
    EXPECT_EQ(s.cx, 320);
    EXPECT_EQ(s.dx, 100);
    EXPECT_EQ(s.bx, 0);
    EXPECT_FALSE(shown());
    Regs soft = call(0x33, 0x0021);
    EXPECT_EQ(soft.ax, 0xFFFF);
    EXPECT_EQ(soft.bx, 2);
}

TEST_F(MouseTest, ShowAndHideFollowTheDriversCounter) {
    struct Step {
        uint16_t fn;
        bool visible;
    };
    // Hidden after the reset (-1); show brings it to 0 and never past it;
    // each hide needs a show of its own.
    const Step steps[] = {{0x01, true}, {0x01, true}, {0x02, false}, {0x01, true},
                          {0x02, false}, {0x02, false}, {0x01, false}, {0x01, true}};
    int i = 0;
    // The counter goes 0, 0, -1, 0, -1, -2, -1, 0 through the steps, and the cursor is visible
    // only at 0. The seventh step is a show that still leaves it hidden.
    for (const Step& s : steps) {
        call(0x33, s.fn);
        EXPECT_EQ(shown(), s.visible) << "step " << i;
        ++i;
    }
}

TEST_F(MouseTest, HostPositionAndButtonsAreReportedAndClampedToTheLimits) {
    post({mouse(639, 199, 1)});
    Regs s = state();
    EXPECT_EQ(s.bx, 1);
    EXPECT_EQ(s.cx, 639);
    EXPECT_EQ(s.dx, 199);
    // Each axis is clamped by itself: 2000 becomes 639 and -5 becomes 0. Of the buttons 7, the low
    // two bits remain, giving 3.
    post({mouse(2000, -5, 7)});
    s = state();
    EXPECT_EQ(s.cx, 639);
    EXPECT_EQ(s.dx, 0);
    EXPECT_EQ(s.bx, 3) << "two buttons: the middle bit is not reported";

    // The limits are sorted, so 400 and 100 mean 100 to 400. New limits also move the cursor at
    // once, without host input: x goes from 639 to 400 and y from 0 to 50.
    call(0x33, 0x0007, 0, 400, 100);  // left, right swapped on purpose
    call(0x33, 0x0008, 0, 50, 60);
    s = state();
    EXPECT_EQ(s.cx, 400);
    EXPECT_EQ(s.dx, 50);
    // A position set by the program is clamped like one from the host: 10, 10 becomes 100, 50.
    call(0x33, 0x0004, 0, 10, 10);
    s = state();
    EXPECT_EQ(s.cx, 100);
    EXPECT_EQ(s.dx, 50);
}

TEST_F(MouseTest, PressAndReleaseCountersKeepEveryEdge) {
    // The driver is called after each event, so it sees every press and release as a change of its
    // own.
    post({mouse(80, 40, 1)});
    state();
    post({mouse(88, 48, 0)});
    state();
    post({mouse(96, 56, 1)});
    state();
    post({mouse(100, 60, 0)});
    state();
    Regs p = call(0x33, 0x0005, 0);
    EXPECT_EQ(p.ax, 0);   // buttons now
    EXPECT_EQ(p.bx, 2);   // two presses
    EXPECT_EQ(p.cx, 96);  // the last one's position
    EXPECT_EQ(p.dx, 56);
    EXPECT_EQ(call(0x33, 0x0005, 0).bx, 0) << "reading clears the count";
    // Releases have their own count and position, which reading the presses did not clear.
    Regs rel = call(0x33, 0x0006, 0);
    EXPECT_EQ(rel.bx, 2);
    EXPECT_EQ(rel.cx, 100);
    EXPECT_EQ(call(0x33, 0x0005, 1).bx, 0) << "the right button was never pressed";
}

TEST_F(MouseTest, MotionCountersInMickeys) {
    // Reading clears the counters, so this call makes the test count from zero.
    call(0x33, 0x000B);
    post({mouse(320 + 16, 100 + 8, 0)});
    state();
    Regs m = call(0x33, 0x000B);
    EXPECT_EQ(int16_t(m.cx), 16);  // 8 mickeys per 8 pixels across
    EXPECT_EQ(int16_t(m.dx), 16);  // 16 per 8 down
    m = call(0x33, 0x000B);
    EXPECT_EQ(m.cx, 0);
    // Sets 16 mickeys per 8 pixels across and 8 per 8 down. Going back 16 pixels left then counts
    // -32, and 8 pixels up counts -8.
    call(0x33, 0x000F, 0, 16, 8);
    post({mouse(320, 100, 0)});
    state();
    m = call(0x33, 0x000B);
    EXPECT_EQ(int16_t(m.cx), -32);
    EXPECT_EQ(int16_t(m.dx), -8);
}

TEST_F(MouseTest, SaveAndRestoreTheDriverState) {
    uint16_t size = call(0x33, 0x0015).bx;
    ASSERT_GT(size, 0);
    // The four extra bytes leave two guard bytes on either side of the state, which starts at
    // offset 2.
    std::vector<uint8_t> buffer(size + 4, 0xEE);
    call(0x33, 0x0004, 0, 200, 80);
    call(0x33, 0x0001);
    Regs save;
    save.ax = 0x0016;
    save.es = buffer.data();
    save.dx = 2;  // ES:DX may point into a buffer
    save.bx = size;
    pc_int(0x33, save);
    EXPECT_EQ(buffer[0], 0xEE);
    EXPECT_EQ(buffer[size + 2], 0xEE) << "writes no more than the size it gave";

    // Visibility, position and horizontal limits all change, so each has to come from the buffer
    // to pass the checks below.
    call(0x33, 0x0002);
    call(0x33, 0x0004, 0, 0, 0);
    call(0x33, 0x0007, 0, 0, 100);
    Regs restore = save;
    restore.ax = 0x0017;
    pc_int(0x33, restore);
    Regs s = state();
    EXPECT_EQ(s.cx, 200);
    EXPECT_EQ(s.dx, 80);
    EXPECT_TRUE(shown());
    // With the limits still at 0 to 100, this would stop at 100.
    call(0x33, 0x0004, 0, 639, 0);
    EXPECT_EQ(state().cx, 639) << "the limits came back too";

    // A buffer that never held a state changes nothing.
    std::vector<uint8_t> junk(size, 0x55);
    Regs bad;
    bad.ax = 0x0017;
    bad.es = junk.data();
    pc_int(0x33, bad);
    EXPECT_EQ(state().cx, 639);
}

TEST_F(MouseTest, PagesVersionAndCursorType) {
    call(0x33, 0x001D, 1);
    EXPECT_EQ(call(0x33, 0x001E).bx, 1);
    Regs v = call(0x33, 0x0024);
    EXPECT_EQ(v.bx, 0x0705);
    EXPECT_EQ(v.ch(), 4);  // PS/2
    Regs t = call(0x33, 0x000A, 0, 0x77FF, 0x7700);
    EXPECT_EQ(t.ax, 0x000A);  // nothing is returned
    Regs th = call(0x33, 0x0013, 0, 0, 32);
    EXPECT_EQ(th.dx, 32);
}

TEST_F(MouseTest, CellsAndPixelsInTextAndModeNineteen) {
    int16_t x, y;
    // A cell maps to its top left pixel, 8 units per cell: 79 * 8 = 632 and 24 * 8 = 192.
    pc_mouse_cell_to_driver(79, 24, x, y);
    EXPECT_EQ(x, 632);
    EXPECT_EQ(y, 192);
    post({mouse(639, 199, 0)});
    state();
    call(0x33, 0x0001);
    PcScreen s;
    pc_screen_snapshot(s);
    EXPECT_TRUE(s.mouse_visible);
    // The way back divides by 8 and drops the rest: 639 / 8 = 79 and 199 / 8 = 24.
    EXPECT_EQ(s.mouse_col, 79);
    EXPECT_EQ(s.mouse_row, 24);

    call(0x10, 0x0013);  // mode 19: 320 × 200, the driver counts 640 across
    // Only x is doubled, 319 * 2 = 638; y stays as it is. Posting the result below must give the
    // same numbers back from the driver.
    pc_mouse_pixel_to_driver(319, 199, x, y);
    EXPECT_EQ(x, 638);
    EXPECT_EQ(y, 199);
    post({mouse(x, y, 0)});
    Regs st = state();
    EXPECT_EQ(st.cx, 638);
    EXPECT_EQ(st.dx, 199);
}

TEST_F(MouseTest, VideoMemoryIsNeverTouchedByTheCursor) {
    // A copy of the text page, 80 * 25 cells of two bytes, taken while the cursor is still hidden.
    std::vector<uint8_t> before(pc_mem(0xB800, 0), pc_mem(0xB800, 0) + 4000);
    call(0x33, 0x0001);
    post({mouse(40, 40, 1)});
    state();
    call(0x33, 0x0002);
    EXPECT_EQ(std::vector<uint8_t>(pc_mem(0xB800, 0), pc_mem(0xB800, 0) + 4000), before);
}

TEST(MouseAbsent, OnlyResetAnswersAndItSaysNoDriver) {
    PcConfig config;
    config.mouse = false;
    config.manual_clock = true;
    config.getenv = [](const char*) -> const char* { return nullptr; };
    std::string error;
    ASSERT_TRUE(pc_init(config, error));
    Regs r;
    r.ax = 0;
    // The reset answers through AX alone, so BX must keep this value where a present driver would
    // put its button count.
    r.bx = 0x1234;
    pc_int(0x33, r);
    EXPECT_EQ(r.ax, 0);
    EXPECT_EQ(r.bx, 0x1234);
    // Each register gets a different value, so a function that writes even one of them is noticed.
    for (uint16_t fn : {0x01, 0x03, 0x05, 0x15, 0x1E, 0x21, 0x24}) {
        Regs q;
        q.ax = fn;
        q.bx = 0xAAAA;
        q.cx = 0xBBBB;
        q.dx = 0xCCCC;
        pc_int(0x33, q);
        EXPECT_EQ(q.ax, fn);
        EXPECT_EQ(q.bx, 0xAAAA);
        EXPECT_EQ(q.cx, 0xBBBB);
        EXPECT_EQ(q.dx, 0xCCCC);
    }
    pc_post_input(pc_input_mouse(10, 10, 1));
    Regs k;
    // The DOS status call takes in the queued host input, which is when the mouse event is
    // dropped.
    k.ax = 0x0B00;
    pc_int(0x21, k);
    EXPECT_EQ(pc_input_queued(), 0u) << "mouse input without a driver is dropped, not kept";
    pc_shutdown();
}

}  // namespace
