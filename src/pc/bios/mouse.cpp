// Mouse driver (interrupt 33h) with the standard function numbers. Positions
// are in the driver's virtual screen: 640 × 200 in the text modes (8 × 8 per
// cell at 80 columns), the mode's size in graphics modes, with x doubled in
// the 320-pixel-wide modes as real drivers do. The front end feeds the host
// mouse through the core's input queue; the cursor, while shown, is drawn by
// the front end (PcScreen.mouse_*), never into video memory.
#include <cstring>

#include "pc/internal.h"

namespace frakt {

namespace {

constexpr int BUTTONS = 2;
constexpr uint16_t STATE_MAGIC = 0x4D53;  // "MS"

// Everything 16h saves and 17h restores.
struct DriverState {
    uint16_t magic;
    int16_t x, y;
    int16_t min_x, max_x, min_y, max_y;
    int16_t shown;  // show counter: the cursor is visible at 0, hidden below
    uint8_t buttons;
    uint8_t mode;   // the video mode the limits were set for
    uint16_t press_count[BUTTONS], release_count[BUTTONS];
    int16_t press_x[BUTTONS], press_y[BUTTONS], release_x[BUTTONS], release_y[BUTTONS];
    int16_t motion_x, motion_y;        // mickeys since the last 0Bh
    int16_t motion_rest_x, motion_rest_y;
    uint16_t ratio_x, ratio_y;         // mickeys per 8 pixels
    uint16_t threshold;                // double-speed threshold, mickeys per second
    uint16_t sens_x, sens_y, sens_threshold;
    uint16_t cursor_type, screen_mask, cursor_mask;
    uint16_t page;
};

DriverState g;
bool g_present = false;
bool g_changed = false;  // since the last 03h

struct Virtual {
    int width, height, cell_w, cell_h, x_scale;
};

Virtual virtual_screen(uint8_t mode) {
    switch (mode & 0x7F) {
    case 0x00: case 0x01: return {640, 200, 16, 8, 1};
    case 0x02: case 0x03: case 0x07: return {640, 200, 8, 8, 1};
    case 0x04: case 0x05: case 0x0D: case 0x13: return {640, 200, 16, 8, 2};
    case 0x06: case 0x0E: return {640, 200, 8, 8, 1};
    case 0x0F: case 0x10: return {640, 350, 8, 14, 1};
    case 0x11: case 0x12: return {640, 480, 8, 16, 1};
    default: return {640, 200, 8, 8, 1};
    }
}

int16_t clamp(int v, int lo, int hi) { return int16_t(v < lo ? lo : v > hi ? hi : v); }

void clamp_position() {
    g.x = clamp(g.x, g.min_x, g.max_x);
    g.y = clamp(g.y, g.min_y, g.max_y);
}

void full_limits() {
    Virtual v = virtual_screen(g.mode);
    g.min_x = 0;
    g.max_x = int16_t(v.width - 1);
    g.min_y = 0;
    g.max_y = int16_t(v.height - 1);
}

// A mode set resets the limits to the new mode's screen, as a driver that
// watches interrupt 10h does.
void follow_mode() {
    uint8_t mode = pc_video_mode();
    if (mode == g.mode) return;
    g.mode = mode;
    full_limits();
    clamp_position();
}

void reset_driver() {
    uint8_t buttons = g.buttons;  // the buttons held stay held
    g = DriverState{};
    g.magic = STATE_MAGIC;
    g.mode = pc_video_mode();
    full_limits();
    g.x = int16_t((g.max_x + 1) / 2);
    g.y = int16_t((g.max_y + 1) / 2);
    g.shown = -1;
    g.buttons = buttons;
    g.ratio_x = 8;
    g.ratio_y = 16;
    g.threshold = 64;
    g.sens_x = g.sens_y = g.sens_threshold = 50;
    g.cursor_type = 0;
    g.screen_mask = 0x77FF;
    g.cursor_mask = 0x7700;
    g_changed = true;
}

void add_motion(int pixels, uint16_t ratio, int16_t& counter, int16_t& rest) {
    int scaled = pixels * int(ratio) + rest;
    int mickeys = scaled / 8;
    rest = int16_t(scaled - mickeys * 8);
    counter = int16_t(uint16_t(counter) + uint16_t(mickeys));  // wraps like the driver's word
}

void button_info(Regs& r, bool press) {
    unsigned b = r.bx;
    r.ax = g.buttons;
    if (b >= BUTTONS) {
        r.bx = 0;
        r.cx = uint16_t(g.x);
        r.dx = uint16_t(g.y);
        return;
    }
    uint16_t* count = press ? g.press_count : g.release_count;
    r.bx = count[b];
    count[b] = 0;
    r.cx = uint16_t(press ? g.press_x[b] : g.release_x[b]);
    r.dx = uint16_t(press ? g.press_y[b] : g.release_y[b]);
}

}  // namespace

void pc_mouse_int(Regs& r) {
    if (!g_present) {
        // Reset finds no driver: AX stays 0, and nothing else answers.
        return;
    }
    follow_mode();
    switch (r.ax) {
    case 0x00:  // reset and status
    case 0x21:  // software reset
        reset_driver();
        r.ax = 0xFFFF;
        r.bx = BUTTONS;
        break;
    case 0x01:  // show the cursor (the counter never passes 0)
        if (g.shown < 0) ++g.shown;
        break;
    case 0x02:  // hide the cursor
        if (g.shown > -32767) --g.shown;
        break;
    case 0x03: {  // position and buttons
        pc_input_sync(PcPoll::MouseRead);
        r.bx = g.buttons;
        r.cx = uint16_t(g.x);
        r.dx = uint16_t(g.y);
        bool changed = g_changed;
        g_changed = false;
        pc_poll(PcPoll::MouseRead, !changed);
        break;
    }
    case 0x04:  // set the position
        g.x = int16_t(r.cx);
        g.y = int16_t(r.dx);
        clamp_position();
        break;
    case 0x05:  // press and release counters: they keep every edge, so
    case 0x06:  // reading them counts as looking at the mouse
        pc_input_sync(PcPoll::MouseRead);
        button_info(r, r.ax == 0x05);
        pc_poll(PcPoll::MouseRead, false);
        break;
    case 0x07:  // horizontal limits
    case 0x08: {  // vertical limits
        int lo = int16_t(r.cx), hi = int16_t(r.dx);
        if (lo > hi) std::swap(lo, hi);
        if (r.ax == 0x07) { g.min_x = int16_t(lo); g.max_x = int16_t(hi); }
        else { g.min_y = int16_t(lo); g.max_y = int16_t(hi); }
        clamp_position();
        break;
    }
    case 0x0A:  // text cursor: BX 0 software (masks), 1 hardware (scan lines)
        g.cursor_type = r.bx;
        g.screen_mask = r.cx;
        g.cursor_mask = r.dx;
        break;
    case 0x0B:  // motion counters since the last call
        pc_input_sync(PcPoll::MouseRead);
        r.cx = uint16_t(g.motion_x);
        r.dx = uint16_t(g.motion_y);
        g.motion_x = g.motion_y = 0;
        pc_poll(PcPoll::MouseRead, false);
        break;
    case 0x0F:  // mickeys per 8 pixels
        if (r.cx) g.ratio_x = r.cx;
        if (r.dx) g.ratio_y = r.dx;
        break;
    case 0x13:  // double-speed threshold
        g.threshold = r.dx ? r.dx : 64;
        break;
    case 0x15:  // size of the state buffer
        r.bx = sizeof(DriverState);
        break;
    case 0x16:  // save the state to ES:DX
        if (r.es) std::memcpy(static_cast<uint8_t*>(r.es) + r.dx, &g, sizeof g);
        break;
    case 0x17: {  // restore the state from ES:DX; a buffer that holds no state is ignored
        if (!r.es) break;
        DriverState s;
        std::memcpy(&s, static_cast<const uint8_t*>(r.es) + r.dx, sizeof s);
        if (s.magic != STATE_MAGIC) break;
        uint8_t buttons = g.buttons;
        g = s;
        g.buttons = buttons;  // the buttons are the hand's, not the state's
        if (g.shown > 0) g.shown = 0;
        if (g.min_x > g.max_x) std::swap(g.min_x, g.max_x);
        if (g.min_y > g.max_y) std::swap(g.min_y, g.max_y);
        if (!g.ratio_x) g.ratio_x = 8;
        if (!g.ratio_y) g.ratio_y = 16;
        clamp_position();
        g_changed = true;
        break;
    }
    case 0x1A:  // sensitivity
        g.sens_x = r.bx;
        g.sens_y = r.cx;
        g.sens_threshold = r.dx;
        break;
    case 0x1B:
        r.bx = g.sens_x;
        r.cx = g.sens_y;
        r.dx = g.sens_threshold;
        break;
    case 0x1D:  // display page
        g.page = r.bx;
        break;
    case 0x1E:
        r.bx = g.page;
        break;
    case 0x24:  // version 7.05, PS/2 mouse (its interrupt is reported as 0)
        r.bx = 0x0705;
        r.cx = 0x0400;
        break;
    default:
        break;
    }
}

bool pc_mouse_init(const PcConfig& config, std::string&) {
    g_present = config.mouse;
    g = DriverState{};
    reset_driver();
    g.buttons = 0;
    g_changed = false;
    return true;
}

bool pc_mouse_host_update(int16_t x, int16_t y, uint8_t buttons) {
    if (!g_present) return false;
    follow_mode();
    int16_t nx = clamp(x, g.min_x, g.max_x), ny = clamp(y, g.min_y, g.max_y);
    buttons &= (1u << BUTTONS) - 1;
    bool changed = false;
    if (nx != g.x || ny != g.y) {
        Virtual v = virtual_screen(g.mode);
        add_motion((nx - g.x) / v.x_scale, g.ratio_x, g.motion_x, g.motion_rest_x);
        add_motion(ny - g.y, g.ratio_y, g.motion_y, g.motion_rest_y);
        g.x = nx;
        g.y = ny;
        changed = true;
    }
    for (int b = 0; b < BUTTONS; ++b) {
        bool was = g.buttons & (1u << b), now = buttons & (1u << b);
        if (now && !was) {
            ++g.press_count[b];
            g.press_x[b] = g.x;
            g.press_y[b] = g.y;
        } else if (!now && was) {
            ++g.release_count[b];
            g.release_x[b] = g.x;
            g.release_y[b] = g.y;
        }
    }
    if (buttons != g.buttons) {
        g.buttons = buttons;
        changed = true;
    }
    if (changed) g_changed = true;
    return changed;
}

bool pc_mouse_present() { return g_present; }

void pc_mouse_screen(PcScreen& s) {
    s.mouse_visible = g_present && g.shown == 0;
    s.mouse_x = g.x;
    s.mouse_y = g.y;
    Virtual v = virtual_screen(pc_video_mode());
    s.mouse_col = g.x / v.cell_w;
    s.mouse_row = g.y / v.cell_h;
}

void pc_mouse_cell_to_driver(int col, int row, int16_t& x, int16_t& y) {
    Virtual v = virtual_screen(pc_video_mode());
    x = clamp(col * v.cell_w, 0, v.width - 1);
    y = clamp(row * v.cell_h, 0, v.height - 1);
}

void pc_mouse_pixel_to_driver(int px, int py, int16_t& x, int16_t& y) {
    Virtual v = virtual_screen(pc_video_mode());
    bool text = pc_video_is_text();
    x = clamp(text ? px : px * v.x_scale, 0, v.width - 1);
    y = clamp(py, 0, v.height - 1);
}

}  // namespace frakt
