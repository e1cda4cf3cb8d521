// The window front end: shows the PC in an SDL window the way a VGA monitor
// of the time did (vga_frame.h) and turns the window's keyboard and mouse
// into PC input (sdl_keys.h). The picture keeps the 4:3 shape of such a
// monitor in any window size, with black borders; F11 switches full screen on
// and off. Closing the window asks the program to end at its next poll.
//
// The window is drawn in software into SDL's window surface, and only where
// the picture changed: a blinking cursor repaints one cell, a program that
// waits repaints nothing.
//
// Everything runs on the thread that calls the FrontEnd functions (the
// program's thread: the PC presents and reads input from its polls).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontend/window/sdl_keys.h"
#include "frontend/vga_frame.h"
#include "pc/host.h"

namespace frakt {

struct SdlWindowOptions {
    int width = 0, height = 0;  // the window's first size; 0: chosen from the desktop
    // Milliseconds for the blink phases and for pacing the drawing; null:
    // the host's clock.
    std::function<uint64_t()> clock_ms;
    // Where host input goes; null: pc_post_inputs.
    std::function<void(const HostInput*, std::size_t)> sink;
    // The program's name (the window's class and app id: the name of its
    // desktop entry; empty: SDL's own), the title (empty: the name) and the
    // icon (a PNG file, absolute or below the data folders; empty: the
    // desktop's default).
    std::string name{}, title{}, icon{};
};

class SdlWindow final : public FrontEnd {
public:
    explicit SdlWindow(SdlWindowOptions options = {});
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool open(std::string& error) override;
    void present(const PcScreen& screen) override;
    // The display's connection and a timer together (an epoll set), when
    // SDL talks to an X server; -1 otherwise.
    int input_fd() override { return fd_; }
    void read_input(int timeout_ms) override;
    void close() override;

    // ---------------------------------------------------------- inspection
    // The window's pixels (0xAARRGGBB, row by row), drawn first if a drawing
    // waits for its turn.
    bool read_pixels(std::vector<uint32_t>& argb, int& width, int& height);
    // Where the picture stands in the window.
    VgaRect picture() const { return picture_; }
    bool fullscreen() const;
    // Times the window was drawn to (presents, blinking, exposure).
    uint64_t draws() const { return draws_; }
    // Window pixels copied by the drawing so far.
    uint64_t pixels_drawn() const { return pixels_drawn_; }
    SDL_Window* sdl_window() const { return window_; }

private:
    void handle(const SDL_Event& e);
    void mouse_to(int wx, int wy);
    void flush_input();
    void post_quit();
    void toggle_fullscreen();
    void check_blink();
    uint64_t draw_wait_ms() const;
    void draw_if_due();
    void draw();
    void schedule_wake();
    void close_wait_fds();
    uint64_t now_ms() const;
    uint64_t now_us() const;

    SdlWindowOptions options_;
    SDL_Window* window_ = nullptr;
    bool sdl_started_ = false;
    // What the PC sleeps on: the display's connection and the timer that
    // wakes it for a blink, a drawing held back, or a look into SDL's queue
    // after a drawing (which may have read events off the connection).
    int fd_ = -1, display_fd_ = -1, timer_ = -1;
    uint64_t timer_at_ms_ = 0;  // when the timer goes off (now_ms); 0: not set
    bool must_look_ = false;    // SDL's queue may hold events the connection no longer shows
    // Without a descriptor the PC calls read_input(-1) to wait; this long at
    // most, so that a signal's quit is seen soon.
    static constexpr int NO_FD_WAIT_MS = 10;

    // What is shown: the PC's screen, its frame, and what of it the window
    // still has to get.
    VgaScreen screen_;
    std::vector<uint32_t> frame_;
    int frame_w_ = 0, frame_h_ = 0;
    VgaBlink blink_;
    VgaBlinkUse blink_use_;
    VgaRect dirty_;            // frame pixels changed since the window got them
    bool full_ = true;         // the whole window needs drawing (new size, uncovered)
    VgaRect picture_;
    std::vector<uint32_t> scaled_;  // for a window surface of another pixel format
    uint64_t draws_ = 0, pixels_drawn_ = 0;
    static constexpr uint64_t MAX_DRAW_GAP_US = 1000000;
    uint64_t next_draw_us_ = 0;  // the earliest time of the next drawing

    SdlKeys keys_;
    std::vector<HostInput> pending_;
    uint8_t buttons_ = 0;
    int16_t mouse_x_ = -1, mouse_y_ = -1;
    uint8_t mouse_buttons_ = 0;
    bool move_tail_ = false;  // the last input waiting is a mere move of the mouse
    bool quit_posted_ = false;
    static constexpr uint64_t LOOK_INTERVAL_MS = 50;
    uint64_t last_look_ms_ = 0;
    int host_cursor_ = -1;  // SDL_ShowCursor state set last
};

}  // namespace frakt
