// frakt's ends as its parent sees them: after SIGTERM, SIGINT or SIGHUP the
// terminal or window is given back and frakt ends by that signal; and on
// every way out, nothing started from its command shell lives on. Each case
// runs the built frakt in a scratch folder: in a pseudo-terminal, on SDL's
// offscreen display, or headless.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "harness/shell_jobs.h"
#include "frontend/terminal/term_pty.h"

namespace fs = std::filesystem;
using term_test::FakeTerminal;
using term_test::Pty;

namespace {

constexpr const char* PROMPT = "frakt-sh> ";
constexpr const char* PROMPT_SHOWN = "frakt-sh>";  // the blank may be skipped by the renderer

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

std::string frakt_binary() {
    const char* dir = std::getenv("FRAKT_BINARY_DIR");
    return std::string(dir ? dir : FRAKT_BINARY_DIR) + "/frakt";
}

// One run of frakt in a folder of its own (drive C:).
struct Frakt {
    fs::path dir;
    pid_t pid = -1;
    int out_read = -1;  // its stdout, when not on a terminal

    Frakt() {
        char templ[] = "/tmp/frakt-end-XXXXXX";
        if (::mkdtemp(templ)) dir = templ;
    }
    ~Frakt() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (out_read >= 0) ::close(out_read);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Starts frakt with these settings (and PATH, HOME); on the pty's slave
    // as its controlling terminal when pty is given, else with stdout to a
    // pipe. `blocked`: signals left blocked for it, as a parent may.
    void start(const std::map<std::string, std::string>& settings, const Pty* pty,
               const std::vector<int>& blocked = {}) {
        std::vector<std::string> env;
        for (const char* keep : {"PATH", "HOME"})
            if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
        for (const auto& [name, value] : settings) env.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string path = frakt_binary();
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        int out[2] = {-1, -1};
        if (!pty && ::pipe(out) != 0) return;
        // Blocked already here, so that a signal sent as soon as fork
        // returns waits for frakt.
        sigset_t set, was;
        sigemptyset(&set);
        for (int s : blocked) sigaddset(&set, s);
        pthread_sigmask(SIG_BLOCK, &set, &was);
        pid = ::fork();
        if (pid != 0) {
            pthread_sigmask(SIG_SETMASK, &was, nullptr);
            if (!pty) {
                ::close(out[1]);
                out_read = out[0];
            }
            return;
        }
        struct rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        if (pty) {
            ::setsid();
            ::ioctl(pty->slave, TIOCSCTTY, 0);
            for (int fd = 0; fd < 3; ++fd) ::dup2(pty->slave, fd);
        } else {
            int null = ::open("/dev/null", O_RDONLY);
            ::dup2(null, 0);
            ::dup2(out[1], 1);
        }
        if (::chdir(dir.c_str()) != 0) _exit(126);
        sigprocmask(SIG_SETMASK, &set, nullptr);
        ::execve(path.c_str(), argv, envp.data());
        _exit(127);
    }

    // Waits up to ms for the end; -1 on a time-out.
    int wait_end(int ms = 10000) {
        int status = 0;
        for (int waited = 0; waited < ms; waited += 5) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return status;
            }
            ::usleep(5000);
        }
        return -1;
    }

    std::string read_out() {
        std::string s;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(out_read, buf, sizeof buf)) > 0) s.append(buf, std::size_t(n));
        return s;
    }

    // Whether frakt has installed its handler of sig (it then runs).
    bool catches(int sig) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
        return false;
    }
};

std::string describe(int status) {
    if (status == -1) return "still running";
    if (WIFSIGNALED(status)) return std::string("ended by ") + strsignal(WTERMSIG(status));
    if (WIFEXITED(status)) return "exited with " + std::to_string(WEXITSTATUS(status));
    return "status " + std::to_string(status);
}

void expect_ended_by(int status, int sig) {
    if (SANITIZED && sig == SIGSEGV && WIFEXITED(status)) {
        // The address sanitizer reports that signal and exits.
        EXPECT_NE(WEXITSTATUS(status), 0);
        return;
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig)
        << describe(status) << ", expected to be ended by " << strsignal(sig);
}

bool sane_modes(int fd) {
    struct termios t;
    return tcgetattr(fd, &t) == 0 && (t.c_lflag & ECHO) && (t.c_lflag & ICANON) && (t.c_lflag & ISIG);
}

void expect_terminal_given_back(const Pty& pty, FakeTerminal& term) {
    EXPECT_TRUE(term.wait_for("\x1b[?1049l", 1000)) << "the alternate screen was left";
    EXPECT_NE(term.output().find("\x1b[?25h"), std::string::npos) << "cursor shown";
    EXPECT_TRUE(sane_modes(pty.slave)) << "echo and line mode back";
}

std::map<std::string, std::string> terminal_settings() {
    return {{"FRAKT_FRONTEND", "terminal"}, {"TERM", "xterm-256color"}, {"COMSPEC", "/bin/sh"}, {"PS1", PROMPT}};
}

// Opens the command shell from the menu and starts the jobs in it; their
// pids (empty when something did not show).
std::vector<pid_t> start_jobs_in_shell(Frakt& f, const Pty& pty, FakeTerminal& term) {
    std::vector<pid_t> pids;
    if (!term.wait_for("earbeiten", 5000)) {
        ADD_FAILURE() << "no menu bar";
        return pids;
    }
    pty.type("\x1b" "d");
    ::usleep(50000);
    pty.type("d");
    if (!term.wait_for("DOS-Shell aktivieren", 5000)) {
        ADD_FAILURE() << "no shell box";
        return pids;
    }
    pty.type("\r");
    if (!term.wait_for(PROMPT_SHOWN, 5000)) {
        ADD_FAILURE() << "no prompt: " << term.output().substr(term.output().size() > 3000 ? term.output().size() - 3000 : 0);
        return pids;
    }
    for (const frakt_test::ShellJob& job : frakt_test::shell_jobs_to_end()) {
        pty.type(std::string(job.line) + "\r");
        pid_t pid = 0;
        for (int i = 0; i < 500 && (pid = frakt_test::shell_job_pid(f.dir, job)) == 0; ++i) ::usleep(10000);
        if (pid == 0) {
            ADD_FAILURE() << job.what << " did not start";
            pids.clear();
            return pids;
        }
        pids.push_back(pid);
    }
    return pids;
}

void expect_jobs_gone(const std::vector<pid_t>& pids) {
    for (std::size_t i = 0; i < pids.size(); ++i)
        EXPECT_TRUE(frakt_test::process_gone_within(pids[i], 500)) << frakt_test::shell_jobs_to_end()[i].what;
    for (pid_t pid : pids) frakt_test::shell_job_cleanup(pid);
}

}  // namespace

TEST(ProgramEnd, InATerminalQuitSignalsGiveItBackAndEndFraktByTheSignal) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        Pty pty;
        FakeTerminal term(pty, "\x1b[?62;22c");
        Frakt f;
        f.start(terminal_settings(), &pty);
        ASSERT_TRUE(term.wait_for("earbeiten", 5000)) << "no menu bar";
        ::kill(f.pid, sig);
        expect_ended_by(f.wait_end(), sig);
        expect_terminal_given_back(pty, term);
    }
}

TEST(ProgramEnd, EveryWayOutOfATerminalRunEndsTheShellsJobs) {
    // The shell is still running with its jobs (a background job, one that
    // ignores the hang-up, a nohup job) when frakt is ended, or it has just
    // been left and frakt ends within the jobs' second.
    struct Case {
        const char* what;
        int sig;          // the signal frakt ends by; 0: it exits with 0
        const char* keys;  // typed after the jobs started, before the signal
        int signals = 1;
    } cases[] = {
        {"SIGTERM", SIGTERM, ""},
        {"SIGHUP", SIGHUP, ""},
        {"SIGINT", SIGINT, ""},
        {"two SIGTERMs at once", SIGTERM, "", 2},
        {"a crash", SIGSEGV, ""},
        {"Programmende after the shell", 0, "exit\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pty pty;
        FakeTerminal term(pty, "\x1b[?62;22c");
        Frakt f;
        f.start(terminal_settings(), &pty);
        const std::vector<pid_t> pids = start_jobs_in_shell(f, pty, term);
        ASSERT_FALSE(pids.empty());
        int status;
        if (c.sig == 0) {
            term.take();
            pty.type(c.keys);
            ASSERT_TRUE(term.wait_for("earbeiten", 5000)) << "back in the menu";
            pty.type("\x1b" "d");
            ::usleep(50000);
            pty.type("e");
            status = f.wait_end();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
        } else {
            for (int i = 0; i < c.signals; ++i) ::kill(f.pid, c.sig);
            status = f.wait_end();
            expect_ended_by(status, c.sig);
        }
        expect_jobs_gone(pids);
        expect_terminal_given_back(pty, term);
    }
}

TEST(ProgramEnd, InAWindowQuitSignalsCloseItAndEndFraktByTheSignal) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        Frakt f;
        f.start({{"FRAKT_FRONTEND", "window"}, {"SDL_VIDEODRIVER", "offscreen"}}, nullptr);
        for (int i = 0; i < 500 && !f.catches(sig); ++i) ::usleep(10000);
        ASSERT_TRUE(f.catches(sig));
        ::usleep(300000);  // the window opens
        ::kill(f.pid, sig);
        expect_ended_by(f.wait_end(), sig);
    }
}

TEST(ProgramEnd, HeadlessEndsByTheSignalAfterItsNormalEndButByItsScriptWithZero) {
    // The signal is already waiting when frakt starts (its parent had it
    // blocked): frakt still takes its clean way out (the last screen is
    // printed) and then ends by the signal.
    for (int sig : {SIGTERM, SIGINT, SIGHUP, 0}) {
        SCOPED_TRACE(sig ? strsignal(sig) : "the script's end");
        Frakt f;
        std::vector<int> blocked;
        if (sig) blocked.push_back(sig);
        f.start({{"FRAKT_FRONTEND", "headless"}, {"FRAKT_SCRIPT", "Esc"}}, nullptr, blocked);
        if (sig) ::kill(f.pid, sig);
        const std::string out = f.read_out();
        const int status = f.wait_end();
        if (sig) expect_ended_by(status, sig);
        else EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
        EXPECT_NE(out.find("Datei   Bearbeiten"), std::string::npos) << out;
    }
}
