// Terminal settings and signal handling of the terminal front end. Everything
// a handler touches is prepared beforehand in fixed buffers.
#include "frontend/terminal/term_tty.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "frakt/base/end_signals.h"
#include "pc/host.h"

namespace frakt {

namespace {

constexpr std::size_t BUF = 2048;
// Input drained at the end stops once it has been quiet this long.
constexpr long QUIET_MS = 50;

// Two copies of the prepared bytes, so that a handler never sees one half
// written: the new set is filled, then made current.
struct Bytes {
    char off[BUF];
    std::size_t off_len;
    char restore[BUF];
    std::size_t restore_len;
    char resume[BUF];
    std::size_t resume_len;
};
Bytes g_bytes[2];
std::atomic<int> g_current{0};

int g_fd = -1;
int g_notify = -1;
struct termios g_saved, g_raw;
std::atomic<bool> g_installed{false};
std::atomic<bool> g_restored{false};
volatile sig_atomic_t g_quit_signals = 0;

// The quit and crash signals of frakt/base/end_signals.h.
sigset_t g_quit_set, g_crash_set;
const int OTHER_SIGNALS[] = {SIGWINCH, SIGTSTP, SIGCONT};
struct sigaction g_old[NSIG];

bool quit_signal(int sig) { return sigismember(&g_quit_set, sig) == 1; }
bool crash_signal(int sig) { return sigismember(&g_crash_set, sig) == 1; }

void write_all(int fd, const char* p, std::size_t n) {
    int tries = 0;
    while (n > 0 && tries < 1000) {
        ssize_t w = ::write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<std::size_t>(w);
        } else if (w < 0 && (errno == EINTR || errno == EAGAIN)) {
            ++tries;
        } else {
            return;  // the terminal is gone
        }
    }
}

void notify(char c) {
    const int saved = errno;
    if (g_notify >= 0) {
        ssize_t w = ::write(g_notify, &c, 1);
        (void)w;
    }
    errno = saved;
}

long now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000L + ts.tv_nsec / 1000000L;
}

// Reads and drops input until it has been quiet for a moment or drain_ms passed.
void drain(int fd, int drain_ms) {
    const long end = now_ms() + drain_ms;
    char buf[256];
    for (;;) {
        const long left = end - now_ms();
        if (left <= 0) break;
        struct pollfd p = {fd, POLLIN, 0};
        const int r = ::poll(&p, 1, left < QUIET_MS ? static_cast<int>(left) : QUIET_MS);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0 || !(p.revents & POLLIN)) break;
        if (::read(fd, buf, sizeof buf) <= 0) break;
    }
    tcflush(fd, TCIFLUSH);
}

void restore_steps(int drain_ms) {
    const Bytes& b = g_bytes[g_current.load()];
    write_all(g_fd, b.off, b.off_len);
    drain(g_fd, drain_ms);
    write_all(g_fd, b.restore, b.restore_len);
    tcsetattr(g_fd, TCSAFLUSH, &g_saved);
}

void restore_once(int drain_ms) {
    if (g_fd < 0 || g_restored.exchange(true)) return;
    restore_steps(drain_ms);
}

void set_default_and_raise(int sig) {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
    raise(sig);  // delivered when the handler returns
}

void on_quit(int sig) {
    const sig_atomic_t seen = g_quit_signals;
    g_quit_signals = seen + 1;
    if (seen == 0) {
        // Remembered, so that frakt ends by this signal once it has given
        // the terminal back.
        pc_request_quit_for_signal(sig);
        notify(TERM_NOTIFY_QUIT);
        return;
    }
    const int saved = errno;
    restore_once(sig == SIGHUP || sig == SIGPIPE ? 0 : 100);
    pc_shell_sessions_end_from_signal();
    set_default_and_raise(sig);
    errno = saved;
}

void on_crash(int sig, siginfo_t* info, void*) {
    restore_once(50);
    // The previous action (the default, or a sanitizer's report) takes over:
    // a fault happens again when the handler returns; a sent signal is sent
    // again, and so are a trap and a refused system call, which do not
    // happen again by themselves.
    sigaction(sig, &g_old[sig], nullptr);
    if (!info || info->si_code <= 0 || sig == SIGTRAP || sig == SIGSYS) raise(sig);
}

void on_other(int sig) {
    const int saved = errno;
    if (sig == SIGWINCH) {
        notify(TERM_NOTIFY_RESIZE);
    } else if (sig == SIGTSTP) {
        if (!g_restored.load() && g_fd >= 0) restore_steps(50);
        // Stop as the default action would; SIGCONT brings us back here.
        struct sigaction sa, mine;
        memset(&sa, 0, sizeof sa);
        sa.sa_handler = SIG_DFL;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGTSTP, &sa, &mine);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTSTP);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);
        raise(SIGTSTP);
        // Continued.
        sigaction(SIGTSTP, &mine, nullptr);
    } else if (sig == SIGCONT) {
        if (!g_restored.load() && g_fd >= 0) {
            tcsetattr(g_fd, TCSANOW, &g_raw);
            const Bytes& b = g_bytes[g_current.load()];
            write_all(g_fd, b.resume, b.resume_len);
            notify(TERM_NOTIFY_RESUMED);
        }
    }
    errno = saved;
}

void copy(char* dst, std::size_t& len, const std::string& s) {
    len = s.size() < BUF ? s.size() : BUF;
    memcpy(dst, s.data(), len);
}

}  // namespace

bool term_tty_raw(int fd, struct termios& saved, std::string& error) {
    if (tcgetattr(fd, &saved) != 0) {
        error = std::string("cannot read the terminal's settings: ") + strerror(errno);
        return false;
    }
    struct termios raw = saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSAFLUSH, &raw) != 0) {
        error = std::string("cannot set the terminal's raw mode: ") + strerror(errno);
        return false;
    }
    return true;
}

void term_signals_set_bytes(const std::string& off, const std::string& restore, const std::string& resume) {
    const int next = 1 - g_current.load();
    Bytes& b = g_bytes[next];
    copy(b.off, b.off_len, off);
    copy(b.restore, b.restore_len, restore);
    copy(b.resume, b.resume_len, resume);
    g_current.store(next);
}

void term_tty_attach(int fd, const struct termios& saved, const struct termios& raw, int notify_fd) {
    g_fd = fd;
    g_notify = notify_fd;
    g_saved = saved;
    g_raw = raw;
    g_quit_signals = 0;
    g_restored = false;
}

void term_tty_detach() {
    g_notify = -1;
    g_fd = -1;
}

void term_signals_install() {
    if (g_installed.exchange(true)) return;
    end_signals_quit(g_quit_set);
    end_signals_crash(g_crash_set);
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = on_quit;
    for (int s = 1; s < NSIG; ++s)
        if (quit_signal(s)) sigaction(s, &sa, &g_old[s]);
    sa.sa_flags = SA_RESTART;
    sa.sa_handler = on_other;
    for (int s : OTHER_SIGNALS) sigaction(s, &sa, &g_old[s]);
    struct sigaction crash;
    memset(&crash, 0, sizeof crash);
    sigemptyset(&crash.sa_mask);
    crash.sa_flags = SA_SIGINFO;
    crash.sa_sigaction = on_crash;
    for (int s = 1; s < NSIG; ++s)
        if (crash_signal(s)) sigaction(s, &crash, &g_old[s]);
}

void term_signals_reclaim() {
    if (!g_installed.load()) return;
    for (int s = 1; s < NSIG; ++s) {
        if (!quit_signal(s)) continue;
        struct sigaction cur;
        if (sigaction(s, nullptr, &cur) != 0) continue;
        if (!(cur.sa_flags & SA_SIGINFO) && cur.sa_handler == on_quit) continue;
        struct sigaction sa;
        memset(&sa, 0, sizeof sa);
        sigemptyset(&sa.sa_mask);
        sa.sa_handler = on_quit;
        sigaction(s, &sa, &g_old[s]);
    }
}

void term_signals_remove() {
    if (!g_installed.exchange(false)) return;
    for (int s = 1; s < NSIG; ++s)
        if (quit_signal(s) || crash_signal(s)) sigaction(s, &g_old[s], nullptr);
    for (int s : OTHER_SIGNALS) sigaction(s, &g_old[s], nullptr);
}

void term_tty_restore(int drain_ms) { restore_once(drain_ms); }

}  // namespace frakt
