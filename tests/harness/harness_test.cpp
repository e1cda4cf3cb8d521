// The harness itself, driven with small program functions written here: each
// polls the PC the way the program's event loop does.
#include "harness/harness.h"

#include <gtest/gtest-spi.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pc/bios/keys.h"
#include "frakt/pc/pc.h"

using frakt_test::Harness;

namespace {

// Writes straight into colour text memory at B800, two bytes a cell, character first and then
// attribute. Column 3 of row 2 starts at (2 * 80 + 3) * 2 = 326. Text running past column 79
// carries on in the next row.
void put_text(int col, int row, const std::string& s, uint8_t attr = 0x07) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        pc_pokeb(0xB800, uint16_t((row * 80 + col + int(i)) * 2), uint8_t(s[i]));
        pc_pokeb(0xB800, uint16_t((row * 80 + col + int(i)) * 2 + 1), attr);
    }
}

// Waits like the event loop: shift flags, clock, mouse, then a key if one waits.
uint16_t wait_key() {
    for (;;) {
        Regs r;
        r.ax = 0x0200;
        pc_int(0x16, r);
        r.ax = 0;
        pc_int(0x1A, r);
        r.ax = 3;
        r.bx = 0;
        pc_int(0x33, r);
        // DOS function 0Bh only reports in AL whether a key waits and leaves it in the buffer. The
        // 16h read below takes it out and would block on an empty buffer, stopping the polling of
        // clock and mouse.
        r.ax = 0x0B00;
        pc_int(0x21, r);
        if (r.al() == 0xFF) {
            r.ax = 0;
            pc_int(0x16, r);
            return r.ax;
        }
    }
}

// Echoes each key's character in row 0 until Esc.
void echo_program() {
    int col = 0;
    for (;;) {
        uint16_t k = wait_key();
        if ((k & 0xFF) == 27) return;
        // Extended keys such as F10 have a zero low byte and show as '?', so each key fills
        // exactly one cell.
        put_text(col++, 0, std::string(1, char(k & 0xFF ? k & 0xFF : '?')));
    }
}

}  // namespace

FRAKT_SCENARIO(Harness, ReadsCellsWrittenBeforeTheProgramRuns) {
    Harness h;
    put_text(3, 2, "Hallo", 0x1E);
    EXPECT_EQ(h.text(3, 2, 5), "Hallo");
    EXPECT_EQ(h.attr(3, 2), 0x1E);
    EXPECT_EQ(h.ch(4, 2), 'a');
    EXPECT_EQ(h.row_text(2).size(), 80u);
    EXPECT_EQ(h.cells().size(), 4000u);
}

FRAKT_SCENARIO(Harness, KeysReachTheProgramInOrderAndSettleWaitsForEach) {
    Harness h;
    h.start(echo_program);
    EXPECT_FALSE(h.done());
    h.keys("a b c");
    EXPECT_EQ(h.text(0, 0, 3), "abc");
    h.type("xyZ");
    EXPECT_EQ(h.text(0, 0, 6), "abcxyZ");
    h.key("Esc");
    EXPECT_TRUE(h.done());
    // Returning from a function given to start is not an exit; that takes pc_exit or a return from
    // app_main.
    EXPECT_FALSE(h.exited());
}

FRAKT_SCENARIO(Harness, PostedKeysArriveTogetherWithoutLoss) {
    Harness h;
    h.start(echo_program);
    // More than the 15 keys the BIOS ring holds, posted in one go like a paste.
    std::string text = "abcdefghijklmnopqrstuvwxyz0123456789";
    // None of the 36 posts waits for the program, so the keys beyond the ring's 15 must be held
    // back until there is room.
    for (char c : text) h.post_key(std::string(1, c));
    h.settle();
    EXPECT_EQ(h.text(0, 0, int(text.size())), text);
}

FRAKT_SCENARIO(Harness, ExitThroughPcExitReportsTheStatus) {
    Harness h;
    h.start([] {
        wait_key();
        pc_exit(3);
    });
    EXPECT_FALSE(h.done());
    h.key("Enter");
    EXPECT_TRUE(h.done());
    EXPECT_TRUE(h.exited());
    EXPECT_EQ(h.exit_status(), 3);
}

FRAKT_SCENARIO(Harness, PostAtReleasesInputAtTheChosenCall) {
    Harness h;
    std::vector<int> seen;  // per 16h 01h: 1 when a key was waiting
    // Armed before start, because the loop below never waits and is over when start returns. The
    // trigger is checked before the service answers, so the very call that meets it already finds
    // the key.
    h.post_at([](uint8_t v, const Regs& in) { return v == 0x16 && in.ah() == 0x01 && pc_peekb(0x40, 0x90) == 1; },
              Harness::inputs_for("x"));
    h.start([&] {
        for (int i = 0; i < 4; ++i) {
            if (i == 2) pc_pokeb(0x40, 0x90, 1);  // a marker the trigger waits for
            Regs r;
            r.ax = 0x0100;
            pc_int(0x16, r);
            // Carry set stands for no key here. Function 01h leaves the key in the buffer, so the
            // fourth call sees it as well: 0, 0, 1, 1.
            seen.push_back(r.carry ? 0 : 1);
        }
    });
    EXPECT_TRUE(h.done());
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 1}));
}

FRAKT_SCENARIO(Harness, ClickAtACellGivesTheDriverItsPixelPosition) {
    Harness h;
    std::vector<std::vector<uint16_t>> states;
    h.start([&] {
        Regs r;
        r.ax = 0;
        pc_int(0x33, r);
        // No real button state equals this, so the first poll records the idle state as states[0].
        // After that only button changes count, and press and release complete the three.
        uint16_t last_b = 0xFFFF;
        for (;;) {
            r.ax = 3;
            pc_int(0x33, r);
            if (r.bx != last_b) {
                states.push_back({r.bx, r.cx, r.dx});
                last_b = r.bx;
                if (states.size() == 3) return;
            }
            r.ax = 0x0B00;
            pc_int(0x21, r);
        }
    });
    h.click(10, 5);
    ASSERT_TRUE(h.done());
    ASSERT_EQ(states.size(), 3u);
    // Eight driver units a cell: column 10 gives 80, row 5 gives 40.
    EXPECT_EQ(states[1], (std::vector<uint16_t>{1, 80, 40}));
    EXPECT_EQ(states[2], (std::vector<uint16_t>{0, 80, 40}));
}

FRAKT_SCENARIO(Harness, AdvancingTheClockWakesAProgramWaitingForTime) {
    Harness h;
    h.set_ticks(100);
    h.start([] {
        for (;;) {
            Regs r;
            r.ax = 0;
            pc_int(0x1A, r);
            // The clock starts at 100 and stands still between calls, so 110 is too early and 118
            // ends the loop.
            if (r.dx >= 118) return;
            r.ax = 0x0B00;
            pc_int(0x21, r);
        }
    });
    EXPECT_FALSE(h.done());
    h.advance_ticks(10);
    EXPECT_FALSE(h.done());
    h.advance_ticks(8);
    EXPECT_TRUE(h.done());
}

FRAKT_SCENARIO(Harness, RecordsTheProgramsCalls) {
    frakt_test::Options o;
    o.record_calls = true;
    Harness h(o);
    h.start([] {
        Regs r;
        r.ax = 0;
        pc_int(0x33, r);
        r.ax = 0x0200;
        pc_int(0x16, r);
    });
    std::vector<PcCall> calls = h.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].vector, 0x33);
    // The driver reset answers FFFFh when a mouse is present, which is the default option; in and
    // out keep the registers from before and after the call.
    EXPECT_EQ(calls[0].out.ax, 0xFFFF);
    EXPECT_EQ(calls[1].vector, 0x16);
    EXPECT_EQ(calls[1].in.ax, 0x0200);
}

FRAKT_SCENARIO(Harness, FilesBelowCAreFoundWhateverTheirCase) {
    Harness h;
    h.write_file("SUB\\Bild.DAT", "xyz");
    EXPECT_TRUE(h.file_exists("sub/bild.dat"));
    EXPECT_EQ(h.read_file("Sub\\BILD.dat"), "xyz");
    EXPECT_FALSE(h.file_exists("nothere.dat"));
}

// A scenario's child process that fails, crashes or hangs fails the test.
TEST(HarnessRunScenario, ReportsTheChildsFailureCrashAndHang) {
    struct Case {
        const char* name;
        void (*body)();
        bool fails;
    };
    static const Case cases[] = {
        {"passes", [] {}, false},
        {"fails", [] { _exit(1); }, true},
        {"crashes", [] { std::abort(); }, true},
        {"hangs", [] { for (;;) pause(); }, true},
    };
    // The hanging case ends only through this time-out.
    setenv("FRAKT_SCENARIO_TIMEOUT", "1", 1);
    for (const Case& c : cases) {
        ::testing::TestPartResultArray results;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            frakt_test::run_scenario(c.body);
        }
        // Checked after the reporter's scope has closed; inside it, a failure of this check would
        // be captured in results instead of failing the test.
        EXPECT_EQ(results.size() > 0, c.fails) << c.name;
    }
    unsetenv("FRAKT_SCENARIO_TIMEOUT");
}
