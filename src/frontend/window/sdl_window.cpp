// The window front end; see sdl_window.h.
#include "frontend/window/sdl_window.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/window/sdl_icon.h"
#include "pc/bios/keynames.h"

namespace frakt {

namespace {

// A 4:3 size that fits the desktop with room for the window's frame: 960 × 720
// where possible, larger on large screens.
void choose_size(int& w, int& h) {
    w = 960;
    h = 720;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    static const int heights[] = {1080, 960, 720, 600, 480};
    for (int height : heights) {
        const int width = height * 4 / 3;
        if (width <= usable.w * 9 / 10 && height <= usable.h * 9 / 10) {
            w = width;
            h = height;
            return;
        }
    }
    w = 640;
    h = 480;
}

std::string sdl_error(const char* what) {
    const char* why = SDL_GetError();
    return std::string(what) + (why && *why ? std::string(": ") + why : std::string());
}

uint8_t button_bit(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 0x01;
    case SDL_BUTTON_RIGHT: return 0x02;
    case SDL_BUTTON_MIDDLE: return 0x04;
    default: return 0;
    }
}

// The frame's own pixel layout (0x00RRGGBB in 32 bits; the top byte unused).
bool frame_layout(const SDL_PixelFormat* f) {
    return f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u && f->Bmask == 0x000000FFu;
}

}  // namespace

SdlWindow::SdlWindow(SdlWindowOptions options) : options_(std::move(options)) {}

SdlWindow::~SdlWindow() { close(); }

uint64_t SdlWindow::now_ms() const { return options_.clock_ms ? options_.clock_ms() : now_us() / 1000; }

uint64_t SdlWindow::now_us() const {
    if (options_.clock_ms) return options_.clock_ms() * 1000;
    using namespace std::chrono;
    return uint64_t(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

bool SdlWindow::open(std::string& error) {
    if (window_) return true;
    // frakt's own handlers end the program cleanly on SIGINT, SIGTERM and the
    // other quit signals.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (!options_.name.empty()) SDL_SetHint(SDL_HINT_APP_NAME, options_.name.c_str());
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The window surface as shared memory with the display, not as a texture:
    // a blinking cursor then sends the display one cell, not a whole frame
    // through OpenGL (which, without a graphics card, costs more than all of
    // the PC). SDL_FRAMEBUFFER_ACCELERATION in the environment still decides.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The display the desktop names, unless SDL_VIDEODRIVER asks for another
    // (SDL would otherwise fall back to drawing into memory, which nobody
    // sees).
    const char* forced = std::getenv("SDL_VIDEODRIVER");
    const bool chosen = forced && *forced;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool has_x11 = x11 && *x11, has_wayland = wayland && *wayland;
    if (!chosen) {
        if (!has_x11 && !has_wayland) {
            error = "no display for a window (DISPLAY and WAYLAND_DISPLAY are not set)";
            return false;
        }
        if (has_x11 != has_wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, has_x11 ? "x11" : "wayland");
    }
    // The window's class (X11) and app id (Wayland) are the program's name,
    // which names its desktop entry (frakt.desktop), whose icon desktops show
    // for the window (on Wayland the only one), whatever the program file is
    // called. SDL reads them from the environment while the display opens;
    // they are taken back then, so that programs started from the PC's shell
    // do not inherit them.
    std::vector<const char*> class_set;
    for (const char* name : {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"})
        if (!options_.name.empty() && !std::getenv(name) && ::setenv(name, options_.name.c_str(), 0) == 0)
            class_set.push_back(name);
    const int started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    for (const char* name : class_set) ::unsetenv(name);
    if (started != 0) {
        const std::string name = chosen ? std::string(forced) : std::string(has_x11 ? x11 : wayland);
        error = sdl_error(("cannot open the display " + name).c_str());
        return false;
    }
    sdl_started_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!chosen && driver &&
        (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy") || !std::strcmp(driver, "evdev"))) {
        error = "cannot open the display " + std::string(has_x11 ? x11 : wayland);
        close();
        return false;
    }
    int w = options_.width, h = options_.height;
    if (w <= 0 || h <= 0) choose_size(w, h);
    const std::string& title = options_.title.empty() ? options_.name : options_.title;
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
    if (!window_) {
        error = sdl_error("cannot create the window");
        close();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    if (!options_.icon.empty()) sdl_icon_set(window_, options_.icon);  // without its file the desktop's default icon
    if (!SDL_GetWindowSurface(window_)) {
        error = sdl_error("cannot draw into the window");
        close();
        return false;
    }
    SDL_StartTextInput();
    // On X11 the PC sleeps on the display's connection itself, with a timer
    // beside it for the moments of the window's own.
    close_wait_fds();
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(window_, &wm) && wm.subsystem == SDL_SYSWM_X11 && wm.info.x11.display)
        display_fd_ = ConnectionNumber(wm.info.x11.display);
#endif
    if (display_fd_ >= 0) {
        timer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        fd_ = ::epoll_create1(EPOLL_CLOEXEC);
        bool ok = timer_ >= 0 && fd_ >= 0;
        for (int f : {display_fd_, timer_}) {
            struct epoll_event ev = {};
            ev.events = EPOLLIN;
            ev.data.fd = f;
            ok = ok && ::epoll_ctl(fd_, EPOLL_CTL_ADD, f, &ev) == 0;
        }
        if (!ok) close_wait_fds();  // the PC then waits through read_input
    }
    full_ = true;
    draw();  // black until the PC shows something
    schedule_wake();  // the events of the new window may already wait in SDL
    return true;
}

void SdlWindow::close() {
    if (sdl_started_) SDL_StopTextInput();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    close_wait_fds();
    if (sdl_started_) {
        if (host_cursor_ == SDL_DISABLE) SDL_ShowCursor(SDL_ENABLE);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        sdl_started_ = false;
    }
    host_cursor_ = -1;
}

void SdlWindow::close_wait_fds() {
    for (int* f : {&fd_, &timer_})
        if (*f >= 0) {
            ::close(*f);
            *f = -1;
        }
    display_fd_ = -1;
    timer_at_ms_ = 0;
    must_look_ = false;
}

// Sets the timer to the earliest moment the window has something to do: at
// once for a look into SDL's queue, at the time a held-back drawing may go,
// at the next change of a blink phase the screen shows; else not at all. The
// PC sleeps without a time limit otherwise.
void SdlWindow::schedule_wake() {
    if (timer_ < 0) return;
    const uint64_t now = now_ms();
    uint64_t at = UINT64_MAX;
    if (must_look_) at = now;
    if (const uint64_t left = draw_wait_ms(); left != UINT64_MAX) at = std::min(at, now + left);
    at = std::min(at, vga_blink_next_change(now, blink_use_));
    if (at == UINT64_MAX) at = 0;
    if (at == timer_at_ms_ && (at == 0 || at > now)) return;  // set so already
    timer_at_ms_ = at;
    struct itimerspec t = {};
    if (at != 0) {
        const uint64_t ms = at > now ? at - now : 0;
        t.it_value.tv_sec = time_t(ms / 1000);
        t.it_value.tv_nsec = ms == 0 ? 1 : long(ms % 1000) * 1000000L;
    }
    ::timerfd_settime(timer_, 0, &t, nullptr);
}

// ------------------------------------------------------------ drawing

void SdlWindow::present(const PcScreen& screen) {
    if (!window_) return;
    VgaRect changed = vga_screen_changes(screen_, screen);
    vga_screen_keep(screen_, screen);
    const VgaBlink before = blink_;
    blink_use_ = vga_blink_use(screen_);
    blink_ = vga_blink_at(now_ms());
    changed = vga_rect_union(changed, vga_blink_rect(screen_, before.cursor_on != blink_.cursor_on,
                                                     before.chars_on != blink_.chars_on));
    int fw, fh;
    vga_frame_size(screen_, fw, fh);
    if (fw != frame_w_ || fh != frame_h_) full_ = true;
    frame_w_ = fw;
    frame_h_ = fh;
    vga_render(screen_, blink_, frame_, changed);
    dirty_ = vga_rect_union(dirty_, changed);
    // While the PC draws its own mouse cursor, the host's pointer would only
    // cover it.
    const int want = screen.mouse_visible ? SDL_DISABLE : SDL_ENABLE;
    if (want != host_cursor_) {
        SDL_ShowCursor(want);
        host_cursor_ = want;
    }
    draw_if_due();
    schedule_wake();
}

void SdlWindow::check_blink() {
    const VgaBlink b = vga_blink_at(now_ms());
    const bool cursor = blink_use_.cursor && b.cursor_on != blink_.cursor_on;
    const bool chars = blink_use_.chars && b.chars_on != blink_.chars_on;
    blink_ = b;
    if (cursor || chars) {
        const VgaRect part = vga_blink_rect(screen_, cursor, chars);
        vga_render(screen_, blink_, frame_, part);
        dirty_ = vga_rect_union(dirty_, part);
    }
    draw_if_due();
}

// Milliseconds until a drawing that waits may go (0: now); UINT64_MAX when
// nothing waits to be drawn.
uint64_t SdlWindow::draw_wait_ms() const {
    if (dirty_.empty() && !full_) return UINT64_MAX;
    const uint64_t t = now_us();
    return next_draw_us_ > t ? (next_draw_us_ - t + 999) / 1000 : 0;
}

void SdlWindow::draw_if_due() {
    if (draw_wait_ms() == 0) draw();
}

void SdlWindow::draw() {
    if (!window_) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || surface->w <= 0 || surface->h <= 0) return;
    const uint64_t start = now_us();
    const VgaRect pic = vga_fit_4x3(surface->w, surface->h);
    if (pic != picture_) full_ = true;
    picture_ = pic;
    const bool shown = screen_.valid && frame_.size() == std::size_t(frame_w_) * std::size_t(frame_h_);

    // Straight into the surface when it has the frame's layout, else through
    // a buffer of that layout and SDL's conversion.
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    const bool direct = frame_layout(surface->format);
    uint32_t* target;
    int pitch;
    if (direct) {
        target = static_cast<uint32_t*>(surface->pixels);
        pitch = surface->pitch / 4;
    } else {
        scaled_.resize(std::size_t(surface->w) * std::size_t(surface->h));
        target = scaled_.data();
        pitch = surface->w;
    }
    VgaRect written;
    if (full_) {
        for (int y = 0; y < surface->h; ++y)
            std::fill_n(target + std::size_t(y) * std::size_t(pitch), surface->w, 0xFF000000u);
        if (shown) vga_scale(frame_.data(), frame_w_, frame_h_, {0, 0, frame_w_, frame_h_}, target, pitch, picture_);
        written = {0, 0, surface->w, surface->h};
    } else if (shown) {
        written = vga_scale(frame_.data(), frame_w_, frame_h_, dirty_, target, pitch, picture_);
    }
    if (!direct && !written.empty()) {
        const uint8_t* from = reinterpret_cast<const uint8_t*>(
            scaled_.data() + std::size_t(written.y) * std::size_t(pitch) + std::size_t(written.x));
        uint8_t* to = static_cast<uint8_t*>(surface->pixels) + std::size_t(written.y) * std::size_t(surface->pitch) +
                      std::size_t(written.x) * surface->format->BytesPerPixel;
        SDL_ConvertPixels(written.w, written.h, SDL_PIXELFORMAT_RGB888, from, pitch * 4, surface->format->format, to,
                          surface->pitch);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);

    if (full_) {
        SDL_UpdateWindowSurface(window_);
    } else if (!written.empty()) {
        const SDL_Rect r{written.x, written.y, written.w, written.h};
        SDL_UpdateWindowSurfaceRects(window_, &r, 1);
    }
    full_ = false;
    dirty_ = {};
    if (written.empty()) return;
    ++draws_;
    pixels_drawn_ += uint64_t(written.w) * uint64_t(written.h);
    last_look_ms_ = 0;
    must_look_ = true;
    // Drawing takes at most a tenth of the time, so that a slow display (a
    // remote X server, say) does not slow the program down while its
    // picture changes all the time; a fast one gets every change.
    const uint64_t end = now_us();
    next_draw_us_ = end + std::min<uint64_t>((end - start) * 9, MAX_DRAW_GAP_US);
}

bool SdlWindow::read_pixels(std::vector<uint32_t>& argb, int& width, int& height) {
    if (!window_) return false;
    if (full_ || !dirty_.empty()) draw();
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return false;
    width = surface->w;
    height = surface->h;
    argb.assign(std::size_t(width) * std::size_t(height), 0);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    const bool ok = SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                                      SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4) == 0;
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return ok;
}

bool SdlWindow::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlWindow::toggle_fullscreen() {
    if (!window_) return;
    SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    full_ = true;
}

// ------------------------------------------------------------ input

void SdlWindow::post_quit() {
    if (quit_posted_) return;
    quit_posted_ = true;
    pending_.push_back(pc_input_quit());
    move_tail_ = false;
}

void SdlWindow::mouse_to(int wx, int wy) {
    if (!screen_.valid) return;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    int fx, fy;
    vga_window_to_frame(vga_fit_4x3(ww, wh), frame_w_, frame_h_, wx, wy, fx, fy);
    int16_t dx, dy;
    if (screen_.info.text)
        pc_mouse_cell_to_driver(fx / vga_cell_width, fy / vga_cell_height, dx, dy);
    else
        pc_mouse_pixel_to_driver(fx, fy, dx, dy);
    const bool buttons_changed = buttons_ != mouse_buttons_;
    if (!buttons_changed && dx == mouse_x_ && dy == mouse_y_) return;
    mouse_x_ = dx;
    mouse_y_ = dy;
    mouse_buttons_ = buttons_;
    // Moves between two reads of the input count only where they end; a
    // button change keeps the place where it happened.
    if (!buttons_changed && move_tail_ && !pending_.empty()) {
        pending_.back().x = dx;
        pending_.back().y = dy;
        return;
    }
    pending_.push_back(pc_input_mouse(dx, dy, buttons_));
    move_tail_ = !buttons_changed;
}

void SdlWindow::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        post_quit();
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            post_quit();
            break;
        case SDL_WINDOWEVENT_EXPOSED: case SDL_WINDOWEVENT_SIZE_CHANGED: case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SHOWN: case SDL_WINDOWEVENT_RESTORED: case SDL_WINDOWEVENT_MAXIMIZED:
            full_ = true;
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT: {
        const std::size_t before = pending_.size();
        if (sdl_keys_event(keys_, e, pending_) == SdlHostKey::Fullscreen) toggle_fullscreen();
        if (pending_.size() != before) move_tail_ = false;
        break;
    }
    case SDL_MOUSEMOTION:
        mouse_to(e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const uint8_t bit = button_bit(e.button.button);
        if (!bit) break;
        if (e.type == SDL_MOUSEBUTTONDOWN)
            buttons_ |= bit;
        else
            buttons_ &= uint8_t(~bit);
        mouse_to(e.button.x, e.button.y);
        break;
    }
    default:
        break;
    }
}

void SdlWindow::flush_input() {
    if (pending_.empty()) return;
    if (options_.sink)
        options_.sink(pending_.data(), pending_.size());
    else
        pc_post_inputs(pending_.data(), pending_.size());
    pending_.clear();
    move_tail_ = false;
}

void SdlWindow::read_input(int timeout_ms) {
    if (!window_) return;
    uint64_t expirations;
    if (timer_ >= 0 && ::read(timer_, &expirations, sizeof expirations) > 0) timer_at_ms_ = 0;
    // A blink phase or a held-back drawing first, so that the look below
    // also takes what the drawing may have read off the connection.
    check_blink();
    // The PC asks for input up to a thousand times a second while it
    // computes, and each look into SDL's queue costs a dozen system calls.
    // With the display's connection at hand, SDL is asked only when the
    // connection has something to read, after each drawing, and otherwise
    // now and then.
    const uint64_t real = SDL_GetTicks64();
    if (display_fd_ >= 0 && timeout_ms == 0 && !must_look_ && real - last_look_ms_ < LOOK_INTERVAL_MS) {
        struct pollfd p = {display_fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) {
            schedule_wake();
            return;
        }
    }
    last_look_ms_ = real;
    must_look_ = false;
    SDL_Event e;
    int wait = timeout_ms > 0 ? timeout_ms : timeout_ms < 0 && fd_ < 0 ? NO_FD_WAIT_MS : 0;
    if (wait > 0) {
        // Wait for the window's events, but no longer than the next change of
        // a blink phase the screen shows, or than a drawing that waits for its
        // turn.
        const uint64_t now = now_ms();
        const uint64_t next = vga_blink_next_change(now, blink_use_);
        if (next != UINT64_MAX) wait = next <= now ? 0 : int(std::min<uint64_t>(next - now, uint64_t(wait)));
        wait = int(std::min<uint64_t>(uint64_t(wait), draw_wait_ms()));
    }
    // Waiting looks at the queue first, so a wait that finds events returns
    // at once.
    if (wait > 0 ? SDL_WaitEventTimeout(&e, wait) : SDL_PollEvent(&e)) {
        handle(e);
        while (SDL_PollEvent(&e)) handle(e);
    }
    sdl_keys_end_batch(keys_);
    flush_input();
    check_blink();
    schedule_wake();
}

}  // namespace frakt
