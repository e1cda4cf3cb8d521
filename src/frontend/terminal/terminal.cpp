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
#include "frontend/terminal/term_modes.h"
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
    // How the screen on the terminal was written: when an answer changes
    // it, the screen is written again.
    struct Look {
        TermColorMode text = TermColorMode::Ansi16, picture = TermColorMode::Ansi16;
        bool sixel = false, kitty = false;
        int cell_w = 0, cell_h = 0;
        bool operator==(const Look&) const = default;
    };

    uint64_t now() const { return opt_.clock ? opt_.clock() : mono_ms(); }
    void write_out(const std::string& s);
    void read_terminal(uint64_t now);
    void post_all();
    void post(const HostInput& in, bool hidden);
    bool read_winsize();
    void take_size();
    void expect_answers(uint64_t now);
    bool too_small() const;
    void cell_size(int& w, int& h) const;
    bool sixel_usable() const;
    Look look() const;
    void render(uint64_t now, const std::string& prefix = {});
    void render_when_due(uint64_t now);
    void render_into(uint64_t now, std::string& out);
    void render_picture(const PcScreen& s, uint64_t now, std::string& out);
    void arm_timer(uint64_t ms);
    void wake_at(uint64_t at);
    void take_replies();
    void refine();
    void set_restore_bytes(const TermModes& m);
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
    uint64_t refine_at_ = 0;     // answers due: refine with what came by then; 0: none due
    TermModes on_;               // the modes switched on
    Look shown_;                 // how the screen shown was written
    bool shape_sent_ = false;    // a cursor shape was set since the start
    bool reclaimed_ = false;
    bool size_dirty_ = true;
    bool message_shown_ = false;
    uint64_t last_frame_ = 0, last_image_ = 0;
    int pixel_w_ = 0, pixel_h_ = 0;  // the terminal's size in pixels, when it says
    TermGate gate_;              // what the PC was given, for the time it sees nothing
    // The picture a graphics protocol shows, to send it only when it changed.
    bool image_shown_ = false;
    std::vector<uint8_t> image_pixels_;
    std::vector<uint8_t> image_palette_;
    Look image_look_;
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

void TermFrontEnd::arm_timer(uint64_t ms) { wake_at(now() + ms); }

// The timer makes the input descriptor readable at `at` (monotonic ms), so the
// PC, which sleeps on it with no time limit, calls read_input then. An earlier
// time already set stays.
void TermFrontEnd::wake_at(uint64_t at) {
    const uint64_t t = now();
    if (timer_at_ != 0 && timer_at_ > t && timer_at_ <= at) return;
    timer_at_ = at;
    const uint64_t ms = at > t ? at - t : 0;
    struct itimerspec its = {};
    its.it_value.tv_sec = time_t(ms / 1000);
    its.it_value.tv_nsec = long(ms % 1000) * 1000000L;
    if (ms == 0) its.it_value.tv_nsec = 1;
    ::timerfd_settime(timer_, 0, &its, nullptr);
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
    on_ = TermModes{};
    shape_sent_ = false;
    set_restore_bytes(on_);
    if (opt_.signals) term_signals_install();

    // Ask, and go on at once with what is safe everywhere: the answers refine
    // it as they come (take_replies); until they are in, a sequence that can
    // be the start of one is held back, so that an answer split anywhere is
    // not taken for keys.
    timer_at_ = 0;
    const bool no_pixels = !read_winsize();
    write_out(TERM_SETUP + term_caps_query(caps_, no_pixels) + (caps_.mouse ? term_modes_mouse_on() : ""));
    dec_.answers_due = 0;
    expect_answers(now());
    dec_.key_events = caps_.kitty_keyboard;
    r_.sync = caps_.sync;
    size_dirty_ = true;
    frame_due_ = false;
    message_shown_ = false;
    image_shown_ = false;
    reclaimed_ = false;
    shown_ = Look{};
    gate_ = TermGate{};
    last_frame_ = last_image_ = 0;
    open_ = true;
    return true;
}

// A batch of queries (ending with the device-attributes request) was sent.
void TermFrontEnd::expect_answers(uint64_t t) {
    ++dec_.answers_due;
    dec_.answers_until = t + uint64_t(opt_.query_ms > 0 ? opt_.query_ms : 0);
    refine_at_ = dec_.answers_until;
    wake_at(refine_at_);
}

// What the signal handlers and the close write, with the modes `m` on or
// about to be.
void TermFrontEnd::set_restore_bytes(const TermModes& m) {
    const TermRestore r = term_modes_restore(caps_, m, shape_sent_);
    term_signals_set_bytes(r.off, r.restore, r.resume);
}

// Takes the terminal's answers into account as they come; each answer to the
// device attributes ends a batch: everything asked before it is answered.
void TermFrontEnd::take_replies() {
    bool batch = false;
    for (const TermReply& rep : io_.replies)
        if (term_caps_apply(caps_, rep)) batch = true;
    io_.replies.clear();  // answers are never keys
    if (batch) {
        if (dec_.answers_due == 0) refine_at_ = 0;
        refine();
    }
}

// Brings the terminal up to what the answers say: switches on what it has
// and, where the screen shown was written otherwise (colours, a graphics
// protocol, the cell size of a picture), writes it again over itself (no
// clearing), all in one synchronized update where the terminal has them.
// Whatever order and pieces the answers came in, the screen is compared with
// how it was written, not with what an earlier answer said.
void TermFrontEnd::refine() {
    const TermModes to = term_modes_wanted(caps_);
    const std::string on = term_modes_on(caps_, on_, to);
    set_restore_bytes(to);  // before the modes go on: a signal now gives them back
    on_ = to;
    dec_.key_events = caps_.kitty_keyboard;
    r_.sync = caps_.sync;
    const bool text = want_.s.text && want_.s.cells;
    const Look now_look = look();
    const bool changed = text ? shown_.text != now_look.text
                              : shown_.picture != now_look.picture || shown_.sixel != now_look.sixel ||
                                    shown_.kitty != now_look.kitty ||
                                    (now_look.sixel && (shown_.cell_w != now_look.cell_w ||
                                                        shown_.cell_h != now_look.cell_h));
    if (want_.have && !message_shown_ && changed) {
        term_render_rewrite(r_);
        render(now(), on);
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
    // While the screen cannot be shown, nothing acts on it (the gate).
    const bool hidden = want_.have && too_small();
    for (const HostInput& in : io_.inputs) post(in, hidden);
    // Back on screen: the modifiers held now, where the PC missed them.
    if (!hidden && dec_.shift != gate_.shift) post(pc_input_shift(dec_.shift), false);
    io_.inputs.clear();
    io_.replies.clear();  // answers after the queries: never keys
}

void TermFrontEnd::post(const HostInput& in, bool hidden) {
    HostInput pass;
    if (term_gate_pass(gate_, in, hidden, pass)) opt_.post(pass);
}

// The terminal's size; false when it says nothing of its pixels.
bool TermFrontEnd::read_winsize() {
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
    return pixel_w_ > 0 && pixel_h_ > 0;
}

// A new size: everything is drawn again.
void TermFrontEnd::take_size() {
    read_winsize();
    term_render_invalidate(r_);
    message_shown_ = false;
    image_shown_ = false;
    size_dirty_ = false;
}

bool TermFrontEnd::too_small() const {
    const PcScreen& s = want_.s;
    const bool text = s.text && s.cells;
    return r_.term_cols < (text ? s.cols : GFX_COLS) || r_.term_rows < (text ? s.rows : GFX_ROWS);
}

// The size of a cell in pixels: from the window size, else as the terminal
// answered (the cell, or the text area over the cells), else 0.
void TermFrontEnd::cell_size(int& w, int& h) const {
    w = h = 0;
    if (pixel_w_ > 0 && pixel_h_ > 0) {
        w = pixel_w_ / r_.term_cols;
        h = pixel_h_ / r_.term_rows;
    } else if (caps_.cell_w > 0 && caps_.cell_h > 0) {
        w = caps_.cell_w;
        h = caps_.cell_h;
    } else if (caps_.area_w > 0 && caps_.area_h > 0) {
        w = caps_.area_w / r_.term_cols;
        h = caps_.area_h / r_.term_rows;
    }
}

// Sixel pictures, where the terminal has them and its cells are of a size
// that can be believed (not known: a VGA's 8 × 16 is assumed).
bool TermFrontEnd::sixel_usable() const {
    if (!caps_.use_sixel()) return false;
    int w, h;
    cell_size(w, h);
    return (w == 0 && h == 0) || term_gfx_cell_ok(w, h);
}

TermFrontEnd::Look TermFrontEnd::look() const {
    Look l;
    l.text = caps_.text_colors();
    l.picture = caps_.picture_colors();
    l.kitty = caps_.use_kitty_graphics();
    l.sixel = !l.kitty && sixel_usable();
    if (l.sixel) cell_size(l.cell_w, l.cell_h);
    return l;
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
    render_when_due(now());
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
    if (r_.cursor_shape != 0 && !shape_sent_) {
        // From now on the restore puts a cursor style back even before the
        // terminal has said which it had.
        shape_sent_ = true;
        set_restore_bytes(on_);
    }
    write_out(out);
}

void TermFrontEnd::render_into(uint64_t now, std::string& out) {
    if (!want_.have || dead_) return;
    if (size_dirty_) take_size();
    const PcScreen& s = want_.s;
    const bool text = s.text && s.cells;
    const int need_cols = text ? s.cols : GFX_COLS, need_rows = text ? s.rows : GFX_ROWS;
    if (too_small()) {
        frame_due_ = false;
        last_frame_ = now;
        if (message_shown_) return;
        if (image_shown_ && caps_.use_kitty_graphics()) out += term_gfx_kitty_delete();
        image_shown_ = false;
        term_render_message(r_, term_too_small_message(opt_.name, need_cols, need_rows, r_.term_cols, r_.term_rows), out);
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
        shown_.text = caps_.text_colors();
    } else if (caps_.use_kitty_graphics() || sixel_usable()) {
        if (now - last_image_ < IMAGE_MS && image_shown_) {
            arm_timer(IMAGE_MS - (now - last_image_));
            return;  // still due
        }
        render_picture(s, now, out);
    } else {
        if (image_shown_) {  // a picture of a protocol no longer used (a cell size not believed)
            image_shown_ = false;
            term_render_invalidate(r_);
        }
        term_gfx_halfblocks(s, caps_.picture_colors(), GFX_COLS, GFX_ROWS, cells_);
        term_render_frame(r_, cells_.data(), GFX_COLS, GFX_ROWS, TermCursor{}, out);
        shown_.picture = caps_.picture_colors();
        shown_.sixel = shown_.kitty = false;
    }
    frame_due_ = false;
    last_frame_ = now;
}

void TermFrontEnd::render_picture(const PcScreen& s, uint64_t now, std::string& out) {
    const std::vector<uint8_t> pal(&want_.palette[0][0], &want_.palette[0][0] + sizeof want_.palette);
    const Look l = look();
    if (image_shown_ && image_pixels_ == want_.pixels && image_palette_ == pal && image_look_ == l) return;
    if (r_.sync) out += "\x1b[?2026h";
    if (!image_shown_) out += "\x1b[0m\x1b[2J";  // the text goes
    if (r_.cursor_on) out += "\x1b[?25l";
    r_.cursor_on = false;
    if (l.kitty) {
        out += "\x1b[H";
        term_gfx_kitty(s, GFX_COLS, GFX_ROWS, out);
    } else {
        // The picture over the text screen's cells, exactly.
        TermSixelArea a;
        a.cols = GFX_COLS;
        a.rows = GFX_ROWS;
        if (l.cell_w > 0) {
            a.cell_w = l.cell_w;
            a.cell_h = l.cell_h;
        }
        a.term_rows = r_.term_rows;
        a.sixel_mode = caps_.sixel_mode;
        a.colors = caps_.picture_colors();
        term_gfx_sixel_area(s, a, out);
    }
    if (r_.sync) out += "\x1b[?2026l";
    term_render_invalidate(r_);  // the cells are a picture now
    image_shown_ = true;
    image_pixels_ = want_.pixels;
    image_palette_ = pal;
    image_look_ = l;
    shown_.picture = l.picture;
    shown_.sixel = l.sixel;
    shown_.kitty = l.kitty;
    shown_.cell_w = l.cell_w;
    shown_.cell_h = l.cell_h;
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
    bool repaint = false, resized = false;
    while ((n = ::read(pipe_[0], notes, sizeof notes)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            if (notes[i] == TERM_NOTIFY_QUIT) {
                opt_.post(pc_input_quit());  // never held back
            } else if (notes[i] == TERM_NOTIFY_RESIZE || notes[i] == TERM_NOTIFY_RESUMED) {
                repaint = resized = true;
                if (notes[i] == TERM_NOTIFY_RESUMED) {
                    // The restore showed the cursor in the user's style, the
                    // set-up hid it: both are set again with the next frame.
                    r_.cursor_on = false;
                    r_.cursor_shape = 0;
                }
            }
        }
    }
    uint64_t expirations;
    if (::read(timer_, &expirations, sizeof expirations) > 0) timer_at_ = 0;
    if (resized) {
        // Taken now, so that input read with it is passed on for the size it
        // came with; a terminal whose window size has no pixels is asked.
        take_size();
        if (pixel_w_ == 0 && caps_.use_sixel() && !dead_) {
            write_out(term_caps_pixel_query());
            expect_answers(now());
        }
    }
    if (!dead_) {
        struct pollfd pf = {fd_, POLLIN, 0};
        if (::poll(&pf, 1, 0) > 0) {
            if (pf.revents & (POLLHUP | POLLERR | POLLNVAL)) {
                // The terminal is gone: nothing to show on, nothing to read.
                dead_ = true;
                ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd_, nullptr);
                opt_.post(pc_input_quit());
            } else {
                read_terminal(now());
            }
        }
    }
    take_replies();
    term_input_expire(dec_, now(), io_);
    post_all();
    const uint64_t t = now();
    if (refine_at_ != 0 && t >= refine_at_) {
        // Not all answers came in time: what did come counts.
        refine_at_ = 0;
        refine();
    }
    if (repaint && want_.have) render(t);
    else render_when_due(t);
    // An Esc alone or a sequence cut off is resolved when its time is up.
    if (const uint64_t deadline = term_input_deadline(dec_)) wake_at(deadline);
    if (refine_at_ != 0) wake_at(refine_at_);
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

std::unique_ptr<FrontEnd> frontend_terminal_create(const FrontEndProgram& program) {
    TermOptions options;
    options.name = program.name;
    return term_frontend_create(options);
}

}  // namespace frakt
