// The window front end; see sdl_window.h.
#include "frontend/sdl_window.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <chrono>

#include "pc/keynames.h"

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
    // The PC's own handlers end the program cleanly on SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_APP_NAME, "frakt");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = sdl_error("no display for a window");
        return false;
    }
    sdl_started_ = true;
    int w = options_.width, h = options_.height;
    if (w <= 0 || h <= 0) choose_size(w, h);
    window_ = SDL_CreateWindow("frakt", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error = sdl_error("cannot create the window");
        close();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    if (!options_.software) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        error = sdl_error("cannot draw into the window");
        close();
        return false;
    }
    SDL_StartTextInput();
    // On X11 the PC may sleep on the display's connection itself.
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    fd_ = -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (SDL_GetWindowWMInfo(window_, &wm) && wm.subsystem == SDL_SYSWM_X11 && wm.info.x11.display)
        fd_ = ConnectionNumber(wm.info.x11.display);
#endif
    draw();  // black until the PC shows something
    return true;
}

void SdlWindow::close() {
    if (sdl_started_) SDL_StopTextInput();
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    texture_w_ = texture_h_ = 0;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    fd_ = -1;
    if (sdl_started_) {
        if (host_cursor_ == SDL_DISABLE) SDL_ShowCursor(SDL_ENABLE);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_Quit();
        sdl_started_ = false;
    }
    host_cursor_ = -1;
}

void SdlWindow::present(const PcScreen& screen) {
    if (!window_) return;
    sdl_screen_keep(screen_, screen);
    blink_use_ = sdl_blink_use(screen_);
    blink_ = sdl_blink_at(now_ms());
    frame_stale_ = true;
    // While the PC draws its own mouse cursor, the host's pointer would only
    // cover it.
    const int want = screen.mouse_visible ? SDL_DISABLE : SDL_ENABLE;
    if (want != host_cursor_) {
        SDL_ShowCursor(want);
        host_cursor_ = want;
    }
    draw_if_due();
}

void SdlWindow::render_frame() {
    sdl_render(screen_, blink_, frame_);
    frame_stale_ = false;
    texture_stale_ = true;
}

void SdlWindow::draw_if_due() {
    if (!frame_stale_ && !redraw_) return;
    if (now_us() < next_draw_us_) return;
    if (frame_stale_) render_frame();
    draw();
}

bool SdlWindow::upload() {
    int fw, fh;
    sdl_frame_size(screen_, fw, fh);
    if (frame_.size() != std::size_t(fw) * std::size_t(fh)) return false;
    if (!texture_ || fw != texture_w_ || fh != texture_h_) {
        if (texture_) SDL_DestroyTexture(texture_);
        // The frame's alpha byte is not used: an opaque format copies without
        // blending (and, in the software renderer, by the fast stretch).
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, fw, fh);
        texture_w_ = texture_h_ = 0;
        if (!texture_) return false;
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        texture_w_ = fw;
        texture_h_ = fh;
    }
    if (SDL_UpdateTexture(texture_, nullptr, frame_.data(), fw * 4) != 0) return false;
    texture_stale_ = false;
    return true;
}

void SdlWindow::draw() {
    if (!renderer_) return;
    const uint64_t start = now_us();
    redraw_ = false;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    picture_ = sdl_fit_4x3(ow, oh);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (screen_.valid && (!texture_stale_ || upload())) {
        SDL_Rect dst{picture_.x, picture_.y, picture_.w, picture_.h};
        SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    }
    SDL_RenderPresent(renderer_);
    ++draws_;
    last_look_ms_ = 0;
    // Drawing takes at most a tenth of the time, so that a slow display (no
    // graphics card, a remote X server) does not slow the program down while
    // its picture changes all the time; a fast one draws every change.
    const uint64_t end = now_us();
    next_draw_us_ = end + std::min<uint64_t>((end - start) * 9, MAX_DRAW_GAP_US);
}

bool SdlWindow::read_pixels(std::vector<uint32_t>& argb, int& width, int& height) {
    if (!renderer_) return false;
    width = height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    if (width <= 0 || height <= 0) return false;
    // Drawn again, as a renderer's buffer is undefined after it was presented.
    if (frame_stale_) render_frame();
    picture_ = sdl_fit_4x3(width, height);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (screen_.valid && (!texture_stale_ || upload())) {
        SDL_Rect dst{picture_.x, picture_.y, picture_.w, picture_.h};
        SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    }
    argb.assign(std::size_t(width) * std::size_t(height), 0);
    const bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), width * 4) == 0;
    SDL_RenderPresent(renderer_);
    return ok;
}

bool SdlWindow::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlWindow::toggle_fullscreen() {
    if (!window_) return;
    SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    redraw_ = true;
}

void SdlWindow::post_quit() {
    if (quit_posted_) return;
    quit_posted_ = true;
    pending_.push_back(pc_input_quit());
    move_tail_ = false;
}

void SdlWindow::mouse_to(int wx, int wy) {
    if (!screen_.valid || !renderer_) return;
    // Events come in window coordinates, the picture is placed in pixels.
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    const int px = ww > 0 ? int(int64_t(wx) * ow / ww) : wx;
    const int py = wh > 0 ? int(int64_t(wy) * oh / wh) : wy;
    int fw, fh, fx, fy;
    sdl_frame_size(screen_, fw, fh);
    sdl_window_to_frame(sdl_fit_4x3(ow, oh), fw, fh, px, py, fx, fy);
    int16_t dx, dy;
    if (screen_.info.text)
        pc_mouse_cell_to_driver(fx / sdl_cell_width, fy / sdl_cell_height, dx, dy);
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
            redraw_ = true;
            break;
        default:
            break;
        }
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // The texture's contents (or the texture itself) are gone.
        if (e.type == SDL_RENDER_DEVICE_RESET && texture_) {
            SDL_DestroyTexture(texture_);
            texture_ = nullptr;
            texture_w_ = texture_h_ = 0;
        }
        texture_stale_ = true;
        redraw_ = true;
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
    // The PC asks for input a hundred times a second while it waits and up
    // to a thousand times while it computes, and each look into SDL's queue
    // costs a dozen system calls. With the display's connection at hand, SDL
    // is asked only when the connection has something to read, after each
    // drawing (which may read events while it waits for the display), and
    // otherwise now and then.
    const uint64_t real = SDL_GetTicks64();
    if (fd_ >= 0 && timeout_ms <= 0 && real - last_look_ms_ < LOOK_INTERVAL_MS) {
        struct pollfd p = {fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) {
            check_blink();
            return;
        }
    }
    last_look_ms_ = real;
    SDL_Event e;
    int wait = timeout_ms > 0 ? timeout_ms : 0;
    if (wait > 0) {
        // Wait for the window's events, but no longer than the next change of
        // a blink phase the screen shows.
        const uint64_t now = now_ms();
        const uint64_t next = sdl_blink_next_change(now, blink_use_);
        if (next != UINT64_MAX) wait = next <= now ? 0 : int(std::min<uint64_t>(next - now, uint64_t(wait)));
        // Nor longer than a drawing that waits for its turn.
        if (frame_stale_ || redraw_) {
            const uint64_t t = now_us();
            const uint64_t left_ms = next_draw_us_ > t ? (next_draw_us_ - t + 999) / 1000 : 0;
            wait = int(std::min<uint64_t>(uint64_t(wait), left_ms));
        }
    }
    // Waiting looks at the queue first, so a wait that finds events returns
    // at once; each look at the display costs a little, so look once.
    if (wait > 0 ? SDL_WaitEventTimeout(&e, wait) : SDL_PollEvent(&e)) {
        handle(e);
        while (SDL_PollEvent(&e)) handle(e);
    }
    sdl_keys_end_batch(keys_);
    flush_input();
    check_blink();
}

void SdlWindow::check_blink() {
    const SdlBlink b = sdl_blink_at(now_ms());
    const bool changed = (blink_use_.cursor && b.cursor_on != blink_.cursor_on) ||
                         (blink_use_.chars && b.chars_on != blink_.chars_on);
    blink_ = b;
    if (changed) frame_stale_ = true;
    draw_if_due();
}
