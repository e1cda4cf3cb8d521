// The host side of the emulated PC: setting it up, running the program on it,
// and the interface through which a front end shows the PC and feeds it input.
// Included by main.cpp, the front ends, the tools and the test harness; never
// by the program's layers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frakt/base/namespace.h"

namespace frakt {

enum class PcAdapter : uint8_t { Color, Mono };

// How the PC is built. pc_config_from_env fills it from the FRAKT_ variables.
struct PcConfig {
    PcAdapter adapter = PcAdapter::Color;  // FRAKT_ADAPTER=color|mono
    bool mouse = true;                     // FRAKT_MOUSE=on|off
    // The environment the PC reads its other settings from (FRAKT_DRIVE_x,
    // FRAKT_LPTn, COMSPEC, SHELL, ...). Unset: the host's getenv.
    std::function<const char*(const char*)> getenv;
    // The host folder of drive C: when FRAKT_DRIVE_C is unset; empty: the
    // working directory at start.
    std::string start_dir;
    // Tests: the clock moves only when pc_clock_set/pc_clock_advance say.
    bool manual_clock = false;
};

// Reads FRAKT_ADAPTER and FRAKT_MOUSE (and checks every other FRAKT_ setting of
// the PC: drives, printer ports). On a bad value returns false with a message
// naming the variable and its allowed values.
bool pc_config_from_env(PcConfig& config, std::string& error);

// Builds a fresh machine: memory cleared, BIOS data area set, the text mode of
// the adapter set (3 on colour, 7 on monochrome), drives mapped, mouse driver
// present or absent. Returns false with a message when a setting is unusable.
bool pc_init(const PcConfig& config, std::string& error);
// Puts the machine away. Processes the command shell left behind that were
// hung up less than a second ago get the rest of that second; those still
// there then are killed. So it may wait up to a second.
void pc_shutdown();
// The same for an end that cannot take the normal way (a crash, a second quit
// signal): every process still in a session of the command shell is hung up
// and, if still there a second later, killed. Async-signal-safe.
void pc_shell_sessions_end_from_signal();

// Runs the program's entry function on the calling thread and returns its exit
// status: 0 when it returns, the status given to pc_exit otherwise.
int pc_run(const std::function<void()>& program);

// ---------------------------------------------------------------- front ends

// What a front end shows. Valid during FrontEnd::present only.
struct PcScreen {
    uint8_t mode = 3;         // BIOS video mode
    bool mono = false;        // monochrome adapter (attributes as MDA shows them)
    bool text = true;         // a text mode
    int cols = 80, rows = 25; // text modes
    const uint8_t* cells = nullptr;  // text: the active page, cols × rows (char, attr) pairs
    int cursor_col = 0, cursor_row = 0;
    uint8_t cursor_start = 6, cursor_end = 7;
    bool cursor_visible = true;      // shape not hidden and position on the screen
    int width = 0, height = 0;       // graphics modes: pixels
    const uint8_t* pixels = nullptr; // graphics: width × height colour indexes
    int colors = 16;
    const uint8_t (*palette)[3] = nullptr;  // 256 entries, 8-bit R, G, B (grey on mono)
    bool mouse_visible = false;      // the driver's text cursor is shown
    int mouse_col = 0, mouse_row = 0;  // its cell (text modes)
    int mouse_x = 0, mouse_y = 0;      // driver coordinates
    uint64_t generation = 0;           // changes whenever anything above may have changed
};

// One change of host input, in the order the user made it.
struct HostInput {
    enum Kind : uint8_t {
        Key,    // a keystroke: scan code and character as the BIOS stores them
        Shift,  // the shift-flags byte (0040:0017) becomes `shift`
        Mouse,  // the mouse is at (x, y) in driver coordinates with `buttons` held
        Quit,   // end the program at its next poll (window closed, SIGTERM, ...)
    };
    Kind kind = Key;
    uint8_t scan = 0, ch = 0;
    uint8_t shift = 0;
    int16_t x = 0, y = 0;
    uint8_t buttons = 0;
};

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // Opens the terminal or window. False with a message when it cannot.
    virtual bool open(std::string& error) = 0;
    // Shows the screen. Called by the PC at most about 60 times a second while
    // something may have changed; a front end diffs against what it showed.
    virtual void present(const PcScreen& screen) = 0;
    // The descriptor the PC polls for host input, or -1. While the program
    // waits for input the PC sleeps in poll() on it (and on its own wake-up
    // descriptor, which posts and pc_request_quit signal) with no time limit,
    // and calls read_input(0) when it becomes readable. So a front end keeps
    // it readable whenever it wants to be called: input has arrived, it holds
    // input it has read but not posted, or it has something to do at a time
    // of its own (a frame held back, a blink, an Esc that may be a key alone;
    // a timerfd in an epoll set does it).
    virtual int input_fd() { return -1; }
    // Reads whatever host input is pending and hands it to pc_post_input.
    // timeout_ms 0: without blocking (the PC's polls, at most once a
    // millisecond, and after its descriptor woke the PC). A front end without
    // a descriptor is also called when the program waits: with timeout_ms > 0
    // it may block up to that long (the PC watches other things too), and
    // with -1 the program has nothing to do until input arrives, so it may
    // block until it has posted some (or its own next moment comes). It
    // should return within about 10 ms if pc_post_input and pc_request_quit
    // from elsewhere (a signal handler) cannot wake it.
    virtual void read_input(int timeout_ms) = 0;
    // Gives the terminal back or closes the window. Called on every exit path.
    virtual void close() = 0;
    // What the PC tells the person that the program cannot: the command
    // processor was to start, but this host has none (the browser). The
    // program sees the start fail as for a missing program.
    enum class Notice : uint8_t { NoCommandProcessor };
    virtual void notice(Notice) {}
};

void pc_set_frontend(FrontEnd* frontend);
FrontEnd* pc_get_frontend();

// Hands one input change to the PC's queue. Thread-safe.
void pc_post_input(const HostInput& input);
// Hands several changes at once (one read of the host's input), so that the
// program cannot run between them.
void pc_post_inputs(const HostInput* inputs, std::size_t count);
// Asks the program to end at its next poll, as a Quit input does. Safe to call
// from a signal handler.
void pc_request_quit();
// The same for a signal that asks frakt to end (SIGTERM, SIGINT, SIGHUP, any
// quit signal of frakt/base/end_signals.h): the first such signal is remembered, so
// that frakt, once it has given the terminal or window back, can end by that
// signal. Safe to call from a signal handler. pc_quit_signal: that signal, 0
// when none came since pc_init.
void pc_request_quit_for_signal(int sig);
int pc_quit_signal();

// Driver coordinates of the top-left pixel of a text cell, and of a pixel of
// the current graphics mode (the driver's virtual screen is 640 wide in the
// 320-pixel modes), for front ends that turn host pointer positions into
// HostInput::Mouse. Clamped to the virtual screen.
void pc_mouse_cell_to_driver(int col, int row, int16_t& x, int16_t& y);
void pc_mouse_pixel_to_driver(int px, int py, int16_t& x, int16_t& y);

// The 8 × 16 code-page-437 font of the PC (256 glyphs of 16 rows, bit 7 the
// leftmost pixel), loaded from the font file installed with frakt at pc_init
// (or at the first call).
const uint8_t* pc_font_8x16();

// Fills screen with the current display (the PC's video state). For tools and
// tests; the PC itself calls present.
void pc_screen_snapshot(PcScreen& screen);
// Fills the mouse part of a screen record (mouse_visible, mouse_col, ...)
// from the driver's state; pc_video_screen fills the rest.
void pc_mouse_screen(PcScreen& screen);

// Presents the screen to the front end now if it changed since the last
// present (main calls it once more before closing the front end).
void pc_present_now();

}  // namespace frakt
