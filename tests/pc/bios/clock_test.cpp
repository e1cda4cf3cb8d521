// Clock (1Ah): ticks since midnight from the host clock or the test clock.
#include <ctime>

#include "pc/core_fixture.h"

namespace {

using ClockTest = PcTest;

// CX is the high word and DX the low one: 1 and 0x2345 give 0x12345.
uint32_t ticks_of(const Regs& r) { return (uint32_t(r.cx) << 16) | r.dx; }

TEST_F(ClockTest, ManualClockMovesOnlyWhenTold) {
    EXPECT_EQ(ticks_of(call(0x1A, 0)), 0u);
    EXPECT_EQ(ticks_of(call(0x1A, 0)), 0u);
    pc_clock_set_ticks(0x12345);
    EXPECT_EQ(ticks_of(call(0x1A, 0)), 0x12345u);
    pc_clock_advance_ticks(18);
    Regs r = call(0x1A, 0);
    EXPECT_EQ(ticks_of(r), 0x12345u + 18);
    EXPECT_EQ(r.al(), 0);
    // The same count must stand in the BIOS data area, low word at 40:6C and high word at 40:6E.
    EXPECT_EQ(pc_peekw(0x40, 0x6C) | (uint32_t(pc_peekw(0x40, 0x6E)) << 16), 0x12345u + 18);
}

TEST_F(ClockTest, MidnightWrapsAndIsReportedOnce) {
    // A day has 0x1800B0 ticks, so five before its end plus ten gives 5 in the new day, and AL
    // reports the passing of midnight.
    const uint32_t day = 0x1800B0;
    pc_clock_set_ticks(day - 5);
    pc_clock_advance_ticks(10);
    Regs r = call(0x1A, 0);
    EXPECT_EQ(ticks_of(r), 5u);
    EXPECT_EQ(r.al(), 1);
    EXPECT_EQ(call(0x1A, 0).al(), 0) << "the flag is cleared by reading it";
}

TEST_F(ClockTest, SetTicksThroughTheBios) {
    // AH is 1 to set the count; CX = 1 and DX = 2 make 0x10002.
    call(0x1A, 0x0100, 0, 0x0001, 0x0002);
    EXPECT_EQ(ticks_of(call(0x1A, 0)), 0x10002u);
}

TEST_F(ClockTest, HostClockCountsFromLocalMidnight) {
    PcConfig config;
    config.getenv = [](const char*) -> const char* { return nullptr; };
    std::string error;
    ASSERT_TRUE(pc_init(config, error));
    std::time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    double secs = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    // About 18.2 ticks a second: at one o'clock, 3600 seconds give about 65543 ticks. The 40 ticks
    // allowed below are a little over two seconds.
    double expected = secs * 1193180.0 / 65536.0;
    double got = ticks_of(call(0x1A, 0));
    // Allow for a second boundary and midnight itself.
    if (secs > 5 && secs < 86395) {
        EXPECT_NEAR(got, expected, 40.0);
    }
    uint64_t t0 = pc_host_ms();
    EXPECT_LE(pc_host_ms() - t0, 1000u);
}

TEST_F(ClockTest, HostMillisecondsFollowTheManualClock) {
    uint64_t t0 = pc_host_ms();
    // 182 * 65536 / 1193180 is about 9.996 seconds, inside the bounds of 9990 and 10010 ms.
    pc_clock_advance_ticks(182);  // about ten seconds
    uint64_t dt = pc_host_ms() - t0;
    EXPECT_GE(dt, 9990u);
    EXPECT_LE(dt, 10010u);
}

}  // namespace
