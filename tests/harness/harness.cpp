// The test harness; see harness.h.
#include "harness/harness.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/app.h"
#include "pc/bios/keynames.h"
#include "frakt/base/cp437.h"

namespace frakt_test {

namespace {

// Scenarios run in forked child processes, and inside one a Harness plays the user of a PC program
// that runs on a thread of its own. The constructor prepares the C: folder, the environment and
// the PC; start() launches the program, and the input methods post input and mostly call settle(),
// which returns when the program waits again or has ended. Screen reads take a new snapshot, so
// they belong after a settle. What cannot be recovered, such as a program that hangs, ends the
// whole process, and the parent reports it.
constexpr int SCENARIO_TIMEOUT_S = 90;  // a whole scenario, from the parent
// The longest one settle() waits for the program; FRAKT_SETTLE_TIMEOUT_MS replaces it, as
// FRAKT_SCENARIO_TIMEOUT replaces the limit above.
constexpr int SETTLE_TIMEOUT_MS = 20000;
constexpr int END_TIMEOUT_MS = 10000;

// A stuck program thread cannot be joined, and destroying a std::thread that is still joinable
// would call std::terminate. So the process leaves by _exit, which runs no destructors and flushes
// no streams; hence the two flushes. Status 1 tells the parent.
[[noreturn]] void abandon_scenario(const std::string& why) {
    ADD_FAILURE() << why;
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(1);
}

int env_int(const char* name, int fallback) {
    const char* v = std::getenv(name);
    // A value that is unset, empty, not a number, zero or negative gives the fallback: "30" counts
    // as 30, while "0" and "abc" do not count.
    if (!v || !*v) return fallback;
    int n = std::atoi(v);
    return n > 0 ? n : fallback;
}

}  // namespace

// Each scenario runs in a freshly forked process: the PC and every program
// module keep their state in module variables, so a process per scenario
// starts each from clean state and lets it end the program (pc_exit) or
// crash without taking the other tests along.
void run_scenario(void (*body)()) {
    // Output still buffered at the fork would exist in both processes and be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0) << "fork failed: " << std::strerror(errno);
    if (pid == 0) {
        int code = 0;
        // An exception must not leave this block: it would unwind into the test runner's copy in
        // the child, which could then go on with the remaining tests.
        try {
            body();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "scenario threw: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "scenario threw an unknown exception";
        }
        // Failures recorded in the child exist in its memory alone; the exit status is what
        // carries them to the parent.
        if (::testing::Test::HasFailure()) code = 1;
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(code);
    }
    int limit_s = env_int("FRAKT_SCENARIO_TIMEOUT", SCENARIO_TIMEOUT_S);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit_s);
    int status = 0;
    for (;;) {
        // WNOHANG returns 0 while the child runs, so the loop can watch the deadline as well. It
        // sleeps 2 ms per round, which bounds how late the end of a short scenario is noticed.
        pid_t w = ::waitpid(pid, &status, WNOHANG);
        if (w == pid) break;
        if (w < 0 && errno != EINTR) FAIL() << "waitpid failed: " << std::strerror(errno);
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            FAIL() << "scenario hung: killed after " << limit_s << " s";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A child killed by a signal has no exit status, so this case is told apart before the status
    // is looked at.
    if (WIFSIGNALED(status))
        FAIL() << "scenario crashed: signal " << WTERMSIG(status) << " (" << strsignal(WTERMSIG(status)) << ")";
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        FAIL() << "scenario failed (exit status " << WEXITSTATUS(status) << "; its messages are above)";
}

// The state behind a Harness. It lives on the heap at a fixed address because the PC's call hook,
// its getenv function and the program thread refer to it.
struct Harness::Impl {
    Options options;
    std::filesystem::path c_dir;
    bool own_dir = false;
    std::map<std::string, std::string> env;
    std::thread thread;
    bool started = false;
    bool joined = false;
    // Set by the program thread as its last step, after status and returned, so whoever sees it
    // true can read those two as well.
    std::atomic<bool> finished{false};
    std::atomic<bool> returned{false};  // the started function returned (no pc_exit)
    bool is_program = false;
    int status = 0;
    uint8_t shift = 0;                  // the shift flags as the posted input leaves them
    int16_t mouse_x = 0, mouse_y = 0;
    uint8_t buttons = 0;

    // Inputs held back until a PC call matches the condition; fired keeps them from being posted a
    // second time.
    struct Trigger {
        std::function<bool(uint8_t, const Regs&)> when;
        std::vector<HostInput> inputs;
        bool fired = false;
    };
    std::mutex trigger_mutex;
    std::vector<Trigger> triggers;

    static void hook(uint8_t vector, const Regs& in, void* context) {
        auto* self = static_cast<Impl*>(context);
        // Inputs are gathered under the lock and posted after it is released, so posting does not
        // hold up post_at. Triggers that match the same call go out as one batch in the order they
        // were added. The conditions do run under the lock, so one that called post_at would
        // deadlock.
        std::vector<HostInput> release;
        {
            std::lock_guard<std::mutex> lock(self->trigger_mutex);
            for (Trigger& t : self->triggers) {
                if (t.fired || !t.when(vector, in)) continue;
                t.fired = true;
                release.insert(release.end(), t.inputs.begin(), t.inputs.end());
            }
        }
        if (!release.empty()) pc_post_inputs(release.data(), release.size());
    }

    // Can be called again at no cost: after the first call joined is set and the thread is left
    // alone.
    void join() {
        if (started && !joined && thread.joinable()) thread.join();
        joined = true;
    }
};

Harness::Harness(Options options) : impl_(new Impl) {
    Impl& m = *impl_;
    m.options = std::move(options);
    if (m.options.c_dir.empty()) {
        // mkdtemp replaces the six X characters in place, so it needs a writable, terminated
        // buffer and not the string's constant data.
        std::string templ = (std::filesystem::temp_directory_path() / "frakt-test-XXXXXX").string();
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (!::mkdtemp(buf.data())) abandon_scenario(std::string("cannot create a temporary folder: ") + std::strerror(errno));
        m.c_dir = buf.data();
        m.own_dir = true;
    } else {
        m.c_dir = m.options.c_dir;
    }
    // Of the host's environment these three variables alone are passed on, so a test does not
    // depend on the rest. The options come after them and win: a TERM given there replaces the
    // host's.
    for (const char* name : {"PATH", "HOME", "TERM"})
        if (const char* v = std::getenv(name)) m.env.emplace(name, v);
    for (const auto& [k, v] : m.options.env) m.env[k] = v;

    PcConfig config;
    config.adapter = m.options.adapter;
    config.mouse = m.options.mouse;
    config.manual_clock = m.options.manual_clock;
    config.start_dir = m.c_dir.string();
    // The function returns pointers into the map's own strings. They hold while the entry is
    // unchanged and Impl exists, which is until after pc_shutdown in the destructor.
    const std::map<std::string, std::string>* env = &m.env;
    config.getenv = [env](const char* name) -> const char* {
        auto it = env->find(name);
        return it == env->end() ? nullptr : it->second.c_str();
    };
    pc_test_mode(true);
    std::string error;
    if (!pc_init(config, error)) abandon_scenario("pc_init failed: " + error);
    pc_set_call_hook(&Impl::hook, impl_);
    if (m.options.record_calls) pc_record_calls(true);
}

// The order matters: the program is asked to quit and joined first, as it uses the PC and Impl;
// then the hook is removed, the PC shut down, the folder deleted, and Impl last.
Harness::~Harness() {
    Impl& m = *impl_;
    if (m.started && !m.joined) {
        if (!m.finished.load()) {
            pc_post_input(pc_input_quit());
            // pc_settle can report the end a little before the thread sets finished, so up to
            // about a second is allowed for that. Joining a thread that has not finished could
            // block for good, so the process is given up instead.
            if (pc_settle(END_TIMEOUT_MS) != PcSettle::Finished || !m.finished.load()) {
                // Give it a moment after pc_run returned for the thread to end.
                for (int i = 0; i < 1000 && !m.finished.load(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (!m.finished.load()) abandon_scenario("the program did not end when the scenario finished");
            }
        }
        m.join();
    }
    pc_set_call_hook(nullptr, nullptr);
    pc_shutdown();
    if (m.own_dir) {
        // With an error code remove_all reports a failure without throwing, which a destructor
        // must not do. A folder named in the options is left in place.
        std::error_code ec;
        std::filesystem::remove_all(m.c_dir, ec);
    }
    delete impl_;
}

// ------------------------------------------------------------------ running

void Harness::start_program() {
    // Set before start(), which may return with the program already ended; exited() then has to
    // know what kind of function ran.
    impl_->is_program = true;
    start(app_main);
}

void Harness::start(std::function<void()> program) {
    Impl& m = *impl_;
    if (m.started && !m.finished.load()) abandon_scenario("start: the program thread is still running");
    // A thread object has to be joined before another thread is assigned to it, even when its
    // function has returned, or std::terminate is called.
    if (m.started) m.join();
    m.started = true;
    m.joined = false;
    m.finished = false;
    m.returned = false;
    pc_expect_run();
    // The function is moved into the thread because the parameter is gone when start() returns,
    // while the program runs on.
    m.thread = std::thread([this, program = std::move(program)] {
        Impl& im = *impl_;
        try {
            // returned is set when the function comes back by itself. pc_exit leaves it false,
            // which is how exited() tells the two endings apart. Exceptions are caught here since
            // one leaving a thread ends the process.
            im.status = pc_run([&] {
                program();
                im.returned = true;
            });
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the program threw: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "the program threw an unknown exception";
        }
        im.finished = true;
    });
    settle();
}

bool Harness::done() const { return impl_->started && impl_->finished.load(); }

bool Harness::exited() const {
    // A function given to start() that just returns is done but has not exited; for the real
    // program, returning from app_main counts as exiting too.
    return done() && (impl_->is_program || !impl_->returned.load());
}

int Harness::exit_status() const { return impl_->status; }

void Harness::settle() {
    Impl& m = *impl_;
    // Without a running program there is nothing to wait for, so the input methods can be called
    // before a start or after the end.
    if (!m.started || m.joined) return;
    int limit = env_int("FRAKT_SETTLE_TIMEOUT_MS", SETTLE_TIMEOUT_MS);
    switch (pc_settle(limit)) {
    case PcSettle::Parked: return;
    case PcSettle::Finished:
        // Joining here waits for the thread's last steps, so done() is true as soon as settle()
        // returns for a program that has ended.
        m.join();
        return;
    case PcSettle::TimedOut:
        abandon_scenario("the program did not wait for input again within " + std::to_string(limit / 1000) +
                         " s (busy, or stuck; " + std::to_string(pc_input_queued()) + " inputs still queued)");
    }
}

// ------------------------------------------------------------------ keyboard

std::vector<HostInput> Harness::inputs_for(const std::string& names) {
    std::vector<HostInput> out;
    // These names are read as if no shift key were held. post_key instead starts from the flags
    // that earlier input left behind.
    uint8_t shift = 0;
    std::string error;
    if (!pc_key_names_input(names, shift, out, error)) ADD_FAILURE() << error;
    return out;
}

Harness& Harness::post_key(const std::string& name) {
    std::vector<HostInput> in;
    std::string error;
    // An unknown name marks the test failed and posts nothing; the scenario itself continues.
    if (!pc_key_names_input(name, impl_->shift, in, error)) {
        ADD_FAILURE() << error;
        return *this;
    }
    pc_post_inputs(in.data(), in.size());
    return *this;
}

Harness& Harness::key(const std::string& name) {
    post_key(name);
    settle();
    return *this;
}

Harness& Harness::keys(const std::string& names) {
    // One name at a time, each after the program waits again, as a person types.
    std::istringstream words(names);
    std::string word;
    while (words >> word) key(word);
    return *this;
}

Harness& Harness::type(const std::string& utf8) {
    std::vector<HostInput> in;
    // The PC works in code page 437, so the text is converted first. Each input is then followed
    // by a settle, unlike paste(), which posts the whole text at once and settles after it.
    std::string cp = utf8_to_cp437(utf8);
    pc_text_input(cp, in);
    for (const HostInput& i : in) {
        pc_post_input(i);
        settle();
    }
    return *this;
}

Harness& Harness::paste(const std::string& utf8) {
    std::vector<HostInput> in;
    pc_text_input(utf8_to_cp437(utf8), in);
    post(in);
    settle();
    return *this;
}

bool Harness::wait_until(const std::function<bool()>& pred, int ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (pred()) return true;
        // The condition is tested once more on the way out, as it may have become true since the
        // test above. The time limit is checked between rounds, so a slow settle() can run past
        // it.
        if (done() || std::chrono::steady_clock::now() > deadline) return pred();
        // A program waiting for input is let go once so that it can go round its loop, and
        // settle() waits until it is back.
        pc_unpark();
        settle();
    }
}

Harness& Harness::keycode(uint16_t code) {
    uint16_t word;
    // Codes from 256 up stand for keys without a character, 256 plus the scan code: 315 gives 59,
    // or 0x3B, and the word 0x3B00. Lower codes are characters and get the scan code that typing
    // them has, so scan 0x1E with 0x61 makes 0x1E61.
    if (code >= 256) {
        word = uint16_t((code - 256) << 8);
    } else {
        std::vector<HostInput> in;
        pc_text_input(std::string(1, char(code)), in);
        word = uint16_t((in[0].scan << 8) | in[0].ch);
    }
    post(pc_input_key(word));
    settle();
    return *this;
}

Harness& Harness::post(const HostInput& input) {
    // The shift flags and the mouse are noted as the input is posted, so later calls build on
    // them: mouse_move keeps the buttons held and post_key the shift keys.
    if (input.kind == HostInput::Shift) impl_->shift = input.shift;
    if (input.kind == HostInput::Mouse) {
        impl_->mouse_x = input.x;
        impl_->mouse_y = input.y;
        impl_->buttons = input.buttons;
    }
    pc_post_input(input);
    return *this;
}

Harness& Harness::post(const std::vector<HostInput>& inputs) {
    for (const HostInput& input : inputs) {
        if (input.kind == HostInput::Shift) impl_->shift = input.shift;
        if (input.kind == HostInput::Mouse) {
            impl_->mouse_x = input.x;
            impl_->mouse_y = input.y;
            impl_->buttons = input.buttons;
        }
    }
    // The inputs go over in one call, after the loop has noted where the last shift and mouse
    // entries leave things.
    pc_post_inputs(inputs.data(), inputs.size());
    return *this;
}

// The condition is tried on PC calls made after this point and the inputs go out at the first
// match. They bypass post(), so the noted shift and mouse state does not follow them.
void Harness::post_at(std::function<bool(uint8_t vector, const Regs& in)> when, std::vector<HostInput> inputs) {
    std::lock_guard<std::mutex> lock(impl_->trigger_mutex);
    impl_->triggers.push_back(Impl::Trigger{std::move(when), std::move(inputs), false});
}

// ------------------------------------------------------------------ mouse

Harness& Harness::mouse_driver(int x, int y, uint8_t buttons) {
    post(pc_input_mouse(int16_t(x), int16_t(y), buttons));
    settle();
    return *this;
}

Harness& Harness::mouse_buttons(int col, int row, uint8_t buttons) {
    int16_t x, y;
    pc_mouse_cell_to_driver(col, row, x, y);
    return mouse_driver(x, y, buttons);
}

Harness& Harness::mouse_move(int col, int row) { return mouse_buttons(col, row, impl_->buttons); }
// Bit 0 is the left button and the others stay as they are: with right held, a press goes from 2
// to 3 and a release back to 2.
Harness& Harness::mouse_press(int col, int row) { return mouse_buttons(col, row, uint8_t(impl_->buttons | 1)); }
Harness& Harness::mouse_release(int col, int row) { return mouse_buttons(col, row, uint8_t(impl_->buttons & ~1)); }

Harness& Harness::click(int col, int row) {
    // Both halves settle, so the program has dealt with the press before the release is posted.
    mouse_press(col, row);
    return mouse_release(col, row);
}

// ------------------------------------------------------------------ clock

void Harness::advance_ticks(uint32_t ticks) {
    // A program waiting for input would not look at the clock by itself, so it is let go once and
    // then waited for. Without a running program the clock just moves.
    pc_clock_advance_ticks(ticks);
    if (impl_->started && !impl_->joined) {
        pc_unpark();
        settle();
    }
}

void Harness::set_ticks(uint32_t ticks) {
    pc_clock_set_ticks(ticks);
    if (impl_->started && !impl_->joined) {
        pc_unpark();
        settle();
    }
}

// ------------------------------------------------------------------ reading

namespace {

// The active text page: from the video state when it offers one, else from
// the BIOS data area and text memory.
struct TextView {
    // Borrowed memory that the view does not own; use it at once, or take a copy as
    // Harness::cells() does.
    const uint8_t* cells;
    int cols, rows;
};

TextView text_view() {
    PcScreen s;
    pc_screen_snapshot(s);
    if (s.text && s.cells) return {s.cells, s.cols, s.rows};
    // The BIOS keeps the display controller's port at 40:63. 3B4h means a monochrome adapter with
    // text at segment B000h; otherwise text is at B800h. The word at 40:4E is the offset of the
    // active page.
    bool mono = pc_peekw(0x40, 0x63) == 0x3B4;
    int cols = pc_peekw(0x40, 0x4A);
    // A column count outside 1 to 132 is not usable for finding a cell, so 80 is taken.
    if (cols <= 0 || cols > 132) cols = 80;
    return {pc_mem(mono ? 0xB000 : 0xB800, pc_peekw(0x40, 0x4E)), cols, 25};
}

}  // namespace

uint8_t Harness::ch(int col, int row) const {
    TextView v = text_view();
    if (col < 0 || row < 0 || col >= v.cols || row >= v.rows) {
        ADD_FAILURE() << "cell " << col << "," << row << " is off the screen";
        return 0;
    }
    // On 80 columns, cell (10, 2) is (2 · 80 + 10) · 2 = byte 340, and attr() reads byte 341.
    return v.cells[(row * v.cols + col) * 2];
}

uint8_t Harness::attr(int col, int row) const {
    TextView v = text_view();
    if (col < 0 || row < 0 || col >= v.cols || row >= v.rows) {
        ADD_FAILURE() << "cell " << col << "," << row << " is off the screen";
        return 0;
    }
    return v.cells[(row * v.cols + col) * 2 + 1];
}

std::string Harness::text(int col, int row, int length) const {
    std::string cp;
    // Reading goes through ch(), so a length past the right edge records a failure per missing
    // cell and puts a zero character there.
    for (int i = 0; i < length; ++i) cp.push_back(char(ch(col + i, row)));
    return cp437_to_utf8(cp);
}

std::string Harness::row_text(int row) const { return text(0, row, text_view().cols); }

std::string Harness::screen_text() const {
    TextView v = text_view();
    std::string out;
    for (int r = 0; r < v.rows; ++r) {
        // The line break goes between rows, not after the last. Text that wraps from one row to
        // the next is therefore not found by screen_has() unless the break is part of it.
        if (r) out.push_back('\n');
        out += row_text(r);
    }
    return out;
}

bool Harness::screen_has(const std::string& utf8) const { return screen_text().find(utf8) != std::string::npos; }

std::vector<uint8_t> Harness::cells() const {
    TextView v = text_view();
    return std::vector<uint8_t>(v.cells, v.cells + v.cols * v.rows * 2);
}

namespace {
PcScreen snapshot() {
    PcScreen s;
    pc_screen_snapshot(s);
    // The mouse's part is added on top of the video snapshot, so it has to come second;
    // text_view() does without it.
    pc_mouse_screen(s);
    return s;
}
}  // namespace

int Harness::cursor_col() const { return snapshot().cursor_col; }
int Harness::cursor_row() const { return snapshot().cursor_row; }
uint8_t Harness::cursor_start() const { return snapshot().cursor_start; }
uint8_t Harness::cursor_end() const { return snapshot().cursor_end; }

bool Harness::cursor_hidden() const {
    PcScreen s = snapshot();
    // A cursor can be hidden in three ways: switched off, with bit 5 of its start line set, or
    // parked off the screen, such as on row 25 of a 25-row screen.
    return !s.cursor_visible || (s.cursor_start & 0x20) || s.cursor_row >= s.rows || s.cursor_col >= s.cols ||
           s.cursor_row < 0 || s.cursor_col < 0;
}

uint8_t Harness::video_mode() const { return snapshot().mode; }

uint8_t Harness::pixel(int x, int y) const {
    PcScreen s = snapshot();
    if (s.text || !s.pixels || x < 0 || y < 0 || x >= s.width || y >= s.height) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is not on a graphics screen (mode " << int(s.mode) << ")";
        return 0;
    }
    // One byte per pixel, row by row: (100, 50) on a screen 320 wide is 50 · 320 + 100 = 16100.
    return s.pixels[y * s.width + x];
}

std::vector<uint8_t> Harness::framebuffer() const {
    PcScreen s = snapshot();
    // Text mode gives an empty result without a failure, so a test can ask at any time; pixel()
    // does record one.
    if (s.text || !s.pixels) return {};
    return std::vector<uint8_t>(s.pixels, s.pixels + s.width * s.height);
}

PcScreen Harness::screen() const { return snapshot(); }

bool Harness::mouse_cursor_shown() const { return snapshot().mouse_visible; }

// ------------------------------------------------------------------ files

const std::filesystem::path& Harness::c_dir() const { return impl_->c_dir; }

std::filesystem::path Harness::host_path(const std::string& relative) const {
    // DOS names are case-insensitive: find each part whatever its case on the
    // host; a part that does not exist is kept as written.
    std::string rel = relative;
    for (char& c : rel)
        if (c == '\\') c = '/';
    std::filesystem::path p = impl_->c_dir;
    std::error_code ec;
    for (const auto& part : std::filesystem::path(rel)) {
        // A leading slash has to be skipped: joining "/" to a path would replace it and leave the
        // C: folder for the host's root.
        if (part.empty() || part == "/") continue;
        // The name as written is tried first, so it wins on a host that holds two names differing
        // in case.
        std::filesystem::path exact = p / part;
        if (std::filesystem::exists(exact, ec)) {
            p = exact;
            continue;
        }
        std::filesystem::path found;
        if (std::filesystem::is_directory(p, ec)) {
            for (const auto& e : std::filesystem::directory_iterator(p, ec)) {
                std::string a = e.path().filename().string(), b = part.string();
                // The lengths are compared first because std::equal reads as many characters from
                // the second name as the first one has.
                if (a.size() == b.size() &&
                    std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); })) {
                    found = e.path();
                    break;
                }
            }
        }
        // A missing part is kept as written, which lets write_file create it: with a folder "data"
        // present, "DATA\New.txt" becomes data/New.txt.
        p = found.empty() ? exact : found;
    }
    return p;
}

bool Harness::file_exists(const std::string& relative) const {
    std::error_code ec;
    return std::filesystem::exists(host_path(relative), ec);
}

std::string Harness::read_file(const std::string& relative) const {
    std::ifstream in(host_path(relative), std::ios::binary);
    // The failure tells a missing file from an empty one, as both return an empty string.
    if (!in) {
        ADD_FAILURE() << "cannot read " << relative << " below C:";
        return {};
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Harness::write_file(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path p = host_path(relative);
    std::error_code ec;
    // An error here is not looked at by itself: without its folder the file cannot be opened, and
    // the check after the write reports that.
    std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) ADD_FAILURE() << "cannot write " << relative << " below C:";
}

// ------------------------------------------------------------------ calls

void Harness::record_calls(bool on) { pc_record_calls(on); }
std::vector<PcCall> Harness::calls() const { return pc_recorded_calls(); }

}  // namespace frakt_test
