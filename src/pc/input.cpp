// Host input and waiting: the ordered queue of host input, the rule by which
// it reaches the BIOS and the mouse driver, the front end's servicing at poll
// points, sleeping while the program waits, and parking for tests.
//
// The program samples states (shift flags, "is a key waiting", mouse state)
// and sees no edges, while a front end may deliver several changes at once (a
// press with its release, Alt down + key + Alt up from a terminal). So a
// change is applied only after the program has looked at the state the
// previous change altered; otherwise a short Alt tap or a click would vanish
// between two polls.
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

#include "pc/internal.h"
#include "pc/testing.h"

namespace frakt {

namespace {

// How long a wait lasts at most where nothing could wake it: a front end
// without a descriptor that returned at once, no front end at all, the
// shell's wait with a front end that blocks in slices, a test's wait.
constexpr int IDLE_SLICE_MS = 10;
// Empty polls of 21h 0Bh / 33h 03h in a row after which the program idles.
constexpr int IDLE_POLLS = 3;
// Idle polls in a row during which a queued change may wait for the program
// to look at the previous one, before the program counts as not watching.
constexpr int STUCK_POLLS = 6;
// Frames at most every this many milliseconds (~60/s).
constexpr uint64_t FRAME_MS = 16;
// The shell's wait counts as idle for the tests after this much quiet.
constexpr int WAIT_HOST_QUIET_MS = 100;

// ---------------------------------------------------------------- shared state
std::mutex g_mu;
std::condition_variable g_cv;
std::deque<HostInput> g_queue;           // guarded by g_mu
std::atomic<std::size_t> g_queued{0};    // g_queue.size(), for a lock-free look
uint64_t g_post_count = 0;               // posts and unparks so far
uint64_t g_park_gen = 0;                 // parks so far (never reset)
uint64_t g_settle_after = 0;             // a settle waits for a park past this
bool g_parked = false;
bool g_running = false;
std::atomic<bool> g_test_mode{false};
std::atomic<bool> g_quit{false};
std::atomic<int> g_wake_fd{-1};          // eventfd: posts wake a sleeping program
pid_t g_wake_pid = 0;
std::atomic<int64_t> g_timer_due_ms{0};  // pc_wait_timer_set: 0 none
std::atomic<void (*)()> g_timer_fire{nullptr};

// ------------------------------------------------------- program-thread state
// What the latest applied change altered and the program has not yet looked at.
// A shift change counts as seen once the program has read the new flags and
// then gone on to check for a key: an event loop reads the flags first but
// acts on them only when no mouse event came before (so a read alone may be
// dropped), and it checks for keys only after it has acted on them.
enum class Watch : uint8_t { None, Shift, Key, Mouse };
Watch g_pending = Watch::None;
bool g_shift_read = false;  // the pending shift change was read by 16h 02h
int g_idle_polls = 0;
int g_stuck_polls = 0;  // idle polls in a row with a change held up
uint64_t g_last_service_us = 0;
uint64_t g_last_frame_ms = 0;

// What the front end was shown last, to present only when something changed.
struct ShownScreen {
    bool valid = false;
    PcScreen scalars;
    std::vector<uint8_t> cells, pixels, palette;
};
ShownScreen g_shown;
uint64_t g_generation = 0;

uint64_t real_us() {
    using namespace std::chrono;
    return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

int64_t monotonic_ms() {
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// How long a wait may sleep that would sleep timeout_ms (-1: no limit): no
// longer than until the timer is due.
int until_timer(int timeout_ms) {
    const int64_t due = g_timer_due_ms.load();
    if (due == 0) return timeout_ms;
    const int64_t left = due - monotonic_ms();
    const int t = left <= 0 ? 0 : left > INT_MAX ? INT_MAX : int(left);
    return timeout_ms < 0 || t < timeout_ms ? t : timeout_ms;
}

void fire_timer_if_due() {
    int64_t due = g_timer_due_ms.load();
    if (due == 0 || monotonic_ms() < due) return;
    void (*fire)() = g_timer_fire.load();
    if (g_timer_due_ms.compare_exchange_strong(due, 0) && fire) fire();
}

void wake_program() {
    int fd = g_wake_fd.load();
    if (fd >= 0) {
        uint64_t one = 1;
        ssize_t n = ::write(fd, &one, sizeof one);
        (void)n;
    }
}

void drain_wake() {
    int fd = g_wake_fd.load();
    if (fd >= 0) {
        uint64_t v;
        ssize_t n = ::read(fd, &v, sizeof v);
        (void)n;
    }
}

// Applies queued changes as far as the rule allows. waive 1: the program is
// not watching the shift flags or the mouse (it tests for keys between drawing
// steps, or blocks on a key), so their pending looks are dropped. waive 2 (an
// idle point): keys it has not read do not hold back other changes either.
bool apply_locked(int waive) {
    bool applied = false;
    while (!g_queue.empty()) {
        const HostInput& in = g_queue.front();
        if (g_pending == Watch::Shift || g_pending == Watch::Mouse) {
            if (waive < 1) break;
            g_pending = Watch::None;
        }
        if (g_pending == Watch::Key && pc_kbd_ring_count() == 0) g_pending = Watch::None;
        if (g_pending == Watch::Key && in.kind != HostInput::Key) {
            if (waive < 2) break;
            g_pending = Watch::None;
        }
        switch (in.kind) {
        case HostInput::Key:
            if (!pc_kbd_ring_put(in.scan, in.ch)) goto done;  // ring full: the rest waits
            g_pending = Watch::Key;
            break;
        case HostInput::Shift:
            if (in.shift != pc_kbd_shift()) {
                pc_kbd_set_shift(in.shift);
                g_pending = Watch::Shift;
                g_shift_read = false;
            }
            break;
        case HostInput::Mouse:
            if (pc_mouse_host_update(in.x, in.y, in.buttons)) g_pending = Watch::Mouse;
            break;
        case HostInput::Quit:
            break;
        }
        g_queue.pop_front();
        applied = true;
    }
done:
    g_queued = g_queue.size();
    if (applied) g_idle_polls = g_stuck_polls = 0;
    return applied;
}

void check_quit() {
    if (g_quit.load()) pc_exit(0);
}

bool same_screen(const PcScreen& a, const PcScreen& b) {
    return a.mode == b.mode && a.mono == b.mono && a.text == b.text && a.cols == b.cols && a.rows == b.rows &&
           a.cursor_col == b.cursor_col && a.cursor_row == b.cursor_row && a.cursor_start == b.cursor_start &&
           a.cursor_end == b.cursor_end && a.cursor_visible == b.cursor_visible && a.width == b.width &&
           a.height == b.height && a.colors == b.colors && a.mouse_visible == b.mouse_visible &&
           a.mouse_col == b.mouse_col && a.mouse_row == b.mouse_row && a.mouse_x == b.mouse_x &&
           a.mouse_y == b.mouse_y && a.generation == b.generation;
}

bool same_bytes(const std::vector<uint8_t>& kept, const uint8_t* now, std::size_t n) {
    if (!now) return kept.empty();
    return kept.size() == n && std::memcmp(kept.data(), now, n) == 0;
}

void keep_bytes(std::vector<uint8_t>& kept, const uint8_t* now, std::size_t n) {
    if (now) kept.assign(now, now + n);
    else kept.clear();
}

// Presents the screen if anything in it changed since the last present.
void present_if_changed() {
    FrontEnd* fe = pc_get_frontend();
    if (!fe) return;
    g_last_frame_ms = real_us() / 1000;
    PcScreen s;
    pc_video_screen(s);
    pc_mouse_screen(s);
    std::size_t ncells = s.cells && s.cols > 0 && s.rows > 0 ? std::size_t(s.cols) * std::size_t(s.rows) * 2 : 0;
    std::size_t npixels = s.pixels && s.width > 0 && s.height > 0 ? std::size_t(s.width) * std::size_t(s.height) : 0;
    const uint8_t* pal = s.palette ? &s.palette[0][0] : nullptr;
    if (g_shown.valid && same_screen(g_shown.scalars, s) && same_bytes(g_shown.cells, ncells ? s.cells : nullptr, ncells) &&
        same_bytes(g_shown.pixels, npixels ? s.pixels : nullptr, npixels) && same_bytes(g_shown.palette, pal, 256 * 3))
        return;
    g_shown.valid = true;
    g_shown.scalars = s;
    keep_bytes(g_shown.cells, ncells ? s.cells : nullptr, ncells);
    keep_bytes(g_shown.pixels, npixels ? s.pixels : nullptr, npixels);
    keep_bytes(g_shown.palette, pal, 256 * 3);
    s.generation = ++g_generation;
    fe->present(s);
}

// Reads the front end's pending input and presents when a frame is due; at
// most once a millisecond, so a busy poll loop stays cheap.
void service_frontend() {
    uint64_t now = real_us();
    if (now - g_last_service_us < 1000) return;
    g_last_service_us = now;
    if (FrontEnd* fe = pc_get_frontend()) fe->read_input(0);
    pc_present_if_due();
    fire_timer_if_due();
}

// Test mode: waits until the test posts input or unparks. The test thread reads
// the PC only while the program is parked here. The timer's work, which
// touches nothing of the PC's state, is done while parked.
void park(std::unique_lock<std::mutex>& lock) {
    uint64_t seen = g_post_count;
    g_parked = true;
    ++g_park_gen;
    g_cv.notify_all();
    const auto woken = [&] { return g_post_count != seen || g_quit.load(); };
    for (;;) {
        const int left = until_timer(-1);
        if (left < 0) {
            g_cv.wait(lock, woken);
            break;
        }
        if (g_cv.wait_for(lock, std::chrono::milliseconds(left), woken)) break;
        lock.unlock();
        fire_timer_if_due();
        lock.lock();
    }
    g_parked = false;
}

// Sleeps until host input arrives. The clock needs no waking: 1Ah works its
// ticks out from the host's clock whenever it is read, so nothing but input,
// a post, a quit or the front end's own moment (which it signals on its
// descriptor) can end the wait.
void sleep_on_input() {
    FrontEnd* fe = pc_get_frontend();
    int fd = fe ? fe->input_fd() : -1;
    int wake = g_wake_fd.load();
    if (fe && fd < 0) {
        uint64_t start = real_us();
        fe->read_input(until_timer(-1));
        // A front end that returned at once (it cannot block) must not turn
        // the wait into a spin.
        int64_t left = int64_t(IDLE_SLICE_MS) * 1000 - int64_t(real_us() - start);
        if (left > 500 && g_queued.load() == 0 && !g_quit.load() && wake >= 0) {
            struct pollfd p = {wake, POLLIN, 0};
            ::poll(&p, 1, int(left / 1000));
        }
    } else {
        struct pollfd fds[2];
        nfds_t n = 0;
        if (wake >= 0) fds[n++] = {wake, POLLIN, 0};
        if (fd >= 0) fds[n++] = {fd, POLLIN, 0};
        // Without a front end only another thread's post can come; a program
        // driven from the same thread (a test, a tool) gets its turn back.
        ::poll(fds, n, until_timer(fe ? -1 : IDLE_SLICE_MS));
        if (fe) fe->read_input(0);
    }
    drain_wake();
    fire_timer_if_due();
}

// The program waits for input: apply what may be applied; if the queue is
// held up by a change the program does not look at even after several idle
// polls, let it through; with nothing to apply, sleep, or park.
void idle() {
    {
        std::lock_guard<std::mutex> lock(g_mu);
        if (apply_locked(0)) return;
        if (!g_queue.empty()) {
            if (++g_stuck_polls < STUCK_POLLS) return;
            g_stuck_polls = 0;
            if (apply_locked(2)) return;
        }
    }
    present_if_changed();  // the last change reaches the screen before the wait
    if (g_test_mode.load()) {
        std::unique_lock<std::mutex> lock(g_mu);
        if (!g_queue.empty() && apply_locked(0)) return;  // posted meanwhile
        park(lock);
        lock.unlock();
        check_quit();
        return;
    }
    check_quit();
    sleep_on_input();
    check_quit();
}

}  // namespace

// ------------------------------------------------------------ the input rule

void pc_post_inputs(const HostInput* inputs, std::size_t count) {
    {
        std::lock_guard<std::mutex> lock(g_mu);
        for (std::size_t i = 0; i < count; ++i) {
            if (inputs[i].kind == HostInput::Quit) g_quit = true;
            else g_queue.push_back(inputs[i]);
        }
        g_queued = g_queue.size();
        ++g_post_count;
        g_settle_after = g_park_gen;
    }
    g_cv.notify_all();
    wake_program();
}

void pc_post_input(const HostInput& input) { pc_post_inputs(&input, 1); }

void pc_request_quit() {
    g_quit = true;
    wake_program();
}

bool pc_quit_pending() { return g_quit.load(); }

void pc_input_sync(PcPoll kind) {
    check_quit();
    if (g_queued.load() == 0) return;
    int waive = 0;
    if (kind == PcPoll::KeyTest || (kind == PcPoll::KeyWait && pc_kbd_ring_count() == 0)) waive = 1;
    std::lock_guard<std::mutex> lock(g_mu);
    apply_locked(waive);
}

void pc_input_key_removed() { g_idle_polls = 0; }

void pc_poll(PcPoll kind, bool empty) {
    check_quit();
    bool may_idle = false;
    switch (kind) {
    case PcPoll::ShiftRead:
        if (g_pending == Watch::Shift) g_shift_read = true;
        if (!empty) g_idle_polls = 0;
        break;
    case PcPoll::MouseRead:
        if (g_pending == Watch::Mouse) g_pending = Watch::None;
        if (!empty) g_idle_polls = 0;
        else if (g_idle_polls < IDLE_POLLS) ++g_idle_polls;
        may_idle = g_idle_polls >= IDLE_POLLS;
        break;
    case PcPoll::KeyStatus:
        if (g_pending == Watch::Shift && g_shift_read) g_pending = Watch::None;
        if (!empty) g_idle_polls = 0;
        else if (g_idle_polls < IDLE_POLLS) ++g_idle_polls;
        may_idle = g_idle_polls >= IDLE_POLLS;
        break;
    case PcPoll::KeyWait:
    case PcPoll::KeyTest:  // between drawing steps: never waits
        if (g_pending == Watch::Shift && g_shift_read) g_pending = Watch::None;
        may_idle = kind == PcPoll::KeyWait && empty;
        break;
    case PcPoll::ClockRead:
        break;
    }
    service_frontend();
    if (may_idle) idle();
}

bool pc_take_host_key(uint8_t& scan, uint8_t& ch, uint8_t& shift) {
    // Keys already in the BIOS ring were typed before those still queued.
    std::lock_guard<std::mutex> lock(g_mu);
    uint16_t word;
    if (pc_kbd_ring_get(word, true)) {
        scan = uint8_t(word >> 8);
        ch = uint8_t(word);
        shift = pc_kbd_shift();
        g_idle_polls = 0;
        return true;
    }
    while (!g_queue.empty()) {
        HostInput in = g_queue.front();
        g_queue.pop_front();
        g_queued = g_queue.size();
        switch (in.kind) {
        case HostInput::Shift: pc_kbd_set_shift(in.shift); break;
        case HostInput::Mouse: pc_mouse_host_update(in.x, in.y, in.buttons); break;
        case HostInput::Quit: break;
        case HostInput::Key:
            scan = in.scan;
            ch = in.ch;
            shift = pc_kbd_shift();
            g_pending = Watch::None;
            g_idle_polls = 0;
            return true;
        }
    }
    g_pending = Watch::None;
    return false;
}

void pc_wait_host(int timeout_ms, const int* fds, int nfds, short* revents) {
    for (int i = 0; i < nfds; ++i) revents[i] = 0;
    if (nfds < 0) nfds = 0;
    uint64_t start = real_us() / 1000;
    uint64_t quiet_since = start;
    FrontEnd* fe = pc_get_frontend();
    std::vector<struct pollfd> p;
    for (;;) {
        if (g_quit.load() || g_queued.load() != 0) return;
        present_if_changed();
        uint64_t now = real_us() / 1000;
        int left = timeout_ms < 0 ? -1 : int(int64_t(timeout_ms) - int64_t(now - start));
        if (timeout_ms >= 0 && left <= 0) return;
        bool test_mode = g_test_mode.load();
        if (test_mode && nfds == 0) {
            // Nothing but host input can end this wait: an idle point.
            std::unique_lock<std::mutex> lock(g_mu);
            if (!g_queue.empty()) return;
            park(lock);
            return;
        }
        // A front end without a descriptor is given slices in which it may
        // block; otherwise one poll covers it all, for as long as the caller
        // allows (a test waits in slices until the shell is quiet).
        int slice = IDLE_SLICE_MS;
        if (left >= 0 && left < slice) slice = left;
        bool fe_fd = fe && fe->input_fd() >= 0;
        int timeout = (fe && !fe_fd) ? 0 : until_timer(test_mode ? slice : left);
        p.clear();
        for (int i = 0; i < nfds; ++i) p.push_back({fds[i], POLLIN, 0});
        if (g_wake_fd.load() >= 0) p.push_back({g_wake_fd.load(), POLLIN, 0});
        if (fe_fd) p.push_back({fe->input_fd(), POLLIN, 0});
        bool parked_here = false;
        if (test_mode && now - quiet_since >= uint64_t(WAIT_HOST_QUIET_MS)) {
            // The command processor has been quiet for a while: let a test
            // look, until its descriptors or input wake it.
            std::lock_guard<std::mutex> lock(g_mu);
            if (g_queue.empty()) {
                g_parked = parked_here = true;
                ++g_park_gen;
                g_cv.notify_all();
            }
        }
        int ready = ::poll(p.data(), nfds_t(p.size()), parked_here ? until_timer(-1) : timeout);
        if (parked_here) {
            std::lock_guard<std::mutex> lock(g_mu);
            g_parked = false;
        }
        drain_wake();
        fire_timer_if_due();
        if (fe) {
            if (fe_fd) fe->read_input(0);
            else if (ready <= 0) fe->read_input(slice);  // the PC waits: may block a moment
        }
        bool any = false;
        for (int i = 0; i < nfds; ++i) {
            revents[i] = p[std::size_t(i)].revents;
            any = any || revents[i] != 0;
        }
        if (any) return;
        if (ready > 0) quiet_since = real_us() / 1000;
    }
}

void pc_wait_timer_set(int64_t due_ms, void (*fire)()) {
    g_timer_fire.store(fire);
    g_timer_due_ms.store(due_ms);
}

void pc_present_if_due() {
    if (!pc_get_frontend()) return;
    if (real_us() / 1000 - g_last_frame_ms < FRAME_MS) return;
    present_if_changed();
}

void pc_present_now() { present_if_changed(); }

// ------------------------------------------------------------ test hooks

void pc_test_mode(bool on) { g_test_mode = on; }

bool pc_is_parked() {
    std::lock_guard<std::mutex> lock(g_mu);
    return g_parked;
}

uint64_t pc_park_generation() {
    std::lock_guard<std::mutex> lock(g_mu);
    return g_park_gen;
}

void pc_unpark() {
    {
        std::lock_guard<std::mutex> lock(g_mu);
        ++g_post_count;
        g_settle_after = g_park_gen;
    }
    g_cv.notify_all();
    wake_program();
}

void pc_expect_run() {
    std::lock_guard<std::mutex> lock(g_mu);
    g_running = true;
    g_settle_after = g_park_gen;
}

void pc_input_run_state(bool running) {
    {
        std::lock_guard<std::mutex> lock(g_mu);
        if (running && !g_running) g_settle_after = g_park_gen;
        g_running = running;
    }
    g_cv.notify_all();
}

PcSettle pc_settle(int timeout_ms) {
    std::unique_lock<std::mutex> lock(g_mu);
    bool ok = g_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                            [] { return !g_running || (g_parked && g_park_gen > g_settle_after); });
    if (!ok) return PcSettle::TimedOut;
    return g_running ? PcSettle::Parked : PcSettle::Finished;
}

std::size_t pc_input_queued() { return g_queued.load(); }

void pc_input_reset() {
    {
        std::lock_guard<std::mutex> lock(g_mu);
        g_queue.clear();
        g_queued = 0;
        g_parked = false;
        g_running = false;
        g_settle_after = g_park_gen;
    }
    g_quit = false;
    g_pending = Watch::None;
    g_shift_read = false;
    g_idle_polls = 0;
    g_stuck_polls = 0;
    g_last_service_us = 0;
    g_last_frame_ms = 0;
    g_shown = ShownScreen{};
    if (g_wake_fd.load() < 0 || g_wake_pid != ::getpid()) {
        // A forked child gets a wake-up descriptor of its own.
        int old = g_wake_fd.exchange(-1);
        if (old >= 0) ::close(old);
        g_wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        g_wake_pid = ::getpid();
    }
    drain_wake();
}

}  // namespace frakt
