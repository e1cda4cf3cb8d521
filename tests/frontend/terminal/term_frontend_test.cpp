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
    EXPECT_NE(term.output().find("frakt needs a terminal of at least 80 \xc3\x97 25 characters"), std::string::npos)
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
