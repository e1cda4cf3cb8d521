// The terminal is given back on every way out: a normal close, signals from
// outside, crashes, a stop. Each case runs the front end in a child process
// on a pseudo-terminal and looks at the terminal after the child has gone.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>

#include "frontend/terminal/term_frontend.h"
#include "term_pty.h"
#include "term_vterm.h"

using namespace term_test;

namespace {

bool sane_modes(int fd) {
    struct termios t;
    return tcgetattr(fd, &t) == 0 && (t.c_lflag & ECHO) && (t.c_lflag & ICANON) && (t.c_lflag & ISIG);
}

bool raw_modes(int fd) {
    struct termios t;
    return tcgetattr(fd, &t) == 0 && !(t.c_lflag & ECHO) && !(t.c_lflag & ICANON);
}

// The child: opens the front end on the slave side, reports 'R' when it
// shows a screen and 'Q' for each Quit posted, and obeys commands: 's' a
// segmentation fault, 'a' abort, 'i' an illegal instruction, 't' a
// breakpoint trap, 'p' stop reading input (acknowledged with 'P'), 'k' show a
// text cursor (acknowledged with 'K'), 'c' close and exit 0.
// A handler like one that a program installs after the front end opened:
// it asks to end once and then leaves the signal to its default.
void later_handler(int sig) { std::signal(sig, SIG_DFL); }

[[noreturn]] void child(int slave, int cmd_fd, int report_fd, bool later_handlers) {
    struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    TermOptions o;
    o.fd = slave;
    o.signals = true;
    o.query_ms = 50;
    o.getenv = [](const char* name) -> const char* { return std::string(name) == "TERM" ? "xterm" : nullptr; };
    o.post = [report_fd](const HostInput& in) {
        if (in.kind == HostInput::Quit) {
            ssize_t n = ::write(report_fd, "Q", 1);
            (void)n;
        }
    };
    auto fe = term_frontend_create(o);
    std::string error;
    if (!fe->open(error)) _exit(90);
    if (later_handlers)
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, later_handler);
    TextScreen t;
    t.fill(0, 0, 80, 25, 'w', 0x1F);
    fe->present(t.sync());
    ssize_t n = ::write(report_fd, "R", 1);
    (void)n;
    bool reading = true;
    for (;;) {
        struct pollfd p[2] = {{cmd_fd, POLLIN, 0}, {fe->input_fd(), POLLIN, 0}};
        ::poll(p, reading ? 2 : 1, 10);
        if (reading) fe->read_input(0);
        char c;
        if ((p[0].revents & POLLIN) && ::read(cmd_fd, &c, 1) == 1) {
            switch (c) {
            case 's': {  // a real fault (not a null pointer, which a sanitizer checks first)
                void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                *static_cast<volatile int*>(page) = 1;
                break;
            }
            case 'a': std::abort();
            case 'i': __builtin_trap();
            case 't':  // a breakpoint, which does not happen again on return
#if defined(__x86_64__) || defined(__i386__)
                __asm__ volatile("int3");
#else
                raise(SIGTRAP);
#endif
                break;
            case 'p':
                reading = false;
                n = ::write(report_fd, "P", 1);
                break;
            case 'k':
                t.s.cursor_visible = true;
                t.s.cursor_col = 4;
                t.s.cursor_row = 2;
                fe->present(t.sync());
                n = ::write(report_fd, "K", 1);
                break;
            case 'c':
                fe->close();
                _exit(0);
            default: break;
            }
        }
    }
}

struct Child {
    Pty pty;
    pid_t pid = -1;
    int cmd = -1, report = -1;
    std::string out;  // what the child wrote to the terminal
    std::string answers;  // typed as the terminal's answers once it has asked

    explicit Child(bool later_handlers = false, std::string answers_ = "") : answers(std::move(answers_)) {
        int c[2], r[2];
        if (::pipe(c) != 0 || ::pipe(r) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            // A group of its own whose parent is in the same session is never
            // orphaned, so a stop signal stops it however the tests were started
            // (the kernel discards stops for orphaned groups).
            ::setpgid(0, 0);
            ::close(c[1]);
            ::close(r[0]);
            ::close(pty.master);
            child(pty.slave, c[0], r[1], later_handlers);
        }
        ::close(c[0]);
        ::close(r[1]);
        cmd = c[1];
        report = r[0];
    }
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (cmd >= 0) ::close(cmd);
        if (report >= 0) ::close(report);
    }
    // Reads the terminal's output and waits for a report byte (0 on time-out).
    char wait_report(int timeout_ms = 3000) {
        for (int waited = 0; waited < timeout_ms; waited += 10) {
            read_terminal();
            struct pollfd p = {report, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) {
                char c = 0;
                if (::read(report, &c, 1) == 1) return c;
            }
        }
        return 0;
    }
    // Reads what the child wrote; answers its queries.
    void read_terminal(int wait_ms = 0) {
        out += pty.read_some(wait_ms);
        if (!answers.empty() && out.find("\x1b[c") != std::string::npos) {
            pty.type(answers);
            answers.clear();
        }
    }
    // Reads until the output holds `what` (at most timeout_ms).
    bool wait_out(const std::string& what, int timeout_ms = 3000) {
        for (int waited = 0; waited < timeout_ms && out.find(what) == std::string::npos; waited += 10)
            read_terminal(10);
        return out.find(what) != std::string::npos;
    }
    void send(char c) {
        ssize_t n = ::write(cmd, &c, 1);
        (void)n;
    }
    // Waits for the child to end, reading the terminal meanwhile.
    int wait_end() {
        int status = 0;
        for (int i = 0; i < 500; ++i) {
            out += pty.read_some(0);
            const pid_t w = ::waitpid(pid, &status, WNOHANG);
            if (w == pid) {
                pid = -1;
                out += pty.read_some(20);
                return status;
            }
            ::usleep(10000);
        }
        return -1;
    }
    bool alive() { return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0; }
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

// The end of a child that got a crash signal: killed by it, or, where the
// address sanitizer reports that signal, its exit after the report (the
// terminal was given back before).
void expect_crash_end(int status, int sig) {
    if (SANITIZED && (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE) && WIFEXITED(status)) {
        EXPECT_NE(WEXITSTATUS(status), 0);
        return;
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
}

void expect_given_back(Child& c) {
    EXPECT_NE(c.out.find("\x1b[?1049l"), std::string::npos) << "alternate screen left";
    EXPECT_NE(c.out.find("\x1b[?25h"), std::string::npos) << "cursor shown";
    EXPECT_NE(c.out.find("\x1b[?1003l"), std::string::npos) << "mouse reporting off";
    EXPECT_TRUE(sane_modes(c.pty.slave)) << "echo and line mode back";
}

}  // namespace

TEST(TermTty, QuitSignalsPostQuitThenASecondEndsAtOnce) {
    // Every signal whose default would end the program, but a crash's.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGALRM, SIGXCPU, SIGRTMIN}) {
        SCOPED_TRACE(strsignal(sig));
        Child c;
        ASSERT_EQ(c.wait_report(), 'R');
        EXPECT_TRUE(raw_modes(c.pty.slave));
        ::kill(c.pid, sig);
        EXPECT_EQ(c.wait_report(), 'Q') << "the program is asked to end at its next poll";
        EXPECT_TRUE(c.alive());
        ::kill(c.pid, sig);
        const int status = c.wait_end();
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        expect_given_back(c);
    }
}

TEST(TermTty, HandlersInstalledAfterOpenDoNotBypassTheRestore) {
    Child c(true);
    ASSERT_EQ(c.wait_report(), 'R');
    ::usleep(50000);  // the front end has read input since
    ::kill(c.pid, SIGINT);
    EXPECT_EQ(c.wait_report(), 'Q');
    ::kill(c.pid, SIGINT);
    const int status = c.wait_end();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    expect_given_back(c);
}

TEST(TermTty, CrashSignalsSentFromOutsideRestoreAndEnd) {
    for (int sig : {SIGBUS, SIGFPE, SIGTRAP, SIGSYS}) {
        SCOPED_TRACE(strsignal(sig));
        Child c;
        ASSERT_EQ(c.wait_report(), 'R');
        ::kill(c.pid, sig);
        expect_crash_end(c.wait_end(), sig);
        expect_given_back(c);
    }
}

TEST(TermTty, CrashesRestoreAndEndAsTheyWould) {
    struct Case {
        char action;
        int sig;
    };
    for (const Case& k : {Case{'s', SIGSEGV}, Case{'a', SIGABRT}, Case{'i', SIGILL}, Case{'t', SIGTRAP}}) {
        SCOPED_TRACE(strsignal(k.sig));
        Child c;
        ASSERT_EQ(c.wait_report(), 'R');
        c.send(k.action);
        expect_crash_end(c.wait_end(), k.sig);
        expect_given_back(c);
    }
}

TEST(TermTty, CloseDrainsReportsStillInFlight) {
    Child c;
    ASSERT_EQ(c.wait_report(), 'R');
    c.send('p');
    ASSERT_EQ(c.wait_report(), 'P');
    // Mouse reports and a late answer the program never reads, and more
    // reports for a while after reporting was switched off, as from a
    // terminal far away (the reports already on their way still arrive).
    c.pty.type("\x1b[<35;5;5M\x1b[<35;6;5M\x1b[?62;22c");
    c.send('c');
    for (int i = 0; i < 1000 && c.out.find("\x1b[?1003l") == std::string::npos; ++i) {
        c.pty.type("\x1b[<35;7;5M");
        c.out += c.pty.read_some(2);
    }
    ::usleep(10000);  // the latency
    c.pty.type("\x1b[<35;8;5M\x1b[<35;9;5M\x1b[<35;9;6M");
    const int status = c.wait_end();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    expect_given_back(c);
    // (In line mode only whole lines count as pending: look in raw mode.)
    struct termios t;
    tcgetattr(c.pty.slave, &t);
    cfmakeraw(&t);
    tcsetattr(c.pty.slave, TCSANOW, &t);
    int pending = -1;
    ASSERT_EQ(::ioctl(c.pty.slave, FIONREAD, &pending), 0);
    EXPECT_EQ(pending, 0) << "nothing spills into the shell";
}

TEST(TermTty, StopGivesTheTerminalBackAndContinueTakesItAgain) {
    Child c;
    ASSERT_EQ(c.wait_report(), 'R');
    ::kill(c.pid, SIGTSTP);
    int status = 0;
    for (int i = 0; i < 300; ++i) {
        c.out += c.pty.read_some(0);
        if (::waitpid(c.pid, &status, WNOHANG | WUNTRACED) == c.pid) break;
        ::usleep(10000);
    }
    ASSERT_TRUE(WIFSTOPPED(status));
    c.out += c.pty.read_some(20);
    expect_given_back(c);
    c.out.clear();
    ::kill(c.pid, SIGCONT);
    for (int i = 0; i < 100 && c.out.find("www") == std::string::npos; ++i) c.out += c.pty.read_some(10);
    EXPECT_TRUE(raw_modes(c.pty.slave));
    EXPECT_NE(c.out.find("\x1b[?1049h"), std::string::npos);
    EXPECT_NE(c.out.find("www"), std::string::npos) << "the screen is painted again";
    c.send('c');
    status = c.wait_end();
    EXPECT_TRUE(WIFEXITED(status));
    expect_given_back(c);
}

namespace {

// Answers as xterm gives them to a terminal with 16 colours: meta and alt
// send escape known and off, a steady block cursor, the colours.
std::string xterm_answers() {
    std::string a = "\x1b[?1036;2$y\x1b[?1039;2$y\x1bP1$r2 q\x1b\\";
    for (int i = 0; i < 16; ++i) a += "\x1b]4;" + std::to_string(i) + ";rgb:" + std::to_string(10 + i) + "/0/0\x1b\\";
    return a + "\x1b[?64;1;2;22c";
}

// What the answers said goes back, whatever way frakt leaves.
void expect_answers_given_back(const std::string& out) {
    EXPECT_NE(out.find("\x1b[?1036l\x1b[?1039l"), std::string::npos) << "meta and alt send escape off again";
    EXPECT_NE(out.find("\x1b]4;0;rgb:10/0/0\x1b\\"), std::string::npos) << "the colours as they were";
    EXPECT_NE(out.find("\x1b]4;15;rgb:25/0/0\x1b\\"), std::string::npos);
    EXPECT_NE(out.find("\x1b[2 q"), std::string::npos) << "the cursor style as it was";
}

}  // namespace

TEST(TermTty, CrashesAndStopsGiveBackWhatTheAnswersReported) {
    {
        Child c(false, xterm_answers());
        ASSERT_EQ(c.wait_report(), 'R');
        ASSERT_TRUE(c.wait_out("\x1b[?1036h\x1b[?1039h")) << "switched on after the answers";
        c.out.clear();
        c.send('s');
        expect_crash_end(c.wait_end(), SIGSEGV);
        expect_given_back(c);
        expect_answers_given_back(c.out);
    }
    Child c(false, xterm_answers());
    ASSERT_EQ(c.wait_report(), 'R');
    ASSERT_TRUE(c.wait_out("\x1b[?1036h\x1b[?1039h"));
    c.send('k');
    ASSERT_EQ(c.wait_report(), 'K');
    ASSERT_TRUE(c.wait_out("\x1b[3 q"));
    c.out.clear();
    ::kill(c.pid, SIGTSTP);
    int status = 0;
    for (int i = 0; i < 300; ++i) {
        c.read_terminal();
        if (::waitpid(c.pid, &status, WNOHANG | WUNTRACED) == c.pid) break;
        ::usleep(10000);
    }
    ASSERT_TRUE(WIFSTOPPED(status));
    c.read_terminal(20);
    expect_given_back(c);
    expect_answers_given_back(c.out);
    // Continued: the modes again, and the cursor as the program had it.
    c.out.clear();
    ::kill(c.pid, SIGCONT);
    EXPECT_TRUE(c.wait_out("\x1b[?25h"));
    EXPECT_NE(c.out.find("\x1b[?1036h\x1b[?1039h"), std::string::npos);
    EXPECT_NE(c.out.find("\x1b[3 q"), std::string::npos);
    c.send('c');
    status = c.wait_end();
    EXPECT_TRUE(WIFEXITED(status));
    expect_answers_given_back(c.out);
}

TEST(TermTty, BeforeAnyAnswerTheRestoreTouchesNothingUnasked) {
    // No answers: nothing was switched on that needs giving back, and the
    // cursor style frakt never set is left as it is.
    Child c;
    ASSERT_EQ(c.wait_report(), 'R');
    c.read_terminal(20);
    c.out.clear();  // the queries
    c.send('a');
    expect_crash_end(c.wait_end(), SIGABRT);
    expect_given_back(c);
    for (const char* untouched : {"1036l", "1039l", "\x1b]104", "\x1b]4;", " q\x1b"})
        EXPECT_EQ(c.out.find(untouched), std::string::npos) << testing::PrintToString(std::string(untouched));
}
