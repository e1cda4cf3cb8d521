// The input model: host input waits in one queue and reaches the BIOS and the
// mouse driver one change at a time, so a program that samples states (shift
// flags, "a key is waiting", mouse state) sees every change in order even when
// the front end delivers several at once. Also: where the program waits, and
// how the front end is shown the screen.
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "harness/harness.h"
#include "pc/bios/keys.h"

using frakt_test::Harness;

namespace {

Regs bios(uint8_t vector, uint16_t ax, uint16_t bx = 0) { return pc_call(vector, ax, bx); }

std::string hex4(uint16_t v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v);
    return buf;
}

// Samples the PC like the program's event loop and writes down each change it
// sees (the same precedence: mouse button, mouse cell, Alt, key) until Esc.
void watch(std::vector<std::string>& log) {
    bios(0x33, 0x0000);
    bool have_mouse = false;
    int m_col = 0, m_row = 0, m_left = 0;
    int last_alt = 0;
    for (;;) {
        uint8_t shift = bios(0x16, 0x0200).al();
        bios(0x1A, 0x0000);
        Regs m = bios(0x33, 0x0003);
        int col = m.cx >> 3, row = m.dx >> 3, left = m.bx & 1;
        std::string at = std::to_string(col) + "," + std::to_string(row);
        if (!have_mouse) {
            have_mouse = true;
            m_col = col, m_row = row, m_left = left;
        }
        if (left != m_left) {
            m_left = left;
            log.push_back((left ? "down:" : "up:") + at);
            continue;
        }
        if (col != m_col || row != m_row) {
            m_col = col, m_row = row;
            log.push_back("move:" + at);
            continue;
        }
        int alt = (shift & PC_SHIFT_ALT) ? 1 : 0;
        if (alt != last_alt) {
            last_alt = alt;
            if (alt) {
                log.push_back("alt-down");
                continue;
            }
            if (bios(0x21, 0x0B00).al() == 0) {
                log.push_back("alt-up");
                continue;
            }
        }
        if (bios(0x21, 0x0B00).al() == 0xFF) {
            uint16_t k = bios(0x16, 0x0000).ax;
            if (k == 0x011B) return;
            log.push_back("key:" + hex4(k));
        }
    }
}

HostInput M(int x, int y, uint8_t b) { return pc_input_mouse(int16_t(x), int16_t(y), b); }
HostInput S(uint8_t f) { return pc_input_shift(f); }
HostInput K(uint16_t w) { return pc_input_key(w); }

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& e : v) s += (s.empty() ? "" : " ") + e;
    return s;
}

}  // namespace

FRAKT_SCENARIO(InputModel, ChangesDeliveredTogetherAreSeenOneByOneInOrder) {
    struct Case {
        const char* name;
        std::vector<HostInput> inputs;  // posted at once, like one read of a front end
        const char* seen;
    };
    std::vector<HostInput> paste;
    std::string paste_seen;
    for (int i = 0; i < 20; ++i) {
        paste.push_back(K(uint16_t(0x1E00 | ('a' + i))));
        paste_seen += std::string(paste_seen.empty() ? "" : " ") + "key:" + hex4(uint16_t(0x1E00 | ('a' + i)));
    }
    const Case cases[] = {
        {"Alt tapped alone", {S(8), S(0)}, "alt-down alt-up"},
        {"Alt+D from a terminal", {S(8), K(0x2000), S(0)}, "alt-down key:2000 alt-up"},
        {"two Alt keys in one read", {S(8), K(0x2000), S(0), S(8), K(0x1200), S(0)},
         "alt-down key:2000 alt-up alt-down key:1200 alt-up"},
        {"a key, then Alt tapped", {K(0x1E61), S(8), S(0)}, "key:1E61 alt-down alt-up"},
        {"a click in one read", {M(80, 40, 1), M(80, 40, 0)}, "down:10,5 up:10,5 move:10,5"},
        {"a drag", {M(80, 40, 1), M(160, 40, 1), M(160, 40, 0)}, "down:10,5 move:20,5 up:20,5"},
        {"moves across cells", {M(8, 8, 0), M(16, 8, 0), M(24, 8, 0)}, "move:1,1 move:2,1 move:3,1"},
        {"moves within one cell", {M(8, 8, 0), M(9, 9, 0), M(15, 15, 0)}, "move:1,1"},
        {"a click while Alt is held", {S(8), M(80, 40, 1), M(80, 40, 0), S(0)},
         "alt-down down:10,5 up:10,5 move:10,5 alt-up"},
        {"a key between press and release", {M(80, 40, 1), K(0x1C0D), M(80, 40, 0)},
         "down:10,5 move:10,5 key:1C0D up:10,5"},
        {"the right button alone", {M(320, 100, 2), M(320, 100, 0)}, ""},
        {"a paste longer than the keyboard buffer", paste, paste_seen.c_str()},
    };
    for (const Case& c : cases) {
        Harness h;
        std::vector<std::string> log;
        h.start([&] { watch(log); });
        ASSERT_FALSE(h.done()) << c.name;
        std::vector<HostInput> all = c.inputs;
        all.push_back(K(0x011B));
        h.post(all);
        h.settle();
        EXPECT_TRUE(h.done()) << c.name;
        EXPECT_EQ(joined(log), c.seen) << c.name;
    }
}

FRAKT_SCENARIO(InputModel, DrawingLoopSeesAnAltKeyWithoutReadingTheShiftFlags) {
    // Between drawing steps the program only tests for a key (16h 01h); a key
    // typed with Alt in a terminal must still stop it, and the Alt release
    // behind that key must not be held up for ever.
    Harness h;
    int tests = 0;
    h.post_at([](uint8_t v, const Regs& in) { return v == 0x16 && in.ah() == 0x01; },
              {S(8), K(0x2000), S(0)});
    uint16_t consumed = 0;
    h.start([&] {
        for (;;) {
            ++tests;
            if (!bios(0x16, 0x0100).carry) break;
        }
        consumed = bios(0x21, 0x0700).ax;  // the wait consumes the key
        bios(0x16, 0x0200);
    });
    EXPECT_TRUE(h.done());
    EXPECT_LE(tests, 3);
    EXPECT_EQ(consumed & 0xFF, 0);
    EXPECT_EQ(pc_kbd_shift(), 0);
    EXPECT_EQ(pc_input_queued(), 0u);
}

FRAKT_SCENARIO(InputModel, WhereTheProgramWaits) {
    struct Case {
        const char* name;
        void (*program)();
        bool waits;  // parks (waits for input) rather than running to its end
    };
    const Case cases[] = {
        // Tests between drawing steps never wait.
        {"many key tests", [] { for (int i = 0; i < 5000; ++i) bios(0x16, 0x0100); }, false},
        {"a blocking BIOS read", [] { bios(0x16, 0x0000); }, true},
        {"a blocking DOS read", [] { bios(0x21, 0x0700); }, true},
        {"status polls", [] { for (;;) bios(0x21, 0x0B00); }, true},
        {"mouse polls", [] { bios(0x33, 0); for (;;) bios(0x33, 0x0003); }, true},
        // Shift flags and clock alone do not count as waiting for input.
        {"shift and clock reads", [] { for (int i = 0; i < 5000; ++i) { bios(0x16, 0x0200); bios(0x1A, 0); } }, false},
        {"two status polls, then a key test, repeated",
         [] { for (int i = 0; i < 3000; ++i) { bios(0x21, 0x0B00); bios(0x21, 0x0B00); bios(0x16, 0x0100); } }, true},
    };
    for (const Case& c : cases) {
        Harness h;
        h.start(c.program);
        EXPECT_EQ(!h.done(), c.waits) << c.name;
        if (c.waits) {
            EXPECT_TRUE(pc_is_parked()) << c.name;
        }
    }
}

FRAKT_SCENARIO(InputModel, QuitEndsAWaitingProgramWithStatusZero) {
    Harness h;
    h.start([] {
        for (;;) bios(0x21, 0x0700);
    });
    ASSERT_FALSE(h.done());
    h.post(pc_input_quit());
    h.settle();
    EXPECT_TRUE(h.exited());
    EXPECT_EQ(h.exit_status(), 0);
}

FRAKT_SCENARIO(InputModel, SettleWaitsForTheProgramToAnswerAllPostedInput) {
    // The program does some work for every key before it polls again; settle
    // must not return on the park that was current when the keys were posted.
    Harness h;
    int handled = 0;
    h.start([&] {
        for (;;) {
            bios(0x16, 0x0000);
            volatile unsigned sink = 0;
            for (unsigned i = 0; i < 2000000; ++i) sink = sink + i;
            ++handled;
        }
    });
    for (int round = 1; round <= 3; ++round) {
        h.post(K(0x1E61)).post(K(0x1E61));
        h.settle();
        EXPECT_EQ(handled, 2 * round);
        EXPECT_TRUE(pc_is_parked());
    }
}

// ------------------------------------------------------------ presenting

namespace {

class CountingFrontEnd final : public FrontEnd {
public:
    bool open(std::string&) override { return true; }
    void present(const PcScreen& s) override {
        ++presents;
        first_cell = s.cells ? s.cells[0] : 0;
        generation = s.generation;
    }
    void read_input(int) override {}
    void close() override {}
    int presents = 0;
    uint8_t first_cell = 0;
    uint64_t generation = 0;
};

using PresentTest = PcTest;

TEST_F(PresentTest, TheLastChangeReachesTheScreenBeforeAWaitAndNothingIsResent) {
    CountingFrontEnd fe;
    pc_set_frontend(&fe);
    pc_run([&] {
        auto idle_a_little = [] {
            for (int i = 0; i < 6; ++i) bios(0x21, 0x0B00);  // reaches an idle point
        };
        pc_pokeb(0xB800, 0, 'A');
        idle_a_little();
        EXPECT_EQ(fe.first_cell, 'A');
        int after_a = fe.presents;
        EXPECT_GE(after_a, 1);
        idle_a_little();
        EXPECT_EQ(fe.presents, after_a) << "nothing changed, nothing presented";
        uint64_t gen = fe.generation;
        pc_pokeb(0xB800, 0, 'B');
        idle_a_little();
        EXPECT_EQ(fe.first_cell, 'B');
        EXPECT_EQ(fe.presents, after_a + 1);
        EXPECT_NE(fe.generation, gen);
        // Showing the mouse cursor changes the screen too.
        bios(0x33, 0x0000);
        bios(0x33, 0x0001);
        idle_a_little();
        EXPECT_EQ(fe.presents, after_a + 2);
    });
    pc_set_frontend(nullptr);
}

TEST_F(PresentTest, AProgramThatDrawsAndTestsForKeysIsShownAtMostSixtyTimesASecond) {
    CountingFrontEnd fe;
    pc_set_frontend(&fe);
    uint64_t start_ms = 0, end_ms = 0;
    auto real_ms = [] {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000;
    };
    pc_run([&] {
        start_ms = real_ms();
        uint8_t c = 0;
        while (real_ms() - start_ms < 150) {
            pc_pokeb(0xB800, 0, ++c);  // a change every time
            bios(0x16, 0x0100);
        }
        end_ms = real_ms();
    });
    pc_set_frontend(nullptr);
    EXPECT_GE(fe.presents, 1);
    EXPECT_LE(uint64_t(fe.presents), (end_ms - start_ms) / 16 + 2);
}

// Pixels alone, with no key test or wait in between, still reach the screen
// while they are drawn, in every graphics mode.
TEST_F(PresentTest, APictureIsShownWhileItIsDrawn) {
    for (uint16_t mode : {0x13, 0x12}) {
        CountingFrontEnd fe;
        pc_set_frontend(&fe);
        pc_run([&] {
            bios(0x10, mode);
            const int before = fe.presents;
            const auto start = std::chrono::steady_clock::now();
            for (uint16_t i = 1; fe.presents == before && std::chrono::steady_clock::now() - start < std::chrono::seconds(5);
                 ++i)
                call(0x10, static_cast<uint16_t>(0x0C00 | (i & 0x0F)), 0, i % 320, i / 320 % 200);
            EXPECT_GT(fe.presents, before) << "mode " << mode;
        });
        pc_set_frontend(nullptr);
    }
}

}  // namespace

// ------------------------------------------------------------ waiting

namespace {

// A front end whose input is a pipe: each byte written to it is a key.
class PipeFrontEnd final : public FrontEnd {
public:
    PipeFrontEnd() {
        if (::pipe(fds) != 0) fds[0] = fds[1] = -1;
    }
    ~PipeFrontEnd() override {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    bool open(std::string&) override { return true; }
    void present(const PcScreen&) override {}
    int input_fd() override { return fds[0]; }
    void read_input(int timeout_ms) override {
        ++reads;
        if (timeout_ms != 0) ++blocking_reads;
        struct pollfd p = {fds[0], POLLIN, 0};
        char c;
        if (::poll(&p, 1, 0) > 0 && ::read(fds[0], &c, 1) == 1) pc_post_input(pc_input_key(uint16_t(0x1E00 | uint8_t(c))));
    }
    void close() override {}
    int fds[2] = {-1, -1};
    std::atomic<int> reads{0}, blocking_reads{0};
};

using WaitTest = PcTest;

TEST_F(WaitTest, AnIdleProgramSleepsOnTheFrontEndsDescriptorUntilItWakes) {
    PipeFrontEnd fe;
    pc_set_frontend(&fe);
    int reads_before_key = -1;
    std::thread typist([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        reads_before_key = fe.reads.load();
        ssize_t n = ::write(fe.fds[1], "a", 1);
        (void)n;
    });
    uint16_t key = 0;
    pc_run([&] {
        for (;;) {  // the program's event loop at rest: flags, clock, mouse, key status
            bios(0x16, 0x0200);
            bios(0x1A, 0x0000);
            bios(0x33, 0x0003);
            if (bios(0x21, 0x0B00).al() != 0) break;
        }
        key = bios(0x16, 0x0000).ax;
    });
    typist.join();
    pc_set_frontend(nullptr);
    EXPECT_EQ(key, 0x1E61);
    // Slices of 10 ms would have asked the front end some thirty times.
    EXPECT_LE(reads_before_key, 3) << "the wait sleeps until the descriptor wakes it";
    EXPECT_EQ(fe.blocking_reads.load(), 0) << "a front end with a descriptor is never asked to block";
}

TEST_F(WaitTest, AQuitFromAnotherThreadEndsTheWaitAtOnce) {
    PipeFrontEnd fe;
    pc_set_frontend(&fe);
    std::thread quitter([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pc_request_quit();
    });
    const int status = pc_run([] {
        for (;;) bios(0x16, 0x0000);
    });
    quitter.join();
    pc_set_frontend(nullptr);
    EXPECT_EQ(status, 0);
}

// A front end without a descriptor waits in read_input(-1); one that cannot
// block and returns at once does not make the PC spin.
class NoDescriptorFrontEnd final : public FrontEnd {
public:
    bool open(std::string&) override { return true; }
    void present(const PcScreen&) override {}
    void read_input(int timeout_ms) override {
        if (timeout_ms < 0) ++waits;
        if (timeout_ms < 0 && waits == 5) pc_post_input(pc_input_key(0x011B));
    }
    void close() override {}
    int waits = 0;
};

TEST_F(WaitTest, AFrontEndWithoutADescriptorIsAskedToWaitWithoutALimit) {
    NoDescriptorFrontEnd fe;
    pc_set_frontend(&fe);
    uint16_t key = 0;
    pc_run([&] { key = bios(0x16, 0x0000).ax; });
    pc_set_frontend(nullptr);
    EXPECT_EQ(key, 0x011B);
    EXPECT_EQ(fe.waits, 5);
}

}  // namespace

// ------------------------------------------------------------ the shell's wait

namespace {

using WaitHostTest = PcTest;

TEST_F(WaitHostTest, ReturnsForAReadableDescriptorForInputAndAtTheTimeOut) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    short revents[1] = {-1};
    pc_wait_host(0, &fds[0], 1, revents);  // nothing there: returns at once
    EXPECT_EQ(revents[0], 0);

    ASSERT_EQ(write(fds[1], "x", 1), 1);
    pc_wait_host(-1, &fds[0], 1, revents);
    EXPECT_TRUE(revents[0] & POLLIN);

    char c;
    ASSERT_EQ(read(fds[0], &c, 1), 1);
    pc_post_input(K(0x1E61));
    pc_wait_host(-1, &fds[0], 1, revents);  // host input ends the wait
    EXPECT_EQ(revents[0], 0);
    uint8_t scan, ch, flags;
    EXPECT_TRUE(pc_take_host_key(scan, ch, flags));
    EXPECT_EQ(ch, 'a');

    pc_wait_host(30, &fds[0], 1, revents);  // a time-out with nothing at all
    EXPECT_EQ(revents[0], 0);
    pc_request_quit();
    EXPECT_TRUE(pc_quit_pending());
    pc_wait_host(-1, &fds[0], 1, revents);  // a quit ends it too, without throwing
    close(fds[0]);
    close(fds[1]);
}

}  // namespace

FRAKT_SCENARIO(InputModel, AShellWaitingOnlyForInputParksForTheTest) {
    Harness h;
    uint8_t got = 0;
    h.start([&] {
        uint8_t scan, ch, flags;
        while (!pc_take_host_key(scan, ch, flags)) pc_wait_host(-1, nullptr, 0, nullptr);
        got = ch;
    });
    ASSERT_FALSE(h.done());
    EXPECT_TRUE(pc_is_parked());
    h.key("q");
    EXPECT_TRUE(h.done());
    EXPECT_EQ(got, 'q');
}
