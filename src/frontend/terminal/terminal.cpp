// Terminal front end: frakt in the terminal it was started from. Sets the
// terminal up (raw mode, alternate screen, queries, mouse and keyboard
// reporting), shows each frame as the difference to the last one, turns the
// terminal's input into host input, follows resizes and gives the terminal
// back on every way out.
#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "frontend/frontend.h"
#include "frontend/terminal/term_caps.h"
#include "frontend/terminal/term_frontend.h"
#include "frontend/terminal/term_gfx.h"
#include "frontend/terminal/term_input.h"
#include "frontend/terminal/term_render.h"
#include "frontend/terminal/term_tty.h"
#include "pc/bios/keynames.h"

namespace frakt {

namespace {

constexpr uint64_t FRAME_MS = 16;     // at most ~60 frames a second
constexpr uint64_t IMAGE_MS = 100;    // sixel and kitty pictures: at most ~10 a second
constexpr int CLOSE_DRAIN_MS = 200;   // replies and reports still in flight at the end

// The PC's area in a graphics mode: the text screen's 80 × 25 cells.
constexpr int GFX_COLS = 80, GFX_ROWS = 25;

const char MOUSE_ON[] = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
const char MOUSE_OFF[] = "\x1b[?1006l\x1b[?1003l\x1b[?1000l";

uint64_t mono_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

// A copy of the screen last presented, kept until it has been shown.
struct Wanted {
    bool have = false;
    PcScreen s;
    std::vector<uint8_t> cells, pixels;
    uint8_t palette[256][3] = {};
};

class TermFrontEnd final : public FrontEnd {
public:
    explicit TermFrontEnd(TermOptions o) : opt_(std::move(o)) {
        if (!opt_.getenv) opt_.getenv = [](const char* n) -> const char* { return std::getenv(n); };
        if (!opt_.post) opt_.post = [](const HostInput& in) { pc_post_input(in); };
    }
    ~TermFrontEnd() override { close(); }

    bool open(std::string& error) override;
    void present(const PcScreen& screen) override;
    int input_fd() override { return epoll_; }
    void read_input(int timeout_ms) override;
    void close() override;

private:
    void write_out(const std::string& s);
    void read_terminal(uint64_t now);
    void post_all();
    void query_size();
    void render(uint64_t now, const std::string& prefix = {});
    void render_when_due(uint64_t now);
    void render_into(uint64_t now, std::string& out);
    void render_picture(const PcScreen& s, uint64_t now, std::string& out);
    void arm_timer(uint64_t ms);
    void wake_at(uint64_t at);
    void take_replies();
    void refine(const TermCaps& before);
    std::string modes_on(bool mouse = true) const;
    void set_restore_bytes(const std::string& on);
    void close_fds();

    TermOptions opt_;
    std::mutex mu_;
    bool open_ = false;
    bool dead_ = false;  // the terminal is gone (hung up)
    int fd_ = -1;
    bool own_fd_ = false;
    int epoll_ = -1, pipe_[2] = {-1, -1}, timer_ = -1;
    TermCaps caps_;
    TermDecoder dec_;
    TermInputOut io_;
    TermRenderer r_;
    Wanted want_;
    std::vector<TermCell> cells_;
    bool frame_due_ = false;     // a presented screen is not shown yet
    uint64_t timer_at_ = 0;      // when the timer is set to go off; 0: not set
    bool answered_ = false;      // the answers to the start-up queries are in
    bool reclaimed_ = false;
    bool size_dirty_ = true;
    bool message_shown_ = false;
    uint64_t last_frame_ = 0, last_image_ = 0;
    int pixel_w_ = 0, pixel_h_ = 0;  // the terminal's size in pixels, when it says
    // The picture a graphics protocol shows, to send it only when it changed.
    bool image_shown_ = false;
    std::vector<uint8_t> image_pixels_;
    std::vector<uint8_t> image_palette_;
};

void TermFrontEnd::write_out(const std::string& s) {
    const char* p = s.data();
    std::size_t n = s.size();
    while (n > 0 && !dead_) {
        ssize_t w = ::write(fd_, p, n);
        if (w > 0) {
            p += w;
            n -= std::size_t(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else if (w < 0 && errno == EAGAIN) {
            struct pollfd pf = {fd_, POLLOUT, 0};
            ::poll(&pf, 1, 100);
        } else {
            dead_ = true;
        }
    }
}

void TermFrontEnd::arm_timer(uint64_t ms) { wake_at(mono_ms() + ms); }

// The timer makes the input descriptor readable at `at` (monotonic ms), so the
// PC, which sleeps on it with no time limit, calls read_input then. An earlier
// time already set stays.
void TermFrontEnd::wake_at(uint64_t at) {
    const uint64_t now = mono_ms();
    if (timer_at_ != 0 && timer_at_ > now && timer_at_ <= at) return;
    timer_at_ = at;
    const uint64_t ms = at > now ? at - now : 0;
    struct itimerspec t = {};
    t.it_value.tv_sec = time_t(ms / 1000);
    t.it_value.tv_nsec = long(ms % 1000) * 1000000L;
    if (ms == 0) t.it_value.tv_nsec = 1;
    ::timerfd_settime(timer_, 0, &t, nullptr);
}

void TermFrontEnd::close_fds() {
    for (int* f : {&epoll_, &pipe_[0], &pipe_[1], &timer_})
        if (*f >= 0) {
            ::close(*f);
            *f = -1;
        }
    if (own_fd_ && fd_ >= 0) ::close(fd_);
    fd_ = -1;
    own_fd_ = false;
}

bool TermFrontEnd::open(std::string& error) {
    std::lock_guard<std::mutex> lock(mu_);
    if (open_) return true;
    // Nothing is sent to a terminal that could not show the screen.
    std::string why;
    if (!term_can_place_cursor(opt_.getenv, why)) {
        error = why + "; use FRAKT_FRONTEND=window for a window, or FRAKT_FRONTEND=headless";
        return false;
    }
    fd_ = opt_.fd;
    own_fd_ = false;
    if (fd_ < 0) {
        fd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) {
            error = std::string("no terminal to run in (/dev/tty: ") + std::strerror(errno) + ")";
            return false;
        }
        own_fd_ = true;
    }
    if (!::isatty(fd_)) {
        error = "the terminal front end needs a terminal";
        close_fds();
        return false;
    }
    caps_ = TermCaps{};
    term_caps_from_env(caps_, opt_.getenv);
    dec_ = TermDecoder{};
    dec_.mouse = caps_.mouse;
    r_ = TermRenderer{};
    want_ = Wanted{};
    dead_ = false;
    if (::pipe2(pipe_, O_NONBLOCK | O_CLOEXEC) != 0 ||
        (timer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC)) < 0 ||
        (epoll_ = ::epoll_create1(EPOLL_CLOEXEC)) < 0) {
        error = std::string("cannot set up the terminal's input: ") + std::strerror(errno);
        close_fds();
        return false;
    }
    for (int f : {fd_, pipe_[0], timer_}) {
        struct epoll_event ev = {};
        ev.events = EPOLLIN;
        ev.data.fd = f;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, f, &ev);
    }
    struct termios saved, raw;
    if (!term_tty_raw(fd_, saved, error)) {
        close_fds();
        return false;
    }
    ::tcgetattr(fd_, &raw);
    term_tty_attach(fd_, saved, raw, pipe_[1]);
    const std::string on = modes_on();
    set_restore_bytes(on);
    if (opt_.signals) term_signals_install();

    // Ask, and go on at once with what is safe everywhere: the answers refine
    // it when (and if) they come (take_replies). Until they are due, an Esc
    // waits longer for its rest, so that an answer split in two is not taken
    // for keys.
    answered_ = false;
    timer_at_ = 0;
    write_out(TERM_SETUP + term_caps_query(caps_) + on);
    dec_.answers_until = mono_ms() + uint64_t(opt_.query_ms > 0 ? opt_.query_ms : 0);
    dec_.key_events = caps_.kitty_keyboard;
    r_.sync = caps_.sync;
    size_dirty_ = true;
    frame_due_ = false;
    message_shown_ = false;
    image_shown_ = false;
    reclaimed_ = false;
    last_frame_ = last_image_ = 0;
    open_ = true;
    return true;
}

// The modes switched on after the set-up: the kitty keyboard protocol, mouse
// reporting (unless `mouse` is false: the answers find it on already), the
// palette.
std::string TermFrontEnd::modes_on(bool mouse) const {
    std::string on;
    if (caps_.kitty_keyboard) on += "\x1b[>" + std::to_string(TERM_KITTY_FLAGS) + "u";
    if (mouse && caps_.mouse) on += MOUSE_ON;
    if (caps_.use_palette()) on += term_palette_set(caps_.linux_console);
    return on;
}

// What the signal handlers and the close write: reporting off, then the
// terminal given back; after a stop, the set-up with `on` again.
void TermFrontEnd::set_restore_bytes(const std::string& on) {
    std::string off, restore;
    if (caps_.kitty_keyboard) off += "\x1b[<u";
    off += MOUSE_OFF;
    if (caps_.use_palette()) restore += caps_.linux_console ? "\x1b]R" : "\x1b]104\x1b\\";
    if (caps_.use_kitty_graphics()) restore += term_gfx_kitty_delete();
    restore += "\x1b[?2026l\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[H\x1b[2J\x1b[?1049l";
    term_signals_set_bytes(off, restore, std::string(TERM_SETUP) + on);
}

// Takes the terminal's answers into account; the answer to the device
// attributes, the last one, refines the settings.
void TermFrontEnd::take_replies() {
    const TermCaps before = caps_;
    bool last = false;
    for (const TermReply& rep : io_.replies)
        if (!answered_ && term_caps_apply(caps_, rep)) last = true;
    io_.replies.clear();  // answers are never keys
    if (last) refine(before);
}

// The answers are in: switch on what the terminal has and, where that changes
// how the screen is written (colours, a graphics protocol), write it again
// over itself (no clearing), all in one synchronized update where the
// terminal has them.
void TermFrontEnd::refine(const TermCaps& before) {
    answered_ = true;
    dec_.answers_until = 0;
    const std::string on = modes_on(false);  // mouse reporting is on since the start
    set_restore_bytes(modes_on());
    dec_.key_events = caps_.kitty_keyboard;
    r_.sync = caps_.sync;
    const bool text = want_.s.text && want_.s.cells;
    const bool text_look = before.text_colors() != caps_.text_colors();
    const bool picture_look = before.picture_colors() != caps_.picture_colors() ||
                              before.use_sixel() != caps_.use_sixel() ||
                              before.use_kitty_graphics() != caps_.use_kitty_graphics();
    if (want_.have && !message_shown_ && (text ? text_look : picture_look)) {
        term_render_rewrite(r_);
        render(mono_ms(), on);
    } else if (!on.empty()) {
        write_out(on);
    }
}

void TermFrontEnd::read_terminal(uint64_t now) {
    uint8_t buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            term_input_feed(dec_, buf, std::size_t(n), now, io_);
            if (std::size_t(n) < sizeof buf) break;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
}

void TermFrontEnd::post_all() {
    for (const HostInput& in : io_.inputs) opt_.post(in);
    io_.inputs.clear();
    io_.replies.clear();  // answers after the queries: never keys
}

void TermFrontEnd::query_size() {
    struct winsize ws = {};
    if (::ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        r_.term_cols = ws.ws_col;
        r_.term_rows = ws.ws_row;
        pixel_w_ = ws.ws_xpixel;
        pixel_h_ = ws.ws_ypixel;
    } else {
        r_.term_cols = 80;
        r_.term_rows = 25;
        pixel_w_ = pixel_h_ = 0;
    }
    size_dirty_ = false;
}

void TermFrontEnd::present(const PcScreen& s) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!open_) return;
    Wanted& w = want_;
    w.s = s;
    if (s.text && s.cells && s.cols > 0 && s.rows > 0) {
        w.cells.assign(s.cells, s.cells + std::size_t(s.cols) * std::size_t(s.rows) * 2);
        w.s.cells = w.cells.data();
    } else {
        w.s.cells = nullptr;
        w.s.text = s.text && s.cells;
    }
    if (!s.text && s.pixels && s.width > 0 && s.height > 0) {
        w.pixels.assign(s.pixels, s.pixels + std::size_t(s.width) * std::size_t(s.height));
        w.s.pixels = w.pixels.data();
    } else {
        w.s.pixels = nullptr;
    }
    if (s.palette) std::memcpy(w.palette, s.palette, sizeof w.palette);
    w.s.palette = s.palette ? w.palette : nullptr;
    w.have = true;
    frame_due_ = true;
    render_when_due(mono_ms());
}

// Shows a presented screen not shown yet when the frame rate allows, else
// sets the timer for the moment it does.
void TermFrontEnd::render_when_due(uint64_t now) {
    if (!frame_due_) return;
    if (now - last_frame_ >= FRAME_MS) render(now);
    else arm_timer(FRAME_MS - (now - last_frame_));
}

// Shows the screen last presented. `prefix` (mode changes) goes out with the
// frame, both inside one synchronized update where the terminal has them.
void TermFrontEnd::render(uint64_t now, const std::string& prefix) {
    std::string out;
    const bool sync = r_.sync;
    if (!prefix.empty()) r_.sync = false;
    render_into(now, out);
    r_.sync = sync;
    if (!prefix.empty() && !out.empty() && sync) out = "\x1b[?2026h" + prefix + out + "\x1b[?2026l";
    else if (!prefix.empty()) out = prefix + out;
    write_out(out);
}

void TermFrontEnd::render_into(uint64_t now, std::string& out) {
    if (!want_.have || dead_) return;
    if (size_dirty_) {
        query_size();
        term_render_invalidate(r_);
        message_shown_ = false;
        image_shown_ = false;
    }
    const PcScreen& s = want_.s;
    const bool text = s.text && s.cells;
    const int need_cols = text ? s.cols : GFX_COLS, need_rows = text ? s.rows : GFX_ROWS;
    if (r_.term_cols < need_cols || r_.term_rows < need_rows) {
        frame_due_ = false;
        last_frame_ = now;
        if (message_shown_) return;
        if (image_shown_ && caps_.use_kitty_graphics()) out += term_gfx_kitty_delete();
        image_shown_ = false;
        term_render_message(r_, term_too_small_message(need_cols, need_rows, r_.term_cols, r_.term_rows), out);
        message_shown_ = true;
        return;
    }
    message_shown_ = false;
    if (text) {
        if (image_shown_) {
            if (caps_.use_kitty_graphics()) out += term_gfx_kitty_delete();
            image_shown_ = false;
            term_render_invalidate(r_);
        }
        term_text_cells(s, caps_.text_colors(), cells_);
        term_render_frame(r_, cells_.data(), s.cols, s.rows, term_text_cursor(s), out);
    } else if (caps_.use_kitty_graphics() || caps_.use_sixel()) {
        if (now - last_image_ < IMAGE_MS && image_shown_) {
            arm_timer(IMAGE_MS - (now - last_image_));
            return;  // still due
        }
        render_picture(s, now, out);
    } else {
        term_gfx_halfblocks(s, caps_.picture_colors(), GFX_COLS, GFX_ROWS, cells_);
        term_render_frame(r_, cells_.data(), GFX_COLS, GFX_ROWS, TermCursor{}, out);
    }
    frame_due_ = false;
    last_frame_ = now;
}

void TermFrontEnd::render_picture(const PcScreen& s, uint64_t now, std::string& out) {
    const std::vector<uint8_t> pal(&want_.palette[0][0], &want_.palette[0][0] + sizeof want_.palette);
    if (image_shown_ && image_pixels_ == want_.pixels && image_palette_ == pal) return;
    if (r_.sync) out += "\x1b[?2026h";
    if (!image_shown_) out += "\x1b[0m\x1b[2J";  // the text goes
    if (r_.cursor_on) out += "\x1b[?25l";
    r_.cursor_on = false;
    out += "\x1b[H";
    if (caps_.use_kitty_graphics()) {
        term_gfx_kitty(s, GFX_COLS, GFX_ROWS, out);
    } else {
        // The picture over the text screen's cells (one row less when the
        // terminal has no more, so that the image does not scroll it).
        const int rows = r_.term_rows > GFX_ROWS ? GFX_ROWS : GFX_ROWS - 1;
        const int cw = pixel_w_ / r_.term_cols, ch = pixel_h_ / r_.term_rows;  // 0: the terminal did not say
        term_gfx_sixel(s, GFX_COLS * (cw > 0 ? cw : 8), rows * (ch > 0 ? ch : 16), out);
    }
    if (r_.sync) out += "\x1b[?2026l";
    term_render_invalidate(r_);  // the cells are a picture now
    image_shown_ = true;
    image_pixels_ = want_.pixels;
    image_palette_ = pal;
    last_image_ = now;
}

void TermFrontEnd::read_input(int) {
    std::lock_guard<std::mutex> lock(mu_);
    if (!open_) return;
    if (opt_.signals && !reclaimed_) {
        // Handlers installed after open (by main, say) would end frakt
        // without giving the terminal back: take the quit signals back once.
        term_signals_reclaim();
        reclaimed_ = true;
    }
    char notes[64];
    ssize_t n;
    bool repaint = false;
    while ((n = ::read(pipe_[0], notes, sizeof notes)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            if (notes[i] == TERM_NOTIFY_QUIT) {
                opt_.post(pc_input_quit());
            } else if (notes[i] == TERM_NOTIFY_RESIZE || notes[i] == TERM_NOTIFY_RESUMED) {
                size_dirty_ = true;
                repaint = true;
            }
        }
    }
    uint64_t expirations;
    if (::read(timer_, &expirations, sizeof expirations) > 0) timer_at_ = 0;
    if (!dead_) {
        struct pollfd pf = {fd_, POLLIN, 0};
        if (::poll(&pf, 1, 0) > 0) {
            if (pf.revents & (POLLHUP | POLLERR | POLLNVAL)) {
                // The terminal is gone: nothing to show on, nothing to read.
                dead_ = true;
                ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd_, nullptr);
                opt_.post(pc_input_quit());
            } else {
                read_terminal(mono_ms());
            }
        }
    }
    take_replies();
    term_input_expire(dec_, mono_ms(), io_);
    post_all();
    const uint64_t now = mono_ms();
    if (repaint && want_.have) render(now);
    else render_when_due(now);
    // An Esc alone or a sequence cut off is resolved when its time is up.
    if (const uint64_t deadline = term_input_deadline(dec_)) wake_at(deadline);
}

void TermFrontEnd::close() {
    std::lock_guard<std::mutex> lock(mu_);
    if (!open_) return;
    open_ = false;
    term_tty_restore(dead_ ? 0 : CLOSE_DRAIN_MS);
    if (opt_.signals) term_signals_remove();
    term_tty_detach();
    close_fds();
}

}  // namespace

std::unique_ptr<FrontEnd> term_frontend_create(const TermOptions& options) {
    return std::make_unique<TermFrontEnd>(options);
}

std::unique_ptr<FrontEnd> frontend_terminal_create(const FrontEndProgram&) { return term_frontend_create(TermOptions{}); }

}  // namespace frakt
