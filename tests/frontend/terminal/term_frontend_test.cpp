// The terminal front end on a pseudo-terminal with a fake terminal on the
// other side: the start-up queries, what the answers switch on, frames,
// keys, resizes and giving the terminal back.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "frontend/terminal/term_frontend.h"
#include "term_pty.h"
#include "term_vterm.h"

using namespace term_test;

namespace {

struct Posted {
    std::vector<HostInput> inputs;
    std::string keys() const {
        std::string s;
        for (const HostInput& i : inputs) {
            if (i.kind == HostInput::Key) s += (s.empty() ? "K" : " K") + std::to_string(i.ch ? i.ch : 256 + i.scan);
            if (i.kind == HostInput::Quit) s += s.empty() ? "Q" : " Q";
        }
        return s;
    }
    // Everything from `from` on: keys, "S08" shift flags, "M16,16/1" the mouse.
    std::string all(std::size_t from = 0) const {
        std::string s;
        char buf[40];
        for (std::size_t k = from; k < inputs.size(); ++k) {
            const HostInput& i = inputs[k];
            if (i.kind == HostInput::Key) std::snprintf(buf, sizeof buf, "K%d", i.ch ? i.ch : 256 + i.scan);
            else if (i.kind == HostInput::Shift) std::snprintf(buf, sizeof buf, "S%02X", i.shift);
            else if (i.kind == HostInput::Mouse) std::snprintf(buf, sizeof buf, "M%d,%d/%d", i.x, i.y, i.buttons);
            else std::snprintf(buf, sizeof buf, "Q");
            s += (s.empty() ? "" : " ") + std::string(buf);
        }
        return s;
    }
};

TermOptions options(const Pty& pty, Posted& posted, std::map<std::string, std::string> vars = {}) {
    TermOptions o;
    o.fd = pty.slave;
    o.signals = false;
    vars.emplace("TERM", "xterm-256color");  // unless the case says otherwise
    auto shared = std::make_shared<std::map<std::string, std::string>>(std::move(vars));
    o.getenv = [shared](const char* n) -> const char* {
        auto it = shared->find(n);
        return it == shared->end() ? nullptr : it->second.c_str();
    };
    o.post = [&posted](const HostInput& in) { posted.inputs.push_back(in); };
    return o;
}

// A mode-13h picture of blue and red stripes four rows high.
struct Stripes {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(320 * 200);
    uint8_t palette[256][3] = {};
    PcScreen s;
    Stripes() {
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) pixels[std::size_t(y * 320 + x)] = uint8_t((y / 4) % 2 ? 4 : 1);
        palette[1][2] = 0xAA;  // blue
        palette[4][0] = 0xAA;  // red
        s.mode = 0x13;
        s.text = false;
        s.width = 320;
        s.height = 200;
        s.colors = 256;
        s.pixels = pixels.data();
        s.palette = palette;
        s.cursor_visible = false;
    }
    Stripes(const Stripes&) = delete;  // the record points into its own pixels
};

const char DA1[] = "\x1b[?62;22c";
const char ALL_ANSWERS[] = "\x1b[?2026;2$y\x1b[?0u\x1b]4;1;rgb:aaaa/0000/0000\x1b\\\x1b[?62;22c";

bool sane_modes(int fd) {
    struct termios t;
    return tcgetattr(fd, &t) == 0 && (t.c_lflag & ECHO) && (t.c_lflag & ICANON) && (t.c_lflag & ISIG);
}

// Runs read_input until the posted inputs hold n or a second has passed.
void read_until(FrontEnd& fe, const Posted& posted, std::size_t n) {
    for (int i = 0; i < 100 && posted.inputs.size() < n; ++i) {
        struct pollfd p = {fe.input_fd(), POLLIN, 0};
        ::poll(&p, 1, 10);
        fe.read_input(0);
    }
}

// Calls read_input whenever the input descriptor wakes, as the PC does, until
// the terminal has been sent `what` (at most timeout_ms).
bool read_until_sent(FrontEnd& fe, FakeTerminal& term, const std::string& what, int timeout_ms = 2000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (term.output().find(what) != std::string::npos) return true;
        struct pollfd p = {fe.input_fd(), POLLIN, 0};
        ::poll(&p, 1, 10);
        fe.read_input(0);
    }
    return term.output().find(what) != std::string::npos;
}

// Types `bytes` as the terminal and lets the front end read them, alone.
void deliver(FrontEnd& fe, const Pty& pty, const std::string& bytes) {
    pty.type(bytes);
    struct pollfd p = {fe.input_fd(), POLLIN, 0};
    ::poll(&p, 1, 1000);
    fe.read_input(0);
}

// The front end, opened; null, with the reason as a failure, when it does not open.
template <class F>
F opened(F fe) {
    std::string error;
    if (!fe->open(error)) {
        ADD_FAILURE() << "the front end did not open: " << error;
        fe.reset();
    }
    return fe;
}

}  // namespace

TEST(TermFrontEnd, SilentTerminalDelaysTheStartOnlyByTheQueryLimit) {
    Pty pty;
    ASSERT_GE(pty.master, 0);
    FakeTerminal term(pty, "");  // answers nothing
    Posted posted;
    auto fe = term_frontend_create(options(pty, posted));
    std::string error;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(fe->open(error)) << error;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(ms, 1500) << "the queries have a time limit";
    ASSERT_TRUE(term.wait_for("\x1b[?1003h"));
    const std::string out = term.output();
    EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[>"), std::string::npos) << "no keyboard protocol pushed unasked";
    EXPECT_EQ(out.find("\x1b]4;4;rgb:"), std::string::npos) << "no palette set unasked";
    fe->close();
    EXPECT_TRUE(sane_modes(pty.slave));
}

TEST(TermFrontEnd, AnswersSwitchOnSyncKeyboardProtocolAndPalette) {
    Pty pty;
    FakeTerminal term(pty, ALL_ANSWERS);
    Posted posted;
    auto fe = opened(term_frontend_create(options(pty, posted)));
    ASSERT_TRUE(fe);
    ASSERT_TRUE(term.wait_for("\x1b[?1006h"));
    ASSERT_TRUE(read_until_sent(*fe, term, "\x1b]4;4;rgb:"));
    std::string out = term.output();
    EXPECT_NE(out.find("\x1b[>31u"), std::string::npos);
    EXPECT_NE(out.find("\x1b]4;4;rgb:00/00/aa\x1b\\"), std::string::npos) << "PC blue at ANSI 4";
    EXPECT_NE(out.find("\x1b]4;3;rgb:aa/55/00\x1b\\"), std::string::npos) << "PC brown at ANSI 3";

    // A frame goes through the emulator; it equals the screen.
    TextScreen t;
    t.fill(0, 0, 80, 25, 0xB0, 0x70);
    t.text(0, 24, " L\x84" "dt eine Grafikdatei von Platte", 0x30);
    term.take();
    fe->present(t.sync());
    ASSERT_TRUE(term.wait_for("\x1b[?2026l"));
    const std::string frame = term.take();
    EXPECT_EQ(frame.rfind("\x1b[?2026h", 0), 0u) << "synchronized";
    Emulator emu;
    emu.feed(term_palette_set(false));
    emu.feed(frame);
    EXPECT_EQ(emu.cell(5, 5).ch, 0x2591u);
    EXPECT_EQ(emu.cell(5, 5).bg, 0xAAAAAAu);
    EXPECT_EQ(emu.cell(2, 24).ch, 0xE4u);
    EXPECT_EQ(emu.cell(2, 24).bg, 0x00AAAAu);

    fe->close();
    ASSERT_TRUE(term.wait_for("\x1b[?1049l"));
    out = term.output();
    const std::size_t mouse_off = out.find("\x1b[?1003l"), leave = out.find("\x1b[?1049l");
    ASSERT_NE(mouse_off, std::string::npos);
    ASSERT_NE(leave, std::string::npos);
    EXPECT_LT(mouse_off, leave) << "reporting ends before the screen is given back";
    EXPECT_NE(out.find("\x1b[<u"), std::string::npos);
    // The colour that was read goes back as it was; those not read are reset
    // by their indexes, never by a bare OSC 104 that some terminals ignore.
    EXPECT_NE(out.find("\x1b]4;1;rgb:aaaa/0000/0000\x1b\\"), std::string::npos);
    EXPECT_NE(out.find("\x1b]104;0;2;3;4;5;6;7;8;9;10;11;12;13;14;15\x1b\\"), std::string::npos);
    EXPECT_EQ(out.find("\x1b]104\x1b\\"), std::string::npos);
    EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
    EXPECT_EQ(out.find(" q"), std::string::npos) << "a cursor style frakt never set is left alone";
    EXPECT_TRUE(sane_modes(pty.slave));
}

TEST(TermFrontEnd, DirectColourFromTheEnvironmentOrTheAnswer) {
    struct Case {
        std::map<std::string, std::string> env;
        const char* answers;
        bool direct;
    };
    const Case cases[] = {
        {{{"COLORTERM", "truecolor"}}, DA1, true},
        {{}, "\x1bP1$r0;48:2::11:22:33m\x1b\\\x1b[?62c", true},
        {{}, "\x1bP1+r524742=382F382F38\x1b\\\x1b[?62c", true},
        {{}, DA1, false},
    };
    for (const Case& c : cases) {
        Pty pty;
        FakeTerminal term(pty, c.answers);
        Posted posted;
        auto fe = opened(term_frontend_create(options(pty, posted, c.env)));
        ASSERT_TRUE(fe);
        ASSERT_TRUE(term.wait_for("\x1b[c"));
        read_until_sent(*fe, term, "never sent", 100);  // the answers are taken in
        TextScreen t;
        t.fill(0, 0, 80, 25, 'x', 0x1E);
        term.take();
        fe->present(t.sync());
        ASSERT_TRUE(term.wait_for("x"));
        term.wait_for("\x1b[?25l", 100);
        const std::string frame = term.take();
        EXPECT_EQ(frame.find("38;2;255;255;85") != std::string::npos, c.direct) << c.answers;
        EXPECT_EQ(frame.find("93") != std::string::npos && frame.find("44") != std::string::npos, !c.direct);
        fe->close();
    }
}

TEST(TermFrontEnd, LateAnswersAreNeverKeys) {
    Pty pty;
    FakeTerminal term(pty, ALL_ANSWERS, 400);  // after the query limit
    Posted posted;
    auto fe = opened(term_frontend_create(options(pty, posted)));
    ASSERT_TRUE(fe);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    pty.type("x");
    read_until(*fe, posted, 1);
    EXPECT_EQ(posted.keys(), "K120");
    fe->close();
}

TEST(TermFrontEnd, KeysAndEscAloneArrive) {
    Pty pty;
    FakeTerminal term(pty, DA1);
    Posted posted;
    auto fe = opened(term_frontend_create(options(pty, posted)));
    ASSERT_TRUE(fe);
    pty.type("\x1b[A");
    read_until(*fe, posted, 1);
    pty.type("\x1b");
    read_until(*fe, posted, 2);
    pty.type("\x1b[21~");
    read_until(*fe, posted, 3);
    EXPECT_EQ(posted.keys(), "K328 K27 K324");
    fe->close();
}

TEST(TermFrontEnd, NoMouseReportingWithoutAMouse) {
    Pty pty;
    FakeTerminal term(pty, DA1);
    Posted posted;
    auto fe = opened(term_frontend_create(options(pty, posted, {{"FRAKT_MOUSE", "off"}})));
    ASSERT_TRUE(fe);
    fe->close();
    EXPECT_EQ(term.output().find("\x1b[?1003h"), std::string::npos);
}

TEST(TermFrontEnd, ResizeShowsTheMessageAndRepaintsWhenLargeEnough) {
    Pty pty(100, 30);
    FakeTerminal term(pty, DA1);
    Posted posted;
    TermOptions o = options(pty, posted);
    o.signals = true;  // SIGWINCH reaches the front end through its self-pipe
    o.name = "hello";  // the message names the program
    auto fe = opened(term_frontend_create(o));
    ASSERT_TRUE(fe);
    TextScreen t;
    t.fill(0, 0, 80, 25, 'R', 0x1F);
    fe->present(t.sync());
    ASSERT_TRUE(term.wait_for("RRRR"));

    pty.resize(60, 20);
    term.take();
    ::raise(SIGWINCH);
    for (int i = 0; i < 50 && term.output().find("needs") == std::string::npos; ++i) {
        struct pollfd p = {fe->input_fd(), POLLIN, 0};
        ::poll(&p, 1, 10);
        fe->read_input(0);
    }
    EXPECT_NE(term.output().find("hello needs a terminal of at least 80 \xc3\x97 25 characters"), std::string::npos)
        << term.output();
    // The program goes on: its frames are kept and shown once there is room.
    t.text(0, 0, "Neu", 0x1F);
    fe->present(t.sync());
    pty.resize(90, 30);
    term.take();
    ::raise(SIGWINCH);
    for (int i = 0; i < 50 && term.output().find("RRRR") == std::string::npos; ++i) {
        struct pollfd p = {fe->input_fd(), POLLIN, 0};
        ::poll(&p, 1, 10);
        fe->read_input(0);
    }
    const std::string out = term.output();
    EXPECT_NE(out.find("\x1b[2J"), std::string::npos) << "a full repaint";
    EXPECT_NE(out.find("Neu"), std::string::npos);
    fe->close();
    EXPECT_TRUE(sane_modes(pty.slave));
}

TEST(TermFrontEnd, GraphicsModeShowsHalfBlocksWithoutAGraphicsProtocol) {
    Pty pty;
    FakeTerminal term(pty, DA1);
    Posted posted;
    auto fe = opened(term_frontend_create(options(pty, posted, {{"COLORTERM", "truecolor"}})));
    ASSERT_TRUE(fe);
    const Stripes picture;
    term.take();
    fe->present(picture.s);
    ASSERT_TRUE(term.wait_for("\xe2\x96\x80"));  // ▀
    fe->close();
}

TEST(TermFrontEnd, TheFirstFrameComesBeforeTheAnswersWhichThenRefineIt) {
    const char* const direct = "\x1bP1$r0;48:2::11:22:33m\x1b\\";
    struct Case {
        std::string answers;
        bool repaint, sync;
    };
    const Case cases[] = {
        {std::string("\x1b[?2026;2$y\x1b[?0u") + direct + DA1, true, true},
        {std::string(direct) + DA1, true, false},
        {DA1, false, false},  // nothing changes how the screen is written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        Pty pty;
        FakeTerminal term(pty, c.answers);
        Posted posted;
        auto fe = opened(term_frontend_create(options(pty, posted)));
        ASSERT_TRUE(fe);
        TextScreen t;
        t.fill(0, 0, 80, 25, 'x', 0x1E);
        t.text(0, 24, " Programm beenden", 0x70);
        fe->present(t.sync());
        ASSERT_TRUE(term.wait_for("beenden"));
        const std::string first = term.take();
        EXPECT_EQ(first.find("38;2;"), std::string::npos) << "the first frame in the colours every terminal has";
        EXPECT_NE(first.find("93"), std::string::npos);

        if (c.repaint) ASSERT_TRUE(read_until_sent(*fe, term, "beenden"));
        else read_until_sent(*fe, term, "never sent", 200);
        const std::string rest = term.take();
        if (!c.repaint) {
            EXPECT_EQ(rest.find('x'), std::string::npos) << "no repaint";
        } else {
            EXPECT_NE(rest.find("38;2;255;255;85"), std::string::npos) << "24-bit colours now";
            EXPECT_EQ(rest.find("\x1b[2J"), std::string::npos) << "written over itself, never cleared";
            const std::size_t begin = rest.find("\x1b[?2026h"), end = rest.rfind("\x1b[?2026l");
            if (c.sync) {
                ASSERT_NE(begin, std::string::npos);
                ASSERT_NE(end, std::string::npos);
                EXPECT_EQ(rest.find("\x1b[?2026h", begin + 1), std::string::npos) << "one update";
                const std::size_t push = rest.find("\x1b[>31u");
                EXPECT_TRUE(push > begin && push < end) << "the keyboard protocol switched inside it";
                EXPECT_LT(rest.rfind('x'), end);
            } else {
                EXPECT_EQ(begin, std::string::npos);
            }
        }
        // What is seen stays the same.
        Emulator emu;
        emu.feed(first);
        const std::string before = emu.row_text(24) + emu.row_text(3);
        emu.feed(rest);
        EXPECT_EQ(emu.row_text(24) + emu.row_text(3), before);
        EXPECT_EQ(emu.cell(10, 10).ch, uint32_t('x'));
        if (c.repaint) {
            EXPECT_EQ(emu.cell(10, 10).fg, 0xFFFF55u);
            EXPECT_EQ(emu.cell(10, 10).bg, 0x0000AAu);
        }
        fe->close();
    }
}

TEST(TermFrontEnd, TheRefinedScreenIsOutWithNoInputHoweverTheAnswersAreSplit) {
    // xterm reads direct colour back and answers in two reads (the mode
    // report and DECRQSS in one, OSC 4 and DA1 in the next): the screen, drawn
    // in the 16 colours at first, is written again in 24-bit colours once the
    // last answer is in, wherever the answers were cut and in either order.
    const std::string direct = "\x1bP1$r0;48:2::11:22:33m\x1b\\", osc = "\x1b]4;1;rgb:cdcd/0000/0000\x1b\\",
                      da1 = "\x1b[?64;1;2;22c";
    struct Case {
        std::string answers;
        std::size_t cut;
    };
    std::vector<Case> cases;
    for (std::size_t cut = 1; cut < direct.size() + osc.size() + da1.size(); ++cut)
        cases.push_back({direct + osc + da1, cut});
    for (std::size_t cut : {std::size_t(3), osc.size(), osc.size() + 5, osc.size() + direct.size()})
        cases.push_back({osc + direct + da1, cut});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.answers.substr(0, c.cut)) + " | " +
                     testing::PrintToString(c.answers.substr(c.cut)));
        Pty pty;
        FakeTerminal term(pty, "");
        Posted posted;
        auto fe = opened(term_frontend_create(options(pty, posted)));
        ASSERT_TRUE(fe);
        TextScreen t;
        t.fill(0, 0, 80, 25, 'x', 0x1E);
        fe->present(t.sync());
        ASSERT_TRUE(term.wait_for("xxxx"));
        term.take();
        deliver(*fe, pty, c.answers.substr(0, c.cut));
        deliver(*fe, pty, c.answers.substr(c.cut));
        EXPECT_TRUE(read_until_sent(*fe, term, "38;2;255;255;85", 1000)) << "written again, with no key";
        EXPECT_EQ(posted.keys(), "");
        fe->close();
    }
}

TEST(TermFrontEnd, APictureShownInHalfBlocksTurnsIntoSixelsWhenTheTerminalSaysSo) {
    Pty pty;
    FakeTerminal term(pty, "\x1b[?62;4;22c");
    Posted posted;
    auto fe = opened(term_frontend_create(options(pty, posted)));
    ASSERT_TRUE(fe);
    const Stripes picture;
    fe->present(picture.s);
    ASSERT_TRUE(term.wait_for("\xe2\x96\x80"));
    EXPECT_TRUE(read_until_sent(*fe, term, "\x1bP0;1q"));
    fe->close();
}

TEST(TermFrontEnd, AnAnswerSplitAfterItsEscIsNoKeyButEscAloneStillIs) {
    Pty pty;
    FakeTerminal term(pty, "");  // answers nothing by itself
    Posted posted;
    TermOptions o = options(pty, posted);
    o.query_ms = 300;
    auto fe = term_frontend_create(o);
    std::string error;
    const auto opened = std::chrono::steady_clock::now();
    ASSERT_TRUE(fe->open(error)) << error;
    pty.type("\x1b");
    read_until_sent(*fe, term, "never sent", 100);  // longer than an Esc alone waits
    pty.type("[?62;22c");
    read_until_sent(*fe, term, "never sent", 100);
    EXPECT_EQ(posted.keys(), "") << "the late half of an answer is not typed";

    std::this_thread::sleep_until(opened + std::chrono::milliseconds(400));  // answers no longer due
    pty.type("\x1b");
    read_until(*fe, posted, 1);
    EXPECT_EQ(posted.keys(), "K27");
    fe->close();
}

TEST(TermFrontEnd, ATerminalThatCannotPlaceTheCursorIsSentNothing) {
    for (const char* name : {"", "dumb"}) {
        Pty pty;
        FakeTerminal term(pty, DA1);
        Posted posted;
        auto fe = term_frontend_create(options(pty, posted, {{"TERM", name}}));
        std::string error;
        EXPECT_FALSE(fe->open(error));
        EXPECT_NE(error.find("FRAKT_FRONTEND=window"), std::string::npos) << error;
        EXPECT_NE(error.find("FRAKT_FRONTEND=headless"), std::string::npos) << error;
        fe->close();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(term.output(), "");
        EXPECT_TRUE(sane_modes(pty.slave));
    }
}

namespace {

// frakt itself in a pseudo-terminal, with TERM as given (null: unset): what it
// wrote to the terminal and to stderr, and how it ended. `keys` are typed,
// one after the other, once it has set the terminal up.
struct FraktRun {
    std::string terminal, err;
    int status = -1;
};

FraktRun run_frakt(const char* term, const std::vector<std::string>& keys) {
    FraktRun run;
    char work[] = "/tmp/frakt-term-run.XXXXXX";
    if (!mkdtemp(work)) return run;
    int err_pipe[2];
    if (::pipe(err_pipe) != 0) return run;
    Pty pty(100, 30);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        ::ioctl(pty.slave, TIOCSCTTY, 0);
        ::dup2(pty.slave, 0);
        ::dup2(pty.slave, 1);
        ::dup2(err_pipe[1], 2);
        if (::chdir(work) != 0) _exit(126);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("TMUX");
        ::setenv("FRAKT_FRONTEND", "terminal", 1);
        ::setenv("FRAKT_DRIVE_C", work, 1);
        if (term) ::setenv("TERM", term, 1);
        else ::unsetenv("TERM");
        const std::string frakt = std::string(FRAKT_BINARY_DIR) + "/frakt";
        ::execl(frakt.c_str(), frakt.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(err_pipe[1]);
    bool typed = keys.empty();
    for (int i = 0; i < 1000; ++i) {
        run.terminal += pty.read_some(10);
        if (!typed && run.terminal.find("\x1b[?1049h") != std::string::npos) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            for (const std::string& k : keys) {
                pty.type(k);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            typed = true;
        }
        int status;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
    }
    if (run.status < 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    run.terminal += pty.read_some(10);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(err_pipe[0], buf, sizeof buf)) > 0) run.err.append(buf, std::size_t(n));
    ::close(err_pipe[0]);
    std::filesystem::remove_all(work);
    return run;
}

}  // namespace

TEST(TermFrontEnd, FraktRefusesATerminalThatCannotPlaceTheCursorAndTriesAnUnknownOne) {
    for (const char* term : {static_cast<const char*>(nullptr), "", "dumb"}) {
        SCOPED_TRACE(term ? term : "(unset)");
        const FraktRun run = run_frakt(term, {});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.terminal, "") << "nothing is sent to the terminal";
        EXPECT_NE(run.err.find("cannot place the cursor"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("FRAKT_FRONTEND=window"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("FRAKT_FRONTEND=headless"), std::string::npos) << run.err;
    }
    // A terminal the local terminfo does not know (one of the machine an SSH
    // session comes from, say) is used as before; Alt+D e ends frakt.
    const FraktRun run = run_frakt("xterm-of-another-machine", {"\x1b" "d", "e"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.terminal.find("\x1b[?1049h"), std::string::npos);
    EXPECT_EQ(run.err, "");
}

TEST(TermFrontEnd, AltSendsEscapeWhereTheTerminalKnowsHowAndIsGivenBack) {
    // xterm and mlterm send Alt+D as "ä" unless told otherwise; kitty knows
    // neither mode and sends ESC d anyway.
    struct Case {
        const char* answers;
        const char *on, *off;
    };
    const Case cases[] = {
        {"\x1b[?1036;2$y\x1b[?1039;2$y\x1b[?64;1;2;22c", "\x1b[?1036h\x1b[?1039h", "\x1b[?1036l\x1b[?1039l"},
        {"\x1b[?1036;2$y\x1b[?1039;0$y\x1b[?63;1;4c", "\x1b[?1036h", "\x1b[?1036l"},
        {"\x1b[?1036;1$y\x1b[?1039;1$y\x1b[?62c", "", ""},  // on already: nothing to change or give back
        {"\x1b[?1036;0$y\x1b[?1039;0$y\x1b[?62;c", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.answers)));
        Pty pty;
        FakeTerminal term(pty, c.answers);
        Posted posted;
        auto fe = opened(term_frontend_create(options(pty, posted)));
        ASSERT_TRUE(fe);
        ASSERT_TRUE(term.wait_for("\x1b[c"));
        read_until_sent(*fe, term, "never sent", 150);  // the answers are taken in
        const std::string out = term.take();
        if (*c.on) {
            EXPECT_NE(out.find(c.on), std::string::npos);
        } else {
            EXPECT_EQ(out.find("1036h"), std::string::npos);
            EXPECT_EQ(out.find("1039h"), std::string::npos);
        }
        // Alt+D as the terminal sends it now; a real ä is still ä.
        deliver(*fe, pty, "\x1b" "d");
        deliver(*fe, pty, "\xc3\xa4");
        read_until(*fe, posted, 4);
        EXPECT_EQ(posted.all(), "S08 K288 S00 K132");
        fe->close();
        ASSERT_TRUE(term.wait_for("\x1b[?1049l"));
        const std::string end = term.output();
        if (*c.off) {
            EXPECT_NE(end.find(c.off), std::string::npos);
        }
        EXPECT_EQ(end.find("1036l"), *c.off ? end.find(c.off) + 3 : std::string::npos) << "given back once, if at all";
        EXPECT_EQ(end.find("1039h"), std::string::npos);
    }
}

TEST(TermFrontEnd, TheCursorStyleGoesBackAsTheTerminalHadIt) {
    struct Case {
        const char* answers;
        bool cursor;         // the program shows a text cursor
        const char* back;    // what the end sends, "" no cursor style
    };
    const Case cases[] = {
        {"\x1bP1$r2 q\x1b\\\x1b[?64;22c", true, "\x1b[2 q"},  // xterm: a steady block
        {"\x1bP1$r2 q\x1b\\\x1b[?64;22c", false, "\x1b[2 q"},
        {"\x1b[?62;22c", true, "\x1b[0 q"},  // not told: the terminal's default
        {"\x1b[?62;22c", false, ""},         // not told, not changed: left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::string(c.answers)) << " cursor " << c.cursor);
        Pty pty;
        FakeTerminal term(pty, c.answers);
        Posted posted;
        auto fe = opened(term_frontend_create(options(pty, posted)));
        ASSERT_TRUE(fe);
        ASSERT_TRUE(term.wait_for("\x1b[c"));
        read_until_sent(*fe, term, "never sent", 150);
        TextScreen t;
        t.s.cursor_visible = c.cursor;
        t.s.cursor_col = 5;
        t.s.cursor_row = 3;
        fe->present(t.sync());
        if (c.cursor) {
            ASSERT_TRUE(term.wait_for("\x1b[3 q")) << "the PC's underline cursor";
        }
        term.take();
        fe->close();
        ASSERT_TRUE(term.wait_for("\x1b[?1049l"));
        const std::string end = term.output();
        for (const char* style : {"\x1b[0 q", "\x1b[1 q", "\x1b[2 q", "\x1b[3 q"})
            EXPECT_EQ(end.find(style) != std::string::npos, std::string(style) == c.back)
                << testing::PrintToString(std::string(style));
        EXPECT_LT(end.find(c.back), end.find("\x1b[?1049l"));
    }
}

TEST(TermFrontEnd, WhileTheScreenDoesNotFitNothingActsOnIt) {
    Pty pty;
    FakeTerminal term(pty, "\x1b[?62;22c");
    Posted posted;
    TermOptions o = options(pty, posted);
    o.signals = true;  // SIGWINCH reaches the front end through its self-pipe
    auto fe = opened(term_frontend_create(o));
    ASSERT_TRUE(fe);
    ASSERT_TRUE(term.wait_for("\x1b[c"));
    read_until_sent(*fe, term, "never sent", 100);
    TextScreen t;
    fe->present(t.sync());
    deliver(*fe, pty, "\x1b[<0;3;3M");  // the left button pressed at 16,16
    ASSERT_EQ(posted.all(), "M16,16/1");
    auto resize = [&](int cols, int rows, const char* shown) {
        pty.resize(cols, rows);
        term.take();
        ::raise(SIGWINCH);
        read_until_sent(*fe, term, shown);
    };
    resize(60, 20, "needs");
    const std::size_t hidden_from = posted.inputs.size();
    // A key, Alt+D, the button let go elsewhere, pressed again, a move.
    deliver(*fe, pty, "x");
    deliver(*fe, pty, "\x1b" "d");
    deliver(*fe, pty, "\x1b[<0;10;10m");
    deliver(*fe, pty, "\x1b[<0;12;12M");
    deliver(*fe, pty, "\x1b[<35;13;12M");
    EXPECT_EQ(posted.all(hidden_from), "M16,16/0") << "only the release, where the PC saw the button";
    resize(80, 25, "\x1b[2J");
    deliver(*fe, pty, "y");
    EXPECT_EQ(posted.all(hidden_from), "M16,16/0 K121");
    fe->close();
}

TEST(TermFrontEnd, PixelSizesAreAskedWhereTheWindowSizeHasNoneAndBounded) {
    // The window size's pixels (xterm has them), or none and the terminal's
    // answers to CSI 16 t and CSI 14 t (or none of them): what the picture is
    // drawn as, at 80 × 25 with sixel display mode off.
    struct Case {
        int xpixel, ypixel;
        const char* answers;  // before DA1
        bool asked;           // the pixel sizes are asked
        const char* raster;   // the sixel's size, "" half-blocks
    };
    const Case cases[] = {
        {480, 325, "", false, "\"1;1;480;325"},                 // 6 × 13 (xterm)
        {0, 0, "\x1b[6;22;10t\x1b[4;550;800t", true, "\"1;1;800;550"},  // the cell
        {0, 0, "\x1b[4;550;800t", true, "\"1;1;800;550"},       // the text area alone
        {0, 0, "", true, "\"1;1;640;400"},                      // nothing said: 8 × 16
        {65535, 65535, "", false, ""},                          // cells of 819 × 2621: not believed
        {5200, 3300, "", false, ""},                            // 65 × 132: just beyond
        {0, 0, "\x1b[6;65535;65535t", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xpixel << "x" << c.ypixel << " " << testing::PrintToString(std::string(c.answers)));
        Pty pty(80, 25, c.xpixel, c.ypixel);
        FakeTerminal term(pty, std::string("\x1b[?80;2$y") + c.answers + "\x1b[?62;4;22c");
        Posted posted;
        auto fe = opened(term_frontend_create(options(pty, posted, {{"COLORTERM", "truecolor"}})));
        ASSERT_TRUE(fe);
        ASSERT_TRUE(term.wait_for("\x1b[c"));
        const std::string start = term.output();
        EXPECT_EQ(start.find("\x1b[16t\x1b[14t") != std::string::npos, c.asked);
        const Stripes picture;
        fe->present(picture.s);
        if (*c.raster) {
            ASSERT_TRUE(read_until_sent(*fe, term, "\x1b\\\x1b[?80l"));
            const std::string out = term.output();
            EXPECT_NE(out.find(std::string("\x1b[?80h\x1bP0;1q") + c.raster), std::string::npos);
        } else {
            read_until_sent(*fe, term, "never sent", 300);
            EXPECT_EQ(term.output().find("\x1bP0;1q"), std::string::npos) << "no sixel";
            EXPECT_NE(term.output().find("\xe2\x96\x80"), std::string::npos) << "half-blocks";
        }
        fe->close();
    }
}

TEST(TermFrontEnd, AResizeAsksThePixelSizeAgainAndItsAnswerIsNoKey) {
    Pty pty(80, 25);
    FakeTerminal term(pty, "\x1b[?80;2$y\x1b[6;13;6t\x1b[?62;4;22c");
    Posted posted;
    TermOptions o = options(pty, posted, {{"COLORTERM", "truecolor"}});
    o.signals = true;
    auto fe = opened(term_frontend_create(o));
    ASSERT_TRUE(fe);
    const Stripes picture;
    fe->present(picture.s);
    ASSERT_TRUE(read_until_sent(*fe, term, "\"1;1;480;325"));
    pty.resize(100, 30);
    term.take();
    ::raise(SIGWINCH);
    ASSERT_TRUE(read_until_sent(*fe, term, "\x1b[16t\x1b[14t\x1b[c"));
    // A larger font came with it; the answer arrives split after its ESC.
    deliver(*fe, pty, "\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    deliver(*fe, pty, "[6;20;10t\x1b[?62;4;22c");
    EXPECT_TRUE(read_until_sent(*fe, term, "\"1;1;800;500"));
    EXPECT_EQ(posted.keys(), "");
    fe->close();
}

TEST(TermFrontEnd, AnAnswerLateAndSplitAnywhereIsNoKey) {
    // Over a slow connection: the answers start after 0.3 s and come in two
    // pieces up to a second apart (on a clock of the test's own).
    const std::string answers = "\x1b[?0u\x1b]4;1;rgb:cdcd/0000/0000\x1b\\\x1b[?64;1;22c";
    struct Case {
        std::size_t cut;
        uint64_t gap;
    };
    const Case cases[] = {{1, 60}, {1, 1000}, {2, 300}, {5, 1000}, {7, 100}, {15, 600}, {answers.size() - 1, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cut at " << c.cut << ", " << c.gap << " ms");
        Pty pty;
        FakeTerminal term(pty, "");
        Posted posted;
        TermOptions o = options(pty, posted);
        auto clock = std::make_shared<uint64_t>(1000);
        o.clock = [clock] { return *clock; };
        auto fe = opened(term_frontend_create(o));
        ASSERT_TRUE(fe);
        *clock += 300;
        deliver(*fe, pty, answers.substr(0, c.cut));
        for (uint64_t t = 0; t < c.gap; t += 10) {  // the front end woken as its timer says
            *clock += 10;
            fe->read_input(0);
        }
        deliver(*fe, pty, answers.substr(c.cut));
        EXPECT_TRUE(read_until_sent(*fe, term, "\x1b[>31u", 500)) << "the answers were taken";
        EXPECT_EQ(posted.keys(), "");
        // Afterwards an Esc alone is a key after the short wait.
        deliver(*fe, pty, "\x1b");
        *clock += 50;
        fe->read_input(0);
        EXPECT_EQ(posted.keys(), "K27");
        fe->close();
    }
}
