// frakt's ends as its parent sees them: after SIGTERM, SIGINT, SIGHUP or any
// other signal whose default would end it the terminal or window is given
// back, no file in the making is left, and frakt ends by that signal; on
// every way out, nothing started from its command shell lives on; and
// neither a file-size limit nor a process limit ends it. Each case
// runs the built frakt in a scratch folder: in a pseudo-terminal, on SDL's
// offscreen display, or headless.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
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
    rlim_t file_limit = RLIM_INFINITY;  // ulimit -f, in bytes
    uid_t user = 0;                     // run as this user (0: as the test)
    // On a terminal: started as a shell starts a job, in a process group of
    // its own in the foreground, under a process that stands for the shell
    // (pid is that process, which ends as frakt did, or exits with STOPPED
    // when frakt stopped). Otherwise frakt leads the terminal's session,
    // whose process group is orphaned: the kernel never stops it.
    bool as_job = false;
    static constexpr int STOPPED = 99;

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
        struct rlimit files = {file_limit, file_limit};
        if (file_limit != RLIM_INFINITY) setrlimit(RLIMIT_FSIZE, &files);
        // frakt starts as from a shell: every signal at its default, whatever
        // the test's own parent ignored (a Python parent ignores SIGPIPE and
        // SIGXFSZ, and an ignored signal stays ignored across exec).
        for (int s = 1; s < NSIG; ++s) ::signal(s, SIG_DFL);
        if (user != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0)) _exit(125);
        if (pty) {
            ::setsid();
            ::ioctl(pty->slave, TIOCSCTTY, 0);
            for (int fd = 0; fd < 3; ++fd) ::dup2(pty->slave, fd);
            if (as_job) run_as_job();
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

    // In the child: forks; the new process goes on to become frakt, in the
    // terminal's foreground group; this one waits for it as a shell would.
    static void run_as_job() {
        const pid_t job = ::fork();
        if (job == 0) {
            ::setpgid(0, 0);
            sigset_t ttou, was;
            sigemptyset(&ttou);
            sigaddset(&ttou, SIGTTOU);
            sigprocmask(SIG_BLOCK, &ttou, &was);
            ::tcsetpgrp(0, ::getpgrp());
            sigprocmask(SIG_SETMASK, &was, nullptr);
            return;
        }
        int status = 0;
        while (::waitpid(job, &status, WUNTRACED) < 0 && errno == EINTR) {}
        if (WIFSTOPPED(status)) {
            ::kill(job, SIGKILL);
            ::waitpid(job, &status, 0);
            _exit(STOPPED);
        }
        if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
        ::kill(::getpid(), WTERMSIG(status));
        _exit(128 + WTERMSIG(status));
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

// Whether the process has not ended yet (it is not reaped here).
bool running(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

std::string describe(int status) {
    if (status == -1) return "still running";
    if (WIFEXITED(status) && WEXITSTATUS(status) == Frakt::STOPPED) return "stopped";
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
        {"SIGQUIT", SIGQUIT, ""},
        {"SIGUSR1", SIGUSR1, ""},
        {"SIGALRM", SIGALRM, ""},
        {"two SIGUSR1s at once", SIGUSR1, "", 2},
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
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM}) {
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

namespace {

// Every signal whose default action ends a process and which a program can
// catch, but the crash signals and SIGXFSZ: each ends frakt as SIGTERM does.
std::vector<int> quit_signals() {
    std::vector<int> sigs = {SIGTERM, SIGINT,  SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE,
                             SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig += (SIGRTMAX - SIGRTMIN) / 2) sigs.push_back(sig);
    return sigs;
}

std::vector<std::string> hidden_files(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
    return names;
}

// What the headless script draws and saves: the picture, the work file.
const std::map<std::string, std::string> DRAW_AND_END = {{"FRAKT_FRONTEND", "headless"},
                                                        {"FRAKT_SCRIPT", "Alt+B z x Alt+D e"}};
constexpr std::uintmax_t WORK_FILE_BYTES = 64001;

}  // namespace

TEST(ProgramEnd, EverySignalThatWouldEndFraktLeavesNoWorkFileInTheMaking) {
    // The signal comes the moment the work file's hidden new copy appears,
    // while the picture is being written: frakt finishes or drops it (the
    // long way out, as for SIGTERM) and then ends by the signal; it never
    // leaves the hidden file nor a partial picture.
    for (int sig : quit_signals()) {
        SCOPED_TRACE(strsignal(sig));
        for (int round = 0; round < 3; ++round) {
            Frakt f;
            const int watch = inotify_init1(IN_CLOEXEC);
            ASSERT_GE(watch, 0);
            ASSERT_GE(inotify_add_watch(watch, f.dir.c_str(), IN_CREATE), 0);
            f.start(DRAW_AND_END, nullptr);
            struct pollfd p = {watch, POLLIN, 0};
            const bool created = ::poll(&p, 1, 5000) == 1;
            ::kill(f.pid, sig);
            ::close(watch);
            const int status = f.wait_end();
            f.read_out();
            ASSERT_TRUE(created) << "no work file was written";
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) expect_ended_by(status, sig);
            EXPECT_EQ(hidden_files(f.dir), std::vector<std::string>{}) << describe(status);
            if (fs::exists(f.dir / "fraktmp.dat")) {
                EXPECT_EQ(fs::file_size(f.dir / "fraktmp.dat"), WORK_FILE_BYTES) << "a partial picture";
            }
        }
    }
}

TEST(ProgramEnd, AFileSizeLimitFailsTheWriteInsteadOfEndingFrakt) {
    // ulimit -f 50: the work file (64001 bytes) cannot be written whole. The
    // write fails as on a full disk, nothing of it is left, and frakt goes
    // on to its normal end, the terminal given back.
    for (bool terminal : {false, true}) {
        SCOPED_TRACE(terminal ? "in a terminal" : "headless");
        Pty pty;
        FakeTerminal term(pty, "\x1b[?62;22c");
        Frakt f;
        f.file_limit = 50 * 1024;
        if (terminal) {
            f.start(terminal_settings(), &pty);
            ASSERT_TRUE(term.wait_for("earbeiten", 5000)) << "no menu bar";
            for (const char* key : {"\x1b" "b", "z", "x", "\x1b" "d", "e"}) {
                pty.type(key);
                ::usleep(200000);
            }
        } else {
            f.start(DRAW_AND_END, nullptr);
            f.read_out();
        }
        const int status = f.wait_end();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
        if (terminal) expect_terminal_given_back(pty, term);
        EXPECT_EQ(hidden_files(f.dir), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(f.dir / "fraktmp.dat")) << "a partial picture";
    }
}

TEST(ProgramEnd, KeysTypedAfterTheTerminalIsGivenBackDoNotChangeTheEnd) {
    // "Programmende" right after the shell, whose jobs still have their
    // second: the terminal is back in its line mode while frakt waits for
    // them, and a signal key typed then neither changes frakt's status nor
    // stops it, nor saves a job.
    struct Case {
        const char* what;
        const char* key;
    } cases[] = {{"Ctrl+C", "\x03"}, {"Ctrl+\\", "\x1c"}, {"Ctrl+Z", "\x1a"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pty pty;
        FakeTerminal term(pty, "\x1b[?62;22c");
        Frakt f;
        f.as_job = true;
        f.start(terminal_settings(), &pty);
        const std::vector<pid_t> pids = start_jobs_in_shell(f, pty, term);
        ASSERT_FALSE(pids.empty());
        term.take();
        pty.type("exit\r");
        ASSERT_TRUE(term.wait_for("earbeiten", 5000)) << "back in the menu";
        pty.type("\x1b" "d");
        ::usleep(50000);
        pty.type("e");
        for (int i = 0; i < 500 && !sane_modes(pty.slave); ++i) ::usleep(2000);
        ASSERT_TRUE(sane_modes(pty.slave)) << "the terminal was not given back";
        ASSERT_TRUE(running(f.pid)) << "frakt has ended already";
        pty.type(c.key);
        const int status = f.wait_end();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
        expect_jobs_gone(pids);
    }
}

namespace {

// Sets the soft process limit (ulimit -u) of a running process, as `user`
// (0: as the test), which may lower it below what that user runs and raise it
// again up to the hard limit (RLIM_INFINITY: to the hard limit).
bool set_process_limit(pid_t pid, uid_t user, rlim_t soft) {
    const pid_t helper = ::fork();
    if (helper == 0) {
        if (user != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0)) _exit(1);
        struct rlimit limit;
        if (::prlimit(pid, RLIMIT_NPROC, nullptr, &limit) != 0) _exit(1);
        limit.rlim_cur = soft < limit.rlim_max ? soft : limit.rlim_max;
        _exit(::prlimit(pid, RLIMIT_NPROC, &limit, nullptr) == 0 ? 0 : 1);
    }
    int status = 0;
    return helper > 0 && ::waitpid(helper, &status, 0) == helper && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(ProgramEnd, AProcessLimitDoesNotStopTheEndOfTheShellsJobsNorFrakt) {
    // With the process limit reached (ulimit -u below what the user runs)
    // nothing new can be started: leaving the shell still ends its jobs
    // after their second, and frakt goes on. The limit does not bind root,
    // so frakt runs as nobody there.
    Pty pty;
    FakeTerminal term(pty, "\x1b[?62;22c");
    Frakt f;
    if (::getuid() == 0) {
        f.user = 65534;
        ASSERT_EQ(::chown(f.dir.c_str(), f.user, f.user), 0);
    }
    f.start(terminal_settings(), &pty);
    const std::vector<pid_t> pids = start_jobs_in_shell(f, pty, term);
    ASSERT_FALSE(pids.empty());
    ASSERT_TRUE(set_process_limit(f.pid, f.user, 1));
    term.take();
    pty.type("exit\r");
    EXPECT_TRUE(term.wait_for("earbeiten", 5000)) << "back in the menu";
    for (std::size_t i = 0; i < pids.size(); ++i)
        EXPECT_TRUE(frakt_test::process_gone_within(pids[i], 3000)) << frakt_test::shell_jobs_to_end()[i].what;
    EXPECT_TRUE(running(f.pid)) << "frakt has ended";
    EXPECT_TRUE(set_process_limit(f.pid, f.user, RLIM_INFINITY));
    pty.type("\x1b" "d");
    ::usleep(50000);
    pty.type("e");
    const int status = f.wait_end();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
    expect_terminal_given_back(pty, term);
    for (pid_t pid : pids) frakt_test::shell_job_cleanup(pid);
}
