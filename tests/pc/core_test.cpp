// The PC's core: memory, the BIOS data area it sets up, the interrupt entry
// with its call record and hook, the settings, and pc_init starting afresh.
#include <map>
#include <string>
#include <vector>

#include "core_fixture.h"

namespace {

using CoreTest = PcTest;

TEST_F(CoreTest, MemoryIsAddressedBySegmentAndOffsetAndWrapsAt1MiB) {
    pc_pokeb(0x1234, 0x0010, 0xAB);
    // 0x1234 * 16 + 0x10 and 0x1235 * 16 are both 0x12350.
    EXPECT_EQ(pc_peekb(0x1235, 0x0000), 0xAB);  // same linear address
    pc_pokeb(0x0000, 0x0000, 0x5A);
    EXPECT_EQ(pc_peekb(0xFFFF, 0x0010), 0x5A);   // FFFF:0010 wraps to 0
    pc_pokew(0x2000, 0x0100, 0xBEEF);
    EXPECT_EQ(pc_peekb(0x2000, 0x0100), 0xEF);   // little-endian
    EXPECT_EQ(pc_peekb(0x2000, 0x0101), 0xBE);
    EXPECT_EQ(pc_mem(0x2000, 0x0101), pc_mem(0x2000, 0x0100) + 1);
    // A word at the very end of the 1 MiB wraps its high byte to address 0.
    pc_pokew(0xFFFF, 0x000F, 0x1122);
    EXPECT_EQ(pc_peekb(0x0000, 0x0000), 0x11);
    EXPECT_EQ(pc_peekw(0xFFFF, 0x000F), 0x1122);
    // A word at offset FFFFh wraps within its segment, as on the 8086.
    pc_pokew(0x3000, 0xFFFF, 0x3344);
    // The high byte goes to 3000:0000, not on to 4000:0000.
    EXPECT_EQ(pc_peekb(0x3000, 0x0000), 0x33);
}

TEST_F(CoreTest, BiosDataAreaDependsOnTheAdapter) {
    struct Case {
        PcAdapter adapter;
        uint16_t crtc;
        uint16_t text_segment;
    };
    for (const Case c : {Case{PcAdapter::Color, 0x3D4, 0xB800}, Case{PcAdapter::Mono, 0x3B4, 0xB000}}) {
        // Boots again without a shutdown first, which relies on pc_init starting afresh.
        boot(c.adapter);
        EXPECT_EQ(pc_peekw(0x40, 0x63), c.crtc);
        EXPECT_EQ(pc_peekw(0x40, 0x4E), 0);
        // The buffer counts as empty because its head, here, and its tail at 0x1C hold the same
        // offset.
        EXPECT_EQ(pc_peekw(0x40, 0x1A), 0x1E);  // keyboard buffer empty
        EXPECT_EQ(pc_peekw(0x40, 0x1C), 0x1E);
        EXPECT_EQ(pc_peekb(0x40, 0x17), 0);
        // The program finds its text where the adapter's data says.
        pc_pokeb(c.text_segment, 0, 'X');
        PcScreen s;
        pc_screen_snapshot(s);
        ASSERT_NE(s.cells, nullptr);
        EXPECT_EQ(s.cells[0], 'X');
    }
}

TEST_F(CoreTest, UnknownVectorLeavesTheRegisters) {
    Regs r;
    r.ax = 0x1234;
    r.bx = 0x5678;
    // Carry is set beforehand so that a clear by the unknown vector would show.
    r.carry = true;
    pc_int(0x99, r);
    EXPECT_EQ(r.ax, 0x1234);
    EXPECT_EQ(r.bx, 0x5678);
    EXPECT_TRUE(r.carry);
}

TEST_F(CoreTest, RecordHoldsTheProgramsCallsWithRegistersInAndOut) {
    pc_record_calls(true);
    call(0x33, 0x0000);
    call(0x16, 0x0100);
    std::vector<PcCall> calls = pc_recorded_calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].vector, 0x33);
    EXPECT_EQ(calls[0].in.ax, 0x0000);
    EXPECT_EQ(calls[0].out.ax, 0xFFFF);
    EXPECT_EQ(calls[0].out.bx, 2);
    EXPECT_EQ(calls[1].vector, 0x16);
    EXPECT_TRUE(calls[1].out.carry);

    // Clearing drops the entries but leaves recording on, so the next call is entry one. Switching
    // off keeps the entries readable.
    pc_clear_calls();
    EXPECT_TRUE(pc_recorded_calls().empty());
    call(0x1A, 0);
    EXPECT_EQ(pc_recorded_calls().size(), 1u);
    pc_record_calls(false);
    call(0x1A, 0);
    EXPECT_EQ(pc_recorded_calls().size(), 1u);
    pc_record_calls(true);  // switching on starts a new record
    EXPECT_TRUE(pc_recorded_calls().empty());
}

TEST_F(CoreTest, HookSeesEachCallBeforeTheServiceAnswers) {
    struct Seen {
        std::vector<std::pair<uint8_t, uint16_t>> calls;
    } seen;
    // The context pointer refers to a local variable, so the hook has to be removed before the
    // test returns.
    pc_set_call_hook(
        [](uint8_t v, const Regs& in, void* ctx) { static_cast<Seen*>(ctx)->calls.push_back({v, in.ax}); }, &seen);
    call(0x16, 0x0200);
    call(0x33, 0x0003);
    pc_set_call_hook(nullptr, nullptr);
    call(0x16, 0x0200);
    EXPECT_EQ(seen.calls, (std::vector<std::pair<uint8_t, uint16_t>>{{0x16, 0x0200}, {0x33, 0x0003}}));
}

TEST_F(CoreTest, HookForOneVectorSeesOnlyItsCallsAndTheRecordStillAll) {
    struct Seen {
        std::vector<std::pair<uint8_t, uint16_t>> calls;
    } seen;
    // The last argument limits the hook to vector 0x33. The record has its own switch: after it is
    // off, the hook still sees the call with AX = 0.
    pc_set_call_hook(
        [](uint8_t v, const Regs& in, void* ctx) { static_cast<Seen*>(ctx)->calls.push_back({v, in.ax}); }, &seen, 0x33);
    pc_record_calls(true);
    call(0x16, 0x0200);
    call(0x33, 0x0003);
    call(0x10, 0x0F00);
    pc_record_calls(false);
    call(0x16, 0x0200);
    call(0x33, 0x0000);
    pc_set_call_hook(nullptr, nullptr);
    call(0x33, 0x0003);
    EXPECT_EQ(seen.calls, (std::vector<std::pair<uint8_t, uint16_t>>{{0x33, 0x0003}, {0x33, 0x0000}}));
    std::vector<uint8_t> recorded;
    for (const PcCall& c : pc_recorded_calls()) recorded.push_back(c.vector);
    EXPECT_EQ(recorded, (std::vector<uint8_t>{0x16, 0x33, 0x10}));
}

// The pixel calls, which the entry answers on a shorter way, are recorded
// and hooked like every other call, and answer the same either way.
TEST_F(CoreTest, PixelCallsAreRecordedAndHookedLikeTheOthers) {
    call(0x10, 0x0013);
    int hooked = 0;
    pc_set_call_hook([](uint8_t, const Regs&, void* ctx) { ++*static_cast<int*>(ctx); }, &hooked, 0x10);
    call(0x10, 0x0C05, 0, 3, 4);
    EXPECT_EQ(call(0x10, 0x0D00, 0, 3, 4).al(), 5);
    pc_set_call_hook(nullptr, nullptr);
    EXPECT_EQ(hooked, 2);
    // With neither hook nor record active, this write can take the shorter way; the recorded read
    // below must find its colour 6.
    call(0x10, 0x0C06, 0, 3, 4);
    pc_record_calls(true);
    call(0x10, 0x0C07, 0, 5, 4);
    EXPECT_EQ(call(0x10, 0x0D00, 0, 3, 4).al(), 6);
    EXPECT_EQ(call(0x10, 0x0D00, 0, 320, 0).al(), 0);  // outside the screen
    pc_record_calls(false);
    // The reverse check: a pixel written while recording is read with recording off.
    EXPECT_EQ(call(0x10, 0x0D00, 0, 5, 4).al(), 7);
    const std::vector<PcCall> calls = pc_recorded_calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].in.ax, 0x0C07);
    // The colour comes back in AL while AH keeps the function number, hence 0x0D06.
    EXPECT_EQ(calls[1].out.ax, 0x0D06);
    EXPECT_EQ(calls[2].in.cx, 320);
    // The pixel at column 5, row 4 is byte 4 * 320 + 5 = 1285.
    EXPECT_EQ(pc_peekb(0xA000, 4 * 320 + 5), 7);
}

TEST_F(CoreTest, RunReturnsTheStatusOfPcExitOrZero) {
    EXPECT_EQ(pc_run([] {}), 0);
    EXPECT_EQ(pc_run([] { pc_exit(7); }), 7);
    bool after = false;
    // pc_exit does not return to the program: the assignment after it is not reached, even though
    // the status 0 equals that of a normal end.
    EXPECT_EQ(pc_run([&] {
                  pc_exit(0);
                  after = true;
              }),
              0);
    EXPECT_FALSE(after);
}

TEST_F(CoreTest, QuitInputEndsTheProgramAtItsNextPoll) {
    int polls = 0;
    int status = pc_run([&] {
        // The quit is only queued here. The loop has no way out of its own, so the program ends
        // inside the first DOS call, which polls for input, and the count stays at 1.
        pc_post_input(pc_input_quit());
        for (;;) {
            ++polls;
            call(0x21, 0x0B00);
        }
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(polls, 1);
}

TEST_F(CoreTest, InitStartsAfresh) {
    pc_record_calls(true);
    pc_pokeb(0x5000, 0, 0x77);
    post({key(0x1E61), key(0x3062)});
    call(0x21, 0x0B00);  // applies both keys
    // This key stays queued because no service runs after it, so both the ring and the input queue
    // hold something for pc_init to clear.
    post({key(0x2E63)});
    pc_heap_set_limit(10);
    pc_clock_set_ticks(500);
    pc_post_input(pc_input_quit());
    // Installed last, after the calls that prepare the state, so that it can fire only if it
    // outlives the restart.
    pc_set_call_hook([](uint8_t, const Regs&, void*) { ADD_FAILURE() << "hook survived pc_init"; }, nullptr);

    boot();
    EXPECT_EQ(pc_peekb(0x5000, 0), 0);
    EXPECT_EQ(pc_kbd_ring_count(), 0);
    EXPECT_EQ(pc_input_queued(), 0u);
    EXPECT_EQ(pc_clock_ticks(), 0u);
    void* block = pc_malloc(100);
    EXPECT_NE(block, nullptr);  // no limit any more
    pc_free(block);
    EXPECT_EQ(pc_run([] { call(0x21, 0x0B00); }), 0);  // the quit is gone: the poll returns
    call(0x16, 0x0200);
    EXPECT_EQ(pc_recorded_calls().size(), 0u);  // recording is off
}

TEST(CoreConfig, SettingsFromTheEnvironment) {
    struct Case {
        // On success the message is not checked; on failure the expected adapter and mouse are
        // not.
        std::map<std::string, std::string> env;
        bool ok;
        PcAdapter adapter;
        bool mouse;
        const char* error_names;  // part of the message when not ok
    };
    const Case cases[] = {
        {{}, true, PcAdapter::Color, true, ""},
        {{{"FRAKT_ADAPTER", "mono"}}, true, PcAdapter::Mono, true, ""},
        {{{"FRAKT_ADAPTER", "COLOR"}}, true, PcAdapter::Color, true, ""},
        {{{"FRAKT_MOUSE", "off"}}, true, PcAdapter::Color, false, ""},
        {{{"FRAKT_MOUSE", "On"}, {"FRAKT_ADAPTER", "Mono"}}, true, PcAdapter::Mono, true, ""},
        {{{"FRAKT_ADAPTER", ""}}, true, PcAdapter::Color, true, ""},
        {{{"FRAKT_ADAPTER", "bogus"}}, false, PcAdapter::Color, true, "FRAKT_ADAPTER=bogus"},
        {{{"FRAKT_MOUSE", "yes"}}, false, PcAdapter::Color, true, "FRAKT_MOUSE=yes"},
    };
    for (const Case& c : cases) {
        PcConfig config;
        // Takes the place of the process environment, so the result does not depend on the
        // machine. A name missing from the map gives null, as an unset variable does, while an
        // empty string is a separate case that also yields the default.
        config.getenv = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        std::string error;
        // The cases mix upper and lower case, as in COLOR and On, and expect them to be accepted.
        bool ok = pc_config_from_env(config, error);
        EXPECT_EQ(ok, c.ok) << c.error_names;
        if (ok) {
            EXPECT_EQ(config.adapter, c.adapter);
            EXPECT_EQ(config.mouse, c.mouse);
        } else {
            // The message has to name both the variable and the rejected value.
            EXPECT_NE(error.find(c.error_names), std::string::npos) << error;
        }
    }
}

}  // namespace
