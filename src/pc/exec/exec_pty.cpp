// A program in a pseudo-terminal of its own: it runs in a new session with
// the pty as its controlling terminal, its screen is the PC's text screen
// (through the emulated terminal) and its keys come from the PC's input
// queue. The PC keeps serving the front end while it waits.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "pc/exec/exec.h"
#include "pc/internal.h"

namespace frakt {

namespace {

constexpr int kRows = 25, kCols = 80;
constexpr uint64_t kBusyWaitEveryMs = 10;

uint64_t steady_ms() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void close_fd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// A descriptor that becomes readable when the process ends, so that the wait
// needs no time-out; -1 where the kernel has none.
int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
        return static_cast<int>(fd);
    }
#else
    (void)pid;
#endif
    return -1;
}

// Everything one run holds; the destructor gives it all back on every path,
// the unwinding of the program's exit included.
struct Run {
    int master = -1, slave = -1;
    int err_read = -1, err_write = -1;
    int pidfd = -1;
    pid_t pid = -1;
    // The program has ended and its status is taken. It is reaped (the
    // start failed) or handed to its session's table, which reaps it when
    // nothing of the session is left.
    bool ended = false;
    int exit_code = 0;
    bool signalled = false;
    struct sigaction old_chld {}, old_pipe {};
    bool signals_saved = false;
    ShellTerm* term = nullptr;
    // The BIOS cursor of page 0 as the shell found it.
    uint16_t cursor_shape = 0, cursor_pos = 0;
    bool cursor_saved = false;

    // Whether the program has ended; its status is taken, and it is left
    // unreaped (its pid, the session's id, stays taken).
    bool look_ended() {
        siginfo_t info {};
        if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
            if (errno == EINTR) return false;
            ended = true;  // reaped by someone else: nothing to wait for
            return true;
        }
        if (info.si_pid != pid) return false;
        ended = true;
        signalled = info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED;
        exit_code = signalled ? 128 + info.si_status : info.si_status & 0xFF;
        return true;
    }

    // Ends a program that is still running: hangs up its whole session (the
    // jobs started from it included), and kills it with what has not gone
    // when the second is over. A program that could not be run is reaped
    // already; every other one leads the session begun for it.
    void stop() {
        if (pid <= 0 || ended) return;
        pc_session_hang_up(pid);
        close_fd(master);
        const int64_t due = pc_session_due_ms(pid);
        while (!look_ended()) {
            if (due == 0 || int64_t(steady_ms()) >= due) break;
            ::usleep(10000);
        }
        if (ended) {
            pc_session_shell_ended(pid);
            return;
        }
        pc_session_kill(pid);
        ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        ended = true;
        signalled = WIFSIGNALED(status);
        exit_code = signalled ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }

    ~Run() {
        stop();
        close_fd(master);
        close_fd(slave);
        close_fd(err_read);
        close_fd(err_write);
        close_fd(pidfd);
        shell_term_free(term);
        if (cursor_saved) {
            Regs r;
            r.ax = 0x0100;
            r.cx = cursor_shape;
            pc_int(0x10, r);
            r = Regs{};
            r.ax = 0x0200;
            r.dx = cursor_pos;
            pc_int(0x10, r);
        }
        if (signals_saved) {
            ::sigaction(SIGCHLD, &old_chld, nullptr);
            ::sigaction(SIGPIPE, &old_pipe, nullptr);
        }
    }
};

bool open_pty(Run& run, int& error) {
    run.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (run.master < 0) { error = errno; return false; }
    char name[128];
    if (::grantpt(run.master) != 0 || ::unlockpt(run.master) != 0 ||
        ::ptsname_r(run.master, name, sizeof name) != 0) {
        error = errno;
        return false;
    }
    run.slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (run.slave < 0) { error = errno; return false; }
    struct winsize ws {};
    ws.ws_row = kRows;
    ws.ws_col = kCols;
    ::ioctl(run.slave, TIOCSWINSZ, &ws);
    // Start from sane settings, whatever the host terminal had.
    struct termios tio {};
    if (::tcgetattr(run.slave, &tio) == 0) {
        tio.c_iflag |= ICRNL | IXON | IUTF8;
        tio.c_oflag |= OPOST | ONLCR;
        tio.c_lflag |= ICANON | ISIG | ECHO | ECHOE | ECHOK | IEXTEN;
        tio.c_cc[VERASE] = 0x7F;
        ::tcsetattr(run.slave, TCSANOW, &tio);
    }
    int flags = ::fcntl(run.master, F_GETFL);
    ::fcntl(run.master, F_SETFL, flags | O_NONBLOCK);
    return true;
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void child(const Run& run, const char* path, char* const* argv, char* const* envp,
                        const char* cwd) {
    ::setsid();
    ::ioctl(run.slave, TIOCSCTTY, 0);
    ::dup2(run.slave, 0);
    ::dup2(run.slave, 1);
    ::dup2(run.slave, 2);
    // Descriptors the PC or a front end opened without close-on-exec stay
    // out of the shell's hands.
#ifdef SYS_close_range
    ::syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */);
#endif
    // Every signal at its default: an ignored one would stay ignored across
    // the exec (frakt ignores SIGXFSZ, a parent may have ignored others).
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (cwd[0] != 0) (void)!::chdir(cwd);
    ::execve(path, argv, envp);
    int e = errno;
    (void)!::write(run.err_write, &e, sizeof e);
    ::_exit(127);
}

void write_pending(ShellTerm* term, int master) {
    std::string& out = shell_term_output(term);
    while (!out.empty()) {
        ssize_t n = ::write(master, out.data(), out.size());
        if (n > 0) { out.erase(0, static_cast<std::size_t>(n)); continue; }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) out.clear();  // terminal gone
        break;
    }
}

// Reads what the program wrote, up to a bound so that keys and the front end
// are served between bursts. False when the terminal has hung up.
bool read_output(ShellTerm* term, int master, bool& got) {
    char buf[4096];
    for (int i = 0; i < 16; ++i) {
        ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0) { shell_term_input(term, buf, static_cast<std::size_t>(n)); got = true; continue; }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false;  // EIO: no process holds the terminal any more
    }
    return true;
}

std::vector<char*> c_strings(const std::vector<std::string>& v) {
    std::vector<char*> out;
    out.reserve(v.size() + 1);
    for (const std::string& s : v) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

}  // namespace

PcShellResult pc_shell_run(const std::string& path, const std::vector<std::string>& argv,
                           const std::vector<std::string>& envp, const std::string& cwd) {
    PcShellResult result;
    Run run;

    // waitpid needs SIGCHLD not ignored; a write to a closed terminal must
    // not end the PC.
    struct sigaction dfl {}, ign {};
    dfl.sa_handler = SIG_DFL;
    ign.sa_handler = SIG_IGN;
    ::sigaction(SIGCHLD, &dfl, &run.old_chld);
    ::sigaction(SIGPIPE, &ign, &run.old_pipe);
    run.signals_saved = true;

    if (!open_pty(run, result.error)) return result;
    int pipefd[2];
    if (::pipe2(pipefd, O_CLOEXEC) != 0) { result.error = errno; return result; }
    run.err_read = pipefd[0];
    run.err_write = pipefd[1];

    std::vector<char*> cargv = c_strings(argv);
    std::vector<char*> cenvp = c_strings(envp);

    Regs r;
    r.ax = 0x0300;
    pc_int(0x10, r);
    run.cursor_shape = r.cx;
    run.cursor_pos = r.dx;
    run.cursor_saved = true;

    run.pid = ::fork();
    if (run.pid < 0) {
        result.error = errno;
        run.pid = -1;
        return result;
    }
    if (run.pid == 0) child(run, path.c_str(), cargv.data(), cenvp.data(), cwd.c_str());

    close_fd(run.slave);
    close_fd(run.err_write);
    int exec_error = 0;
    ssize_t got;
    do got = ::read(run.err_read, &exec_error, sizeof exec_error);
    while (got < 0 && errno == EINTR);
    close_fd(run.err_read);
    if (got > 0) {
        // The program could not be run: the child has ended with 127.
        int status;
        while (::waitpid(run.pid, &status, 0) < 0 && errno == EINTR) {}
        run.ended = true;
        result.error = exec_error ? exec_error : ENOEXEC;
        return result;
    }
    result.started = true;
    pc_session_begin(run.pid);
    run.pidfd = open_pidfd(run.pid);

    run.term = shell_term_new();
    shell_term_show(run.term);
    pc_present_if_due();

    bool hung_up = false;
    uint64_t last_wait = steady_ms();
    for (;;) {
        if (pc_quit_pending()) {
            // The PC is being closed: the shell goes with it.
            run.stop();
            break;
        }
        bool busy = false;
        uint8_t scan, ch, shift;
        while (pc_take_host_key(scan, ch, shift)) {
            shell_term_key(run.term, shell_key_for(scan, ch, shift));
            busy = true;
        }
        if (!hung_up) write_pending(run.term, run.master);

        bool got_output = false;
        if (!hung_up && !read_output(run.term, run.master, got_output)) hung_up = true;
        if (got_output) {
            busy = true;
            write_pending(run.term, run.master);  // answers to the program's queries
        }

        if (run.look_ended()) {
            // What it started goes with it.
            pc_session_shell_ended(run.pid);
            if (!hung_up) read_output(run.term, run.master, got_output);  // its last words
            shell_term_show(run.term);
            pc_present_if_due();
            break;
        }
        shell_term_show(run.term);
        pc_present_if_due();

        // While the program keeps writing, look after the front end (its
        // input above all: the key that stops the flood) every few
        // milliseconds; otherwise sleep on the terminal, the process's end
        // and host input together.
        uint64_t now = steady_ms();
        if (busy && now - last_wait < kBusyWaitEveryMs) continue;
        last_wait = now;
        int fds[2];
        int nfds = 0;
        if (!hung_up) fds[nfds++] = run.master;
        if (run.pidfd >= 0) fds[nfds++] = run.pidfd;
        short revents[2] = {0, 0};
        bool pending = !shell_term_output(run.term).empty();
        int timeout = busy ? 1 : (run.pidfd < 0 || pending) ? 20 : -1;
        pc_wait_host(timeout, fds, nfds, revents);
    }

    result.exit_code = run.exit_code;
    result.signalled = run.signalled;
    return result;
}

}  // namespace frakt
