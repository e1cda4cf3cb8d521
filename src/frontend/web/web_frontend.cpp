// The page's front end: the PC's screen on the page's canvas, the page's keys
// and mouse as host input, and waiting that gives the browser its thread.
// The JavaScript half is web_library.js (calls from here) and the page
// (index.html, calls into the exported functions below).
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "frontend/vga_frame.h"
#include "frontend/web/web_keys.h"
#include "pc/bios/keynames.h"

extern "C" {
// web_library.js
void frakt_web_wait(int timeout_ms);
void frakt_web_show(const uint8_t* rgba, int width, int height, int x, int y, int w, int h);
void frakt_web_blink_after(int ms);
void frakt_web_notice(int what);
}

namespace frakt {

namespace {

struct WebState {
    VgaScreen kept;
    std::vector<uint32_t> frame;  // 0xAARRGGBB
    std::vector<uint8_t> rgba;    // the frame in the canvas's byte order
    bool frozen = false;          // tests: both blink phases stay on
    VgaBlink shown_blink;
    WebKeys keys;
    int16_t mouse_x = -1, mouse_y = -1;
    uint8_t mouse_buttons = 0;
};
WebState g;

uint64_t now_ms() { return uint64_t(emscripten_get_now()); }

VgaBlink blink_now() { return g.frozen ? VgaBlink{true, true} : vga_blink_at(now_ms()); }

// Draws the part into the frame and hands the changed pixels to the canvas.
void draw(VgaRect part) {
    const int old_size = int(g.frame.size());
    g.shown_blink = blink_now();
    vga_render(g.kept, g.shown_blink, g.frame, part);
    int w, h;
    vga_frame_size(g.kept, w, h);
    if (int(g.frame.size()) != old_size || g.rgba.size() != g.frame.size() * 4) {
        g.rgba.assign(g.frame.size() * 4, 0);
        part = {0, 0, w, h};
    }
    const int x0 = std::max(0, part.x), y0 = std::max(0, part.y);
    const int x1 = std::min(w, part.x + part.w), y1 = std::min(h, part.y + part.h);
    if (x1 <= x0 || y1 <= y0) return;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = g.frame[std::size_t(y) * std::size_t(w) + std::size_t(x)];
            uint8_t* o = &g.rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            o[0] = uint8_t(p >> 16);
            o[1] = uint8_t(p >> 8);
            o[2] = uint8_t(p);
            o[3] = 255;
        }
    frakt_web_show(g.rgba.data(), w, h, x0, y0, x1 - x0, y1 - y0);
}

// Asks the page to call frakt_web_blink when the next used phase changes.
void schedule_blink() {
    if (g.frozen) return frakt_web_blink_after(-1);
    const uint64_t now = now_ms();
    const uint64_t next = vga_blink_next_change(now, vga_blink_use(g.kept));
    frakt_web_blink_after(next == UINT64_MAX ? -1 : int(next - now));
}

void post(const std::vector<HostInput>& in) {
    if (!in.empty()) pc_post_inputs(in.data(), in.size());
}

class WebFrontEnd : public FrontEnd {
public:
    bool open(std::string&) override { return true; }
    void present(const PcScreen& screen) override {
        VgaRect changed = vga_screen_changes(g.kept, screen);
        vga_screen_keep(g.kept, screen);
        draw(changed);
        schedule_blink();
    }
    void read_input(int timeout_ms) override {
        // Input arrives through the page's handlers while the program sleeps
        // here, and ends the sleep (-1: nothing else does). Even a busy
        // program gives the browser its thread now and then (the PC asks at
        // least once a millisecond), so that the page shows what it draws.
        if (timeout_ms != 0) {
            frakt_web_wait(timeout_ms);
            last_yield_ = now_ms();
        } else if (now_ms() - last_yield_ >= YIELD_MS) {
            frakt_web_wait(0);
            last_yield_ = now_ms();
        }
    }
    void close() override { frakt_web_blink_after(-1); }
    void notice(Notice what) override { frakt_web_notice(int(what)); }

private:
    static constexpr uint64_t YIELD_MS = 16;  // about a frame
    uint64_t last_yield_ = 0;
};

}  // namespace

std::unique_ptr<FrontEnd> frontend_web_create() { return std::make_unique<WebFrontEnd>(); }

// ------------------------------------------------ called by the page
extern "C" {

// A keydown (down 1) or keyup; returns 1 when the page keeps the key from the
// browser.
EMSCRIPTEN_KEEPALIVE int frakt_web_key(int down, const char* code, const char* key, int altgr, int meta, int locks) {
    WebKeyEvent e;
    e.down = down != 0;
    e.code = code ? code : "";
    e.key = key ? key : "";
    e.altgr = altgr != 0;
    e.meta = meta != 0;
    e.locks = uint8_t(locks);
    std::vector<HostInput> in;
    const bool keep = web_keys_event(g.keys, e, in);
    post(in);
    return keep ? 1 : 0;
}

// Text from the phone's own keyboard (UTF-8), typed as PC keys.
EMSCRIPTEN_KEEPALIVE void frakt_web_text(const char* utf8) {
    std::vector<HostInput> in;
    web_keys_text(utf8 ? utf8 : "", in);
    post(in);
}

// The page lost the keyboard.
EMSCRIPTEN_KEEPALIVE void frakt_web_blur() {
    std::vector<HostInput> in;
    web_keys_release_all(g.keys, in);
    if (g.mouse_buttons) {
        g.mouse_buttons = 0;
        in.push_back(pc_input_mouse(g.mouse_x < 0 ? 0 : g.mouse_x, g.mouse_y < 0 ? 0 : g.mouse_y, 0));
    }
    post(in);
}

// The pointer at frame pixel (fx, fy) with the buttons held (PC bits: 1
// left, 2 right, 4 middle).
EMSCRIPTEN_KEEPALIVE void frakt_web_mouse(int fx, int fy, int buttons) {
    int16_t x, y;
    if (g.kept.valid && g.kept.info.text) pc_mouse_cell_to_driver(fx / vga_cell_width, fy / vga_cell_height, x, y);
    else pc_mouse_pixel_to_driver(fx, fy, x, y);
    if (x == g.mouse_x && y == g.mouse_y && uint8_t(buttons) == g.mouse_buttons) return;
    g.mouse_x = x;
    g.mouse_y = y;
    g.mouse_buttons = uint8_t(buttons);
    std::vector<HostInput> in{pc_input_mouse(x, y, uint8_t(buttons))};
    post(in);
}

// The blink timer: draws what the new phase changes.
EMSCRIPTEN_KEEPALIVE void frakt_web_blink() {
    if (!g.kept.valid) return;
    const VgaBlink b = blink_now();
    const VgaRect part = vga_blink_rect(g.kept, b.cursor_on != g.shown_blink.cursor_on,
                                        b.chars_on != g.shown_blink.chars_on);
    if (!part.empty()) draw(part);
    schedule_blink();
}

// Tests: 1 shows both blink phases on and keeps them; 0 lets them run again.
EMSCRIPTEN_KEEPALIVE void frakt_web_freeze_blink(int on) {
    g.frozen = on != 0;
    if (g.kept.valid) draw(vga_whole_frame);
    schedule_blink();
}

EMSCRIPTEN_KEEPALIVE const char* frakt_web_version() { return FRAKT_VERSION; }

}  // extern "C"

}  // namespace frakt
#endif
