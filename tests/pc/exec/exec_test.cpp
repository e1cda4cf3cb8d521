// The command processor on the PC's text screen: the host's shell runs in a
// pseudo-terminal, its screen is the text screen, the PC's keys reach it, and
// nothing of it is left behind when it ends.
#include <dirent.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "harness/harness.h"
#include "harness/shell_jobs.h"
#include "pc/internal.h"
#include "pc/bios/keynames.h"
#include "pc/bios/keys.h"
#include "frakt/pc/pc.h"
#include "pc/testing.h"

using frakt_test::Harness;
using frakt_test::Options;

namespace {

Options shell_options(const std::string& comspec = "/bin/sh") {
    Options o;
    o.env["COMSPEC"] = comspec;
    o.env["PS1"] = "$ ";
    return o;
}

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

int open_descriptors() {
    int n = 0;
    DIR* d = ::opendir("/proc/self/fd");
    if (!d) return -1;
    while (dirent* e = ::readdir(d))
        if (e->d_name[0] != '.') ++n;
    ::closedir(d);
    return n - 1;  // the directory's own
}

bool no_children_left() {
    int status;
    return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

void set_cursor(uint8_t row, uint8_t col, uint16_t shape) {
    Regs r;
    r.ax = 0x0100;
    r.cx = shape;
    pc_int(0x10, r);
    r = Regs{};
    r.ax = 0x0200;
    r.dx = static_cast<uint16_t>((row << 8) | col);
    pc_int(0x10, r);
}

}  // namespace

FRAKT_SCENARIO(Shell, InteractiveShellShowsItsOutputAndReturnsOnExit) {
    Harness h(shell_options());
    set_cursor(25, 0, 0x0607);  // parked below the screen, as the program does
    int result = -2;
    h.start([&] { result = pc_system("command"); });
    ASSERT_TRUE(h.wait_until([&] { return rtrim(h.row_text(0)) == "$"; })) << h.screen_text();
    EXPECT_EQ(h.cursor_row(), 0);
    EXPECT_EQ(h.cursor_col(), 2);
    EXPECT_FALSE(h.cursor_hidden());

    h.paste("echo hallo\r");
    ASSERT_TRUE(h.wait_until([&] { return rtrim(h.row_text(2)) == "$"; })) << h.screen_text();
    EXPECT_EQ(rtrim(h.row_text(0)), "$ echo hallo");
    EXPECT_EQ(rtrim(h.row_text(1)), "hallo");
    EXPECT_EQ(h.cursor_row(), 2);
    EXPECT_EQ(h.cursor_col(), 2);
    EXPECT_EQ(h.attr(0, 1), 0x07);
    EXPECT_FALSE(h.done());

    // The shell hides its cursor: so does the PC.
    h.paste("printf '\\033[?25l'\r");
    ASSERT_TRUE(h.wait_until([&] { return h.cursor_hidden(); })) << h.screen_text();

    h.paste("exit\r");
    ASSERT_TRUE(h.wait_until([&] { return h.done(); }));
    EXPECT_EQ(result, 0);
    // The BIOS cursor is back where it was.
    EXPECT_EQ(h.cursor_row(), 25);
    EXPECT_EQ(h.cursor_start(), 6);
    EXPECT_EQ(h.cursor_end(), 7);
    EXPECT_TRUE(no_children_left());
}

FRAKT_SCENARIO(Shell, CtrlCInterruptsTheShellsCommandNotThePc) {
    Harness h(shell_options());
    int result = -2;
    h.start([&] { result = pc_system("command"); });
    ASSERT_TRUE(h.wait_until([&] { return h.screen_has("$"); })) << h.screen_text();
    h.paste("sleep 30; echo weiter\r");
    h.key("Ctrl+C");
    // The terminal's interrupt ends the sleep (and the line): the prompt is back.
    auto prompts_after_the_line = [&] {
        for (int row = 1; row < 25; ++row)
            if (rtrim(h.row_text(row)) == "$") return true;
        return false;
    };
    ASSERT_TRUE(h.wait_until(prompts_after_the_line, 5000)) << h.screen_text();
    for (int row = 1; row < 25; ++row) EXPECT_NE(rtrim(h.row_text(row)), "weiter") << h.screen_text();
    h.paste("exit 4\r");
    ASSERT_TRUE(h.wait_until([&] { return h.done(); }));
    EXPECT_EQ(result, 4);
}

// A front end whose keystrokes arrive on a pipe, read only when the PC
// services it.
class PipeFrontEnd : public FrontEnd {
public:
    PipeFrontEnd() { (void)!::pipe(fds_); }
    ~PipeFrontEnd() override {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    bool open(std::string&) override { return true; }
    void present(const PcScreen&) override {}
    int input_fd() override { return fds_[0]; }
    void read_input(int) override {
        struct pollfd p = {fds_[0], POLLIN, 0};
        while (::poll(&p, 1, 0) > 0) {
            HostInput in;
            if (::read(fds_[0], &in, sizeof in) != sizeof in) break;
            pc_post_input(in);
        }
    }
    void close() override {}
    void press(const std::string& name) {
        for (const HostInput& in : Harness::inputs_for(name)) (void)!::write(fds_[1], &in, sizeof in);
    }

private:
    int fds_[2] = {-1, -1};
};

FRAKT_SCENARIO(Shell, KeysGetThroughWhileTheShellFloodsTheScreen) {
    Harness h(shell_options());
    PipeFrontEnd fe;
    pc_set_frontend(&fe);
    int result = -2;
    h.start([&] { result = pc_system("command"); });
    ASSERT_TRUE(h.wait_until([&] { return h.screen_has("$"); })) << h.screen_text();
    // No settling in between: the program does not rest while the flood runs,
    // and the key that ends it comes the way a terminal's keys come.
    for (const char* k : {"y", "e", "s", "Enter"}) h.post_key(k);
    ::usleep(300 * 1000);
    fe.press("Ctrl+C");
    auto prompt_back = [&] {
        return rtrim(h.row_text(24)) == "$" || rtrim(h.row_text(23)) == "$";
    };
    ASSERT_TRUE(h.wait_until(prompt_back, 10000)) << h.screen_text();
    EXPECT_EQ(rtrim(h.row_text(10)), "y");
    h.paste("exit 0\r");
    ASSERT_TRUE(h.wait_until([&] { return h.done(); }));
    EXPECT_EQ(result, 0);
    pc_set_frontend(nullptr);
}

FRAKT_SCENARIO(Shell, APasteReachesTheShellWhole) {
    Harness h(shell_options());
    int result = -2;
    h.start([&] { result = pc_system("command"); });
    ASSERT_TRUE(h.wait_until([&] { return h.screen_has("$"); })) << h.screen_text();
    std::string text;
    for (int i = 0; i < 200; ++i) text += static_cast<char>('a' + i % 26);
    std::string line = "echo " + text + " > out.txt";
    h.paste(line + "\r");
    ASSERT_TRUE(h.wait_until([&] { return h.file_exists("out.txt") && h.read_file("out.txt").size() == 201; }))
        << h.screen_text();
    EXPECT_EQ(h.read_file("out.txt"), text + "\n");
    h.paste("exit\r");
    ASSERT_TRUE(h.wait_until([&] { return h.done(); }));
    EXPECT_EQ(result, 0);
}

FRAKT_SCENARIO(Shell, ColoursAndCharactersBecomePcCells) {
    Harness h(shell_options());
    int result = -2;
    // ─ is in code page 437; 中 is wide and is not; é is. Too long for one
    // command line, so it runs from a script in C:.
    h.write_file("farben.sh",
                 "printf '\\033[31mR\\033[44mB\\033[1mX\\033[0m\\342\\224\\200\\344\\270\\255Z"
                 "\\033[7mV\\033[0m\\033[38;5;196mr\\033[48;2;0;0;170mb\\033[0m\\303\\251\\033[4mU'\n");
    h.start([&] { result = pc_system("sh farben.sh"); });
    ASSERT_TRUE(h.wait_until([&] { return h.done(); }));
    EXPECT_EQ(result, 0);
    struct Cell { int col; uint8_t ch, attr; } cells[] = {
        {0, 'R', 0x04}, {1, 'B', 0x14}, {2, 'X', 0x1C}, {3, 0xC4, 0x07},
        {4, '?', 0x07}, {5, ' ', 0x07}, {6, 'Z', 0x07}, {7, 'V', 0x70},
        {8, 'r', 0x04}, {9, 'b', 0x14}, {10, 0x82, 0x07}, {11, 'U', 0x07}, {12, ' ', 0x07},
    };
    for (const Cell& c : cells) {
        EXPECT_EQ(h.ch(c.col, 0), c.ch) << "column " << c.col;
        EXPECT_EQ(h.attr(c.col, 0), c.attr) << "column " << c.col;
    }
    EXPECT_EQ(h.ch(0, 1), ' ');
    EXPECT_EQ(h.attr(79, 24), 0x07);
}

FRAKT_SCENARIO(Shell, MonochromeAdapterShowsUnderlineAndInverse) {
    Options o = shell_options();
    o.adapter = PcAdapter::Mono;
    Harness h(o);
    int result = -2;
    h.start([&] { result = pc_system("printf 'n\\033[4mu\\033[1mU\\033[0m\\033[7mi\\033[0m\\033[31;44mc'"); });
    ASSERT_TRUE(h.wait_until([&] { return h.done(); }));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(h.text(0, 0, 5), "nuUic");
    const uint8_t attrs[] = {0x07, 0x01, 0x09, 0x70, 0x70};
    for (int col = 0; col < 5; ++col) EXPECT_EQ(h.attr(col, 0), attrs[col]) << "column " << col;
}

FRAKT_SCENARIO(Shell, KeysReachTheShellAsTheTerminalSendsThem) {
    // A program in the shell switches the cursor-key mode or not, reads the
    // raw bytes of one key and writes them out in hex.
    struct Case {
        const char* mode;  // what the program prints first
        const char* key;   // harness key name, or "=x" to type x
        int bytes;
        const char* hex;
    } cases[] = {
        {"", "Up", 3, " 1b 5b 41"},
        {"\\033[?1h", "Up", 3, " 1b 4f 41"},
        {"", "Home", 3, " 1b 5b 48"},
        {"", "F1", 3, " 1b 4f 50"},
        {"", "Del", 4, " 1b 5b 33 7e"},
        {"", "Alt+X", 2, " 1b 78"},
        {"", "Ctrl+U", 1, " 15"},
        {"", "Backspace", 1, " 7f"},
        {"", "Enter", 1, " 0d"},
        {"", "=ä", 2, " c3 a4"},
    };
    Harness h(shell_options());
    for (const Case& c : cases) {
        int result = -2;
        std::string line = std::string("printf '") + c.mode + "'; stty raw -echo; echo bereit; head -c " +
                           std::to_string(c.bytes) + " | od -An -tx1 | tr -d '\\n' > keys.txt";
        h.start([&] { result = pc_system(line.c_str()); });
        // The key goes in only once the terminal is raw and its mode is set.
        ASSERT_TRUE(h.wait_until([&] { return h.screen_has("bereit"); })) << c.key;
        if (c.key[0] == '=') h.type(c.key + 1);
        else h.key(c.key);
        ASSERT_TRUE(h.wait_until([&] { return h.done(); })) << c.key;
        EXPECT_EQ(result, 0) << c.key;
        EXPECT_EQ(h.read_file("keys.txt"), c.hex) << c.key << " " << c.mode;
    }
}

FRAKT_SCENARIO(Shell, LinesRunInTheCurrentDosFolderAndReturnTheirCode) {
    Harness h(shell_options());
    std::filesystem::create_directory(h.host_path("sub"));
    Regs r;
    r.ax = 0x3B00;  // change directory
    r.ds = const_cast<char*>("\\SUB");
    r.dx = 0;
    pc_int(0x21, r);
    ASSERT_FALSE(r.carry);
    int result = -2;
    h.start([&] { result = pc_system("pwd > wo.txt; cd ..; exit 7"); });
    ASSERT_TRUE(h.wait_until([&] { return h.done(); }));
    EXPECT_EQ(result, 7);
    std::string where = h.read_file("sub/wo.txt");
    // The shell may report the folder by the name it was given or resolved.
    std::filesystem::path sub = h.host_path("sub");
    EXPECT_TRUE(where == sub.string() + "\n" || where == std::filesystem::canonical(sub).string() + "\n")
        << where << " in " << sub;
    // The shell's cd stays the shell's.
    std::string dos_dir;
    ASSERT_TRUE(pc_dos_current_host_dir(dos_dir));
    EXPECT_EQ(std::filesystem::canonical(dos_dir), std::filesystem::canonical(sub));
}

FRAKT_SCENARIO(Shell, AProcessorThatCannotStartFailsCleanly) {
    const std::string not_executable = "/etc/passwd";
    struct Case { const char* what; std::string comspec; } cases[] = {
        {"empty COMSPEC", ""},
        {"missing program", "/nonexistent/sh"},
        {"a folder", "/tmp"},
        {"not executable", not_executable},
        {"not on PATH", "frakt-no-such-shell"},
    };
    for (const Case& c : cases) {
        Harness h(shell_options(c.comspec));
        if (c.comspec.empty()) {
            EXPECT_EQ(pc_getenv("COMSPEC"), nullptr);
            EXPECT_EQ(pc_system(nullptr), 0);  // no command processor at all
        }
        int fds = open_descriptors();
        std::vector<uint8_t> before = h.cells();
        int result = -2;
        h.start([&] { result = pc_system("command"); });
        ASSERT_TRUE(h.wait_until([&] { return h.done(); }, 5000)) << c.what;
        EXPECT_EQ(result, -1) << c.what;
        EXPECT_EQ(h.cells(), before) << c.what;  // nothing was shown
        EXPECT_EQ(open_descriptors(), fds) << c.what;
        EXPECT_TRUE(no_children_left()) << c.what;
    }
}

FRAKT_SCENARIO(Shell, RunsLeaveNoDescriptorProcessOrSignalChangeBehind) {
    Harness h(shell_options());
    // Handling as some host program might have set it.
    struct sigaction ign {}, custom {}, was_chld {}, was_pipe {};
    ign.sa_handler = SIG_IGN;
    custom.sa_handler = [](int) {};
    ::sigaction(SIGCHLD, &ign, &was_chld);
    ::sigaction(SIGPIPE, &custom, &was_pipe);

    int fds = open_descriptors();
    const char* lines[] = {"true", "exit 3", "echo x; sleep 0.05", "kill -9 $$"};
    const int codes[] = {0, 3, 0, 128 + 9};
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 4; ++i) {
            int result = -2;
            h.start([&] { result = pc_system(lines[i]); });
            ASSERT_TRUE(h.wait_until([&] { return h.done(); }));
            EXPECT_EQ(result, codes[i]) << lines[i];
        }
    }
    EXPECT_EQ(open_descriptors(), fds);
    EXPECT_TRUE(no_children_left());

    struct sigaction now {};
    ::sigaction(SIGCHLD, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    ::sigaction(SIGPIPE, nullptr, &now);
    EXPECT_EQ(now.sa_handler, custom.sa_handler);
    ::sigaction(SIGCHLD, &was_chld, nullptr);
    ::sigaction(SIGPIPE, &was_pipe, nullptr);
}

FRAKT_SCENARIO(Shell, TooLongALineOrTooLittleMemoryFailsBeforeStarting) {
    Harness h(shell_options());
    // "/c " and the line must fit the 128 bytes of a command tail with its
    // length byte and carriage return: 123 characters at most.
    auto line_of = [](std::size_t n) {
        std::string l = "exit 5 #";
        while (l.size() < n) l += 'x';
        return l;
    };
    EXPECT_EQ(pc_system(nullptr), 1);  // there is a command processor
    int result = -2;
    std::string fits = line_of(123), too_long = line_of(124);
    h.start([&] { result = pc_system(fits.c_str()); });
    ASSERT_TRUE(h.wait_until([&] { return h.done(); }));
    EXPECT_EQ(result, 5);
    h.start([&] { result = pc_system(too_long.c_str()); });
    ASSERT_TRUE(h.wait_until([&] { return h.done(); }));
    EXPECT_EQ(result, -1);

    pc_heap_fail_nth(1);
    h.start([&] { result = pc_system("true"); });
    ASSERT_TRUE(h.wait_until([&] { return h.done(); }));
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(no_children_left());
    pc_heap_fail_nth(0);
}

FRAKT_SCENARIO(Shell, ClosingThePcEndsTheShell) {
    // The window is closed (or frakt gets SIGTERM) while the shell runs: the
    // shell goes too, also one that ignores the hang-up.
    struct Case { const char* line; } cases[] = {{"command"}, {"trap '' HUP; sleep 30"}};
    for (const Case& c : cases) {
        Harness h(shell_options());
        int result = -2;
        h.start([&] { result = pc_system(c.line); });
        ASSERT_FALSE(h.done()) << c.line;
        h.post(pc_input_quit());
        ASSERT_TRUE(h.wait_until([&] { return h.done(); }, 5000)) << c.line;
        EXPECT_GT(result, 128) << c.line;  // ended by a signal
        EXPECT_TRUE(no_children_left()) << c.line;
    }
}

namespace {

// Starts the jobs in an interactive shell and waits until each has told its
// pid; the pids in the order of the jobs.
std::vector<pid_t> start_jobs(Harness& h, const std::vector<frakt_test::ShellJob>& jobs) {
    std::vector<pid_t> pids;
    for (const frakt_test::ShellJob& job : jobs) {
        h.paste(std::string(job.line) + "\r");
        pid_t pid = 0;
        h.wait_until([&] { return (pid = frakt_test::shell_job_pid(h.c_dir(), job)) != 0; });
        EXPECT_NE(pid, 0) << job.what << "\n" << h.screen_text();
        pids.push_back(pid);
    }
    return pids;
}

}  // namespace

namespace {

// The shell's pid, as it tells it.
pid_t shell_pid(Harness& h) {
    h.paste("echo $$ >sh.pid\r");
    const frakt_test::ShellJob shell = {"the shell", "", "sh.pid"};
    pid_t pid = 0;
    h.wait_until([&] { return (pid = frakt_test::shell_job_pid(h.c_dir(), shell)) != 0; });
    EXPECT_NE(pid, 0) << h.screen_text();
    return pid;
}

// The state letter of /proc/<pid>/stat ('Z' a zombie), 0 when there is none.
char process_state(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return 0;
    const std::size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() ? stat[paren + 2] : 0;
}

// Runs the interactive shell; when it has ended, the program goes on
// waiting for a key, as frakt's menu does.
void start_shell_then_wait(Harness& h, int& result) {
    h.start([&] {
        result = pc_system("command");
        pc_call(0x16, 0x0000);
    });
    ASSERT_TRUE(h.wait_until([&] { return rtrim(h.row_text(0)) == "$"; })) << h.screen_text();
}

}  // namespace

FRAKT_SCENARIO(Shell, LeavingTheShellEndsTheJobsStartedInIt) {
    Harness h(shell_options());
    int result = -2;
    start_shell_then_wait(h, result);
    const pid_t shell = shell_pid(h);
    std::vector<frakt_test::ShellJob> jobs = frakt_test::shell_jobs_to_end();
    jobs.push_back(frakt_test::shell_job_own_session());
    const std::vector<pid_t> pids = start_jobs(h, jobs);
    for (std::size_t i = 0; i < jobs.size(); ++i) ASSERT_TRUE(frakt_test::process_alive(pids[i])) << jobs[i].what;

    h.paste("exit\r");
    ASSERT_TRUE(h.wait_until([&] { return result != -2; }));
    EXPECT_EQ(result, 0);
    // The program goes on at once; the jobs that ignore the hang-up get their
    // second meanwhile, and until their kill the shell's pid (their session's
    // id) is not free to be used again: the shell is kept unreaped.
    EXPECT_TRUE(frakt_test::process_alive(pids[1])) << "the shell's end waited for the kill";
    EXPECT_EQ(process_state(shell), 'Z') << "the shell's pid was given up before the kill";
    for (std::size_t i = 0; i + 1 < jobs.size(); ++i)
        EXPECT_TRUE(h.wait_until([&] { return !frakt_test::process_alive(pids[i]); }, 5000)) << jobs[i].what;
    // The kill and then the reap are the PC's next step after the jobs' second:
    // a job can be seen gone a moment before its shell is reaped.
    EXPECT_TRUE(h.wait_until([&] { return process_state(shell) == 0; }, 2000))
        << "the shell is reaped once its jobs are gone";
    EXPECT_TRUE(frakt_test::process_alive(pids.back())) << jobs.back().what;
    EXPECT_FALSE(h.done());
    for (pid_t pid : pids) frakt_test::shell_job_cleanup(pid);
}

FRAKT_SCENARIO(Shell, TheKillNeverReachesASessionThatTookTheShellsNumber) {
    // The shell has ended, and its job, which ignores the hang-up, ends by
    // itself before its kill is due: nothing holds the session's number any
    // more but what frakt keeps. Another process asks for that pid (in a pid
    // namespace of its own the next pid can be chosen), leads a session of
    // that number and leaves a process in it. The kill must not reach it.
    if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) {
        GTEST_SKIP() << "no pid namespace here: " << std::strerror(errno);
    }
    const pid_t init = ::fork();
    ASSERT_GE(init, 0);
    if (init == 0) {
        // pid 1 of the namespace, with a /proc of it; the orphans' reaper.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
            _exit(2);
        {
            Harness h(shell_options());
            int result = -2;
            start_shell_then_wait(h, result);
            const pid_t shell = shell_pid(h);
            const frakt_test::ShellJob short_job = {"a job that ignores the hang-up and ends soon",
                                                    "(trap '' HUP; exec sleep 0.3) & echo $! >short.pid", "short.pid"};
            const pid_t job = start_jobs(h, {short_job})[0];
            h.paste("exit\r");
            EXPECT_TRUE(h.wait_until([&] { return result != -2; }));
            const auto shell_ended = std::chrono::steady_clock::now();
            EXPECT_TRUE(h.wait_until([&] { return !frakt_test::process_alive(job); }, 900)) << "the job lived on";
            ::waitpid(job, nullptr, 0);
            std::ofstream("/proc/sys/kernel/ns_last_pid") << shell - 1 << std::flush;
            int pipe_fds[2];
            EXPECT_EQ(::pipe(pipe_fds), 0);
            const pid_t leader = ::fork();
            if (leader == 0) {
                ::setsid();
                const pid_t member = ::fork();
                if (member == 0)
                    for (;;) ::pause();
                (void)!::write(pipe_fds[1], &member, sizeof member);
                _exit(0);
            }
            pid_t member = 0;
            EXPECT_EQ(::read(pipe_fds[0], &member, sizeof member), ssize_t(sizeof member));
            ::waitpid(leader, nullptr, 0);
            // Past the second, with the program waiting as usual.
            h.wait_until([&] { return std::chrono::steady_clock::now() > shell_ended + std::chrono::milliseconds(1500); });
            EXPECT_TRUE(frakt_test::process_alive(member))
                << "a process of another session was killed" << (leader == shell ? " (it had the shell's pid)" : "");
            ::kill(member, SIGKILL);
        }
        std::fflush(stdout);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(init, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

FRAKT_SCENARIO(Shell, TheShellStartsWithEverySignalAtItsDefault) {
    // frakt ignores SIGXFSZ, and a parent may have left others ignored or
    // blocked: an ignored signal stays ignored across exec, so the shell
    // would inherit it (a job past its file-size limit would go on).
    Harness h(shell_options());
    for (int sig : {SIGXFSZ, SIGPIPE, SIGUSR1, SIGALRM, SIGQUIT, SIGRTMIN}) ::signal(sig, SIG_IGN);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR2);
    ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
    int result = -2;
    // The shell becomes grep, which reads its own masks: the shell's as it
    // was started. (Reading the shell's from a child would race with the
    // shell blocking its signals around the fork.)
    h.start([&] { result = pc_system("exec grep -E '^Sig(Ign|Blk)' /proc/self/status >sig.txt"); });
    ASSERT_TRUE(h.wait_until([&] { return h.done(); }));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(h.read_file("sig.txt"), "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
}

FRAKT_SCENARIO(Shell, ClosingThePcEndsTheJobsOfTheShellWithIt) {
    // Quit while the shell runs: the shell and its jobs are hung up, and the
    // end of the PC kills those that do not go, before it returns.
    std::vector<pid_t> pids;
    {
        Harness h(shell_options());
        h.start([&] { pc_system("command"); });
        ASSERT_TRUE(h.wait_until([&] { return rtrim(h.row_text(0)) == "$"; })) << h.screen_text();
        pids = start_jobs(h, frakt_test::shell_jobs_to_end());
        h.post(pc_input_quit());
        ASSERT_TRUE(h.wait_until([&] { return h.done(); }, 5000));
    }
    for (std::size_t i = 0; i < pids.size(); ++i)
        EXPECT_TRUE(frakt_test::process_gone_within(pids[i], 500)) << frakt_test::shell_jobs_to_end()[i].what;
    for (pid_t pid : pids) frakt_test::shell_job_cleanup(pid);
}
