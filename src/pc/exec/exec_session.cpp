// What the command shell leaves behind. The shell runs in a session of its
// own, so everything started from it (a background job, a job that ignores
// the hang-up, a nohup job) carries the shell's pid as its session id, also
// after the shell has gone. When the shell ends, those processes are hung up
// and, if still there a second later, killed; a process that started a
// session of its own is not in the shell's any more and is left alone.
//
// Only processes frakt started are ever signalled. A session id is a pid, and
// a pid is free to be used again once its process has been reaped: so the
// shell, once ended, is kept unreaped (a zombie holds its pid) until the last
// kill of its session is done, and no other process can lead a session of
// that number meanwhile. A member found in /proc may end and its pid be used
// again between the scan and the signal: each is opened as a pidfd, looked
// at again through /proc, and signalled through the pidfd, which cannot
// reach another process.
//
// The sessions are kept in a fixed table of atomics and found in /proc with
// plain system calls, so that a signal handler (a crash, a second quit
// signal) can do the same as the normal way out. The second-later kill needs
// no thread: it is the PC's wait timer (pc_wait_timer_set), done at the
// program's next wait or poll when it is due, so that leaving the shell does
// not freeze the screen; pc_shutdown waits for what is still due.
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

#include "pc/exec/exec.h"
#include "pc/host.h"
#include "pc/internal.h"

namespace frakt {

namespace {

// How long a hung-up process may take before it is killed.
constexpr int64_t kGraceMs = 1000;
// How often the end of frakt looks whether the hung-up processes have gone.
constexpr long kLookEveryMs = 10;
// Kill passes over a session until a scan finds nobody: processes that fork
// while they are being killed are caught by the next pass.
constexpr int kKillPasses = 50;
constexpr int kSlots = 32;

struct Slot {
    std::atomic<pid_t> sid{0};          // 0: free
    std::atomic<uint64_t> start{0};     // the leader's start time (clock ticks since boot)
    std::atomic<int64_t> due_ms{0};     // 0: not hung up yet; else when the kill is due
    std::atomic<bool> held{false};      // the shell has ended and is kept unreaped for it
};
static_assert(std::atomic<int64_t>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

Slot g_slots[kSlots];

// The table's writers (the program's thread, and pc_shutdown after it) meet
// here; a signal handler only reads the table and frees slots. Never
// destroyed, so that an exit while it is held is safe.
std::mutex& table_mutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

int64_t now_ms() {
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void sleep_ms(long ms) {
    struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

// ------------------------------------------------------------ /proc, by hand
// Everything below uses system calls only (no allocation, no stdio), so that
// a signal handler may call it.

struct ProcStat {
    char state = 0;
    pid_t session = 0;
    uint64_t start = 0;
};

bool parse_u64(const char*& p, const char* end, uint64_t& out) {
    if (p >= end || *p < '0' || *p > '9') return false;
    out = 0;
    while (p < end && *p >= '0' && *p <= '9') out = out * 10 + uint64_t(*p++ - '0');
    return true;
}

// Reads /proc/<pid>/stat: "pid (name) state ppid pgrp session ... starttime"
// (the name may hold blanks and parentheses: the fields start after the last
// ')'; the start time is field 22).
bool read_stat(int proc_fd, const char* pid_name, ProcStat& st) {
    char path[32];
    int n = 0;
    for (const char* s = pid_name; *s && n < 20; ++s) path[n++] = *s;
    for (const char* s = "/stat"; *s; ++s) path[n++] = *s;
    path[n] = 0;
    int fd = ::openat(proc_fd, path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[1024];
    ssize_t len;
    do len = ::read(fd, buf, sizeof buf);
    while (len < 0 && errno == EINTR);
    ::close(fd);
    if (len <= 0) return false;
    const char* end = buf + len;
    const char* p = end;
    while (p > buf && p[-1] != ')') --p;
    if (p == buf) return false;
    // p is just after ')': " state ppid pgrp session ..."
    int field = 2;
    while (p < end && field < 22) {
        while (p < end && *p == ' ') ++p;
        ++field;
        if (field == 3) {
            st.state = *p;
        } else if (field == 6) {
            uint64_t v;
            if (!parse_u64(p, end, v)) return false;
            st.session = pid_t(v);
        } else if (field == 22) {
            return parse_u64(p, end, st.start);
        }
        while (p < end && *p != ' ') ++p;
    }
    return false;
}

bool pid_from_name(const char* name, pid_t& pid) {
    uint64_t v = 0;
    if (!*name) return false;
    for (const char* s = name; *s; ++s) {
        if (*s < '0' || *s > '9') return false;
        v = v * 10 + uint64_t(*s - '0');
        if (v > 0x7fffffff) return false;
    }
    pid = pid_t(v);
    return true;
}

bool alive_in(const ProcStat& st, pid_t sid) { return st.session == sid && st.state != 'Z' && st.state != 'X'; }

int pidfd_open(pid_t pid) {
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

int pidfd_signal(int pidfd, int sig) {
#ifdef SYS_pidfd_send_signal
    return int(::syscall(SYS_pidfd_send_signal, pidfd, sig, nullptr, 0));
#else
    (void)pidfd;
    (void)sig;
    errno = ENOSYS;
    return -1;
#endif
}

// Signals one process the scan found in the session (st as read then). The
// process is held by a pidfd before it is looked at again: if the stat read
// then is still the member's, the pidfd is that member, or a process that has
// ended since, which a signal cannot harm. A kernel without pidfds (before
// Linux 5.3) gets the signal by pid after the second look.
void signal_member(int proc_fd, const char* name, pid_t pid, pid_t sid, const ProcStat& seen, int sig,
                   bool cont) {
    const int pidfd = pidfd_open(pid);
    if (pidfd < 0 && errno != ENOSYS) return;  // gone already
    ProcStat now;
    if (read_stat(proc_fd, name, now) && alive_in(now, sid) && now.start == seen.start) {
        if (pidfd >= 0) {
            pidfd_signal(pidfd, sig);
            if (cont) pidfd_signal(pidfd, SIGCONT);
        } else {
            ::kill(pid, sig);
            if (cont) ::kill(pid, SIGCONT);
        }
    }
    if (pidfd >= 0) ::close(pidfd);
}

// Sends sig (and then SIGCONT, so that a stopped job sees it, when cont) to
// every live process of the session; returns how many there were. A process
// with the session's number as its pid but another start time means the
// number has been used again by another session (the shell was reaped by
// someone else): then nothing is ours.
int signal_session(pid_t sid, uint64_t leader_start, int sig, bool cont) {
    int proc_fd = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc_fd < 0) return 0;
    const pid_t self = ::getpid();
    int found = 0;
    bool foreign = false;
    alignas(8) char buf[8192];
    for (;;) {
        long n = ::syscall(SYS_getdents64, proc_fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (long off = 0; off < n;) {
            struct Dirent64 {
                uint64_t ino;
                int64_t next;
                unsigned short reclen;
                unsigned char type;
                char name[1];
            };
            const auto* d = reinterpret_cast<const Dirent64*>(buf + off);
            off += d->reclen;
            pid_t pid;
            if (!pid_from_name(d->name, pid) || pid == self) continue;
            ProcStat st;
            if (!read_stat(proc_fd, d->name, st) || st.session != sid) continue;
            if (pid == sid && leader_start != 0 && st.start != leader_start) {
                foreign = true;
                break;
            }
            if (!alive_in(st, sid)) continue;  // dead already
            ++found;
            if (sig != 0) signal_member(proc_fd, d->name, pid, sid, st, sig, cont);
        }
        if (foreign) break;
    }
    ::close(proc_fd);
    return foreign ? 0 : found;
}

bool session_empty(pid_t sid, uint64_t start) { return signal_session(sid, start, 0, false) == 0; }

// False when nobody was there.
bool hang_up(pid_t sid, uint64_t start) { return signal_session(sid, start, SIGHUP, true) != 0; }

void kill_all(pid_t sid, uint64_t start) {
    for (int pass = 0; pass < kKillPasses; ++pass) {
        if (signal_session(sid, start, SIGKILL, false) == 0) return;
        sleep_ms(1);
    }
}

uint64_t start_of(pid_t pid) {
    char name[16];
    int n = 0;
    char digits[16];
    int d = 0;
    for (pid_t v = pid; v > 0 && d < 15; v /= 10) digits[d++] = char('0' + v % 10);
    while (d > 0) name[n++] = digits[--d];
    name[n] = 0;
    int proc_fd = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (proc_fd < 0) return 0;
    ProcStat st;
    bool ok = read_stat(proc_fd, name, st);
    ::close(proc_fd);
    return ok ? st.start : 0;
}

Slot* find_slot(pid_t sid) {
    for (Slot& s : g_slots)
        if (s.sid.load() == sid) return &s;
    return nullptr;
}

// Done with the session: the shell, if it was kept for it, is reaped (its
// pid is free from now on) and the slot given back.
void free_slot(Slot& s) {
    const pid_t sid = s.sid.load();
    if (s.held.exchange(false)) {
        int status;
        while (::waitpid(sid, &status, 0) < 0 && errno == EINTR) {}
    }
    s.due_ms.store(0);
    s.start.store(0);
    s.sid.store(0);
}

void fire_due();

// Sets the PC's wait timer to the earliest kill still due.
void update_timer() {
    int64_t next = 0;
    for (Slot& s : g_slots) {
        const int64_t due = s.due_ms.load();
        if (s.sid.load() != 0 && due != 0 && (next == 0 || due < next)) next = due;
    }
    pc_wait_timer_set(next, next ? fire_due : nullptr);
}

// Kills what is due; the table mutex held.
void kill_due_locked() {
    const int64_t now = now_ms();
    for (Slot& s : g_slots) {
        const pid_t sid = s.sid.load();
        const int64_t due = s.due_ms.load();
        if (sid == 0 || due == 0 || due > now) continue;
        kill_all(sid, s.start.load());
        free_slot(s);
    }
    update_timer();
}

// The PC's wait timer: the second of a hung-up session is over.
void fire_due() {
    std::lock_guard<std::mutex> lock(table_mutex());
    kill_due_locked();
}

// Waits, at most until each session's kill is due, for the hung-up processes
// to go, and kills those still there. Only the table's atomics are used.
void finish_all() {
    for (;;) {
        bool waiting = false;
        const int64_t now = now_ms();
        for (Slot& s : g_slots) {
            const pid_t sid = s.sid.load();
            if (sid == 0) continue;
            const uint64_t start = s.start.load();
            int64_t due = s.due_ms.load();
            if (due == 0) {
                // Its shell still runs (frakt is ending from a handler).
                hang_up(sid, start);
                due = now + kGraceMs;
                s.due_ms.store(due);
            }
            if (now >= due) {
                kill_all(sid, start);
                free_slot(s);
            } else if (session_empty(sid, start)) {
                free_slot(s);
            } else {
                waiting = true;
            }
        }
        if (!waiting) return;
        sleep_ms(kLookEveryMs);
    }
}

}  // namespace

void pc_session_begin(pid_t sid) {
    std::lock_guard<std::mutex> lock(table_mutex());
    const uint64_t start = start_of(sid);
    for (;;) {
        for (Slot& s : g_slots) {
            if (s.sid.load() != 0) continue;
            s.start.store(start);
            s.due_ms.store(0);
            s.held.store(false);
            s.sid.store(sid);
            return;
        }
        // Every slot holds a session whose second has not passed (shells
        // started and left very fast): wait for the oldest to be done.
        sleep_ms(kLookEveryMs);
        kill_due_locked();
    }
}

void pc_session_hang_up(pid_t sid) {
    std::lock_guard<std::mutex> lock(table_mutex());
    Slot* s = find_slot(sid);
    if (!s || s->due_ms.load() != 0) return;
    if (!hang_up(sid, s->start.load())) {
        free_slot(*s);  // the usual case: nothing was left behind
        return;
    }
    s->due_ms.store(now_ms() + kGraceMs);
    update_timer();
}

void pc_session_shell_ended(pid_t sid) {
    std::lock_guard<std::mutex> lock(table_mutex());
    Slot* s = find_slot(sid);
    if (!s) {
        int status;
        while (::waitpid(sid, &status, 0) < 0 && errno == EINTR) {}
        return;
    }
    s->held.store(true);
    const uint64_t start = s->start.load();
    // Hung up already (the shell was stopped): its second runs, unless
    // nobody is left.
    const bool anyone = s->due_ms.load() != 0 ? !session_empty(sid, start) : hang_up(sid, start);
    if (!anyone) {
        free_slot(*s);  // the usual case: nothing was left behind
    } else if (s->due_ms.load() == 0) {
        s->due_ms.store(now_ms() + kGraceMs);
    }
    update_timer();
}

int64_t pc_session_due_ms(pid_t sid) {
    Slot* s = find_slot(sid);
    return s ? s->due_ms.load() : 0;
}

void pc_session_kill(pid_t sid) {
    std::lock_guard<std::mutex> lock(table_mutex());
    Slot* s = find_slot(sid);
    if (!s) return;
    kill_all(sid, s->start.load());
    free_slot(*s);
    update_timer();
}

void pc_sessions_finish() {
    std::lock_guard<std::mutex> lock(table_mutex());
    finish_all();
    update_timer();
}

void pc_shell_sessions_end_from_signal() { finish_all(); }

}  // namespace frakt
