// The test harness: drives the program (or a piece of it) on the emulated PC
// the way a person would, and reads what the PC shows.
//
// Every scenario runs in a process of its own, so that each starts from clean
// module state and may end the program:
//
//     FRAKT_SCENARIO(Menu, F10OpensTheBar) {
//         Harness h;                       // a fresh PC, C: is a new temp folder
//         h.start_program();               // app_main on the program thread
//         h.key("F10");                    // post, then wait until it waits again
//         EXPECT_EQ(h.row_text(24).substr(2, 31), "Funktionen zur Dateibearbeitung");
//         h.keys("Alt+D e");
//         EXPECT_TRUE(h.exited());
//         EXPECT_EQ(h.exit_status(), 0);
//     }
//
// Pieces of the program can be run too: h.start([&]{ r = msg_box(...); }) runs
// the function on the program thread and returns when it has finished or waits
// for input; h.done() tells which. While nothing runs on the program thread
// (before start, after done) the test may call program functions directly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pc/host.h"
#include "pc/testing.h"

namespace frakt_test {

// Runs the body in a forked child process; the test fails when the child
// reports a failure, crashes or hangs.
void run_scenario(void (*body)());

#define FRAKT_SCENARIO(suite, name)                                  \
    static void suite##_##name##_scenario_body();                    \
    TEST(suite, name) { ::frakt_test::run_scenario(&suite##_##name##_scenario_body); } \
    static void suite##_##name##_scenario_body()

struct Options {
    PcAdapter adapter = PcAdapter::Color;
    bool mouse = true;
    bool manual_clock = true;          // the clock moves only when the test says
    bool record_calls = false;         // keep the record of PC calls from the start
    // Environment seen by the PC (FRAKT_DRIVE_A, COMSPEC, ...). Nothing of the
    // host's environment leaks in except PATH, HOME and TERM.
    std::map<std::string, std::string> env;
    // Host folder of C:; empty: a fresh temporary folder, removed at the end.
    std::filesystem::path c_dir;
};

class Harness {
public:
    explicit Harness(Options options = {});
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // ---------------------------------------------------------- running
    void start_program();                        // app_main
    void start(std::function<void()> program);   // any piece of the program
    bool done() const;         // the started function returned or the program exited
    bool exited() const;       // ended through pc_exit or by returning from app_main
    int exit_status() const;   // valid when exited()
    // Waits until the program waits for input again or is done (fails the test
    // after a time-out). Every input call below ends with it.
    void settle();

    // ---------------------------------------------------------- keyboard
    // Key names: letters and digits ("a", "Z", "5"), "Enter", "Esc", "Tab",
    // "Shift+Tab", "Backspace", "Space", "F1".."F10", "Up", "Down", "Left",
    // "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del", "Ctrl+Left",
    // "Ctrl+Right", "Ctrl+U" (any Ctrl+letter), "Alt+D" (any Alt+letter or
    // digit: Alt down, the key, Alt up), "Alt" (Alt pressed and released alone),
    // "AltDown", "AltUp".
    Harness& key(const std::string& name);
    Harness& keys(const std::string& names);   // space-separated names
    Harness& type(const std::string& utf8);    // characters, converted to CP437
    Harness& keycode(uint16_t code);           // a KeyCode (character, or 256 + scan)
    // Posts the characters all at once, as a paste from a terminal arrives
    // ("\r" is Enter), then settles.
    Harness& paste(const std::string& utf8);
    // Lets the program run until pred holds or ms pass, for what arrives in
    // its own time (a shell's output); returns pred().
    bool wait_until(const std::function<bool()>& pred, int ms = 10000);
    // Post without settling (several changes arriving together).
    Harness& post_key(const std::string& name);
    Harness& post(const HostInput& input);
    // Several changes arriving in one read of the host's input: the program
    // does not run between them.
    Harness& post(const std::vector<HostInput>& inputs);
    // Releases the inputs when the program makes a PC call for which `when`
    // is true (checked in the program thread before the service answers), e.g.
    // at the first 16h 01h in mode 19. Once.
    void post_at(std::function<bool(uint8_t vector, const Regs& in)> when,
                 std::vector<HostInput> inputs);
    static std::vector<HostInput> inputs_for(const std::string& names);

    // ---------------------------------------------------------- mouse
    // Cells (text coordinates) or driver coordinates (pixels of the driver's
    // virtual screen, 8 per cell in text modes).
    Harness& mouse_move(int col, int row);
    Harness& mouse_press(int col, int row);     // left button
    Harness& mouse_release(int col, int row);
    Harness& click(int col, int row);           // press and release, settling between
    Harness& mouse_buttons(int col, int row, uint8_t buttons);  // any button state
    Harness& mouse_driver(int x, int y, uint8_t buttons);

    // ---------------------------------------------------------- clock
    void advance_ticks(uint32_t ticks);
    void set_ticks(uint32_t ticks);

    // ---------------------------------------------------------- reading
    uint8_t ch(int col, int row) const;     // from the active text page
    uint8_t attr(int col, int row) const;
    std::string row_text(int row) const;    // 80 characters as UTF-8
    std::string text(int col, int row, int length) const;  // UTF-8
    std::string screen_text() const;        // 25 rows joined by '\n'
    bool screen_has(const std::string& utf8) const;
    std::vector<uint8_t> cells() const;     // 4000 bytes of the active page
    int cursor_col() const;
    int cursor_row() const;
    uint8_t cursor_start() const;
    uint8_t cursor_end() const;
    bool cursor_hidden() const;             // by shape or by position
    uint8_t video_mode() const;
    uint8_t pixel(int x, int y) const;      // graphics modes
    std::vector<uint8_t> framebuffer() const;
    PcScreen screen() const;                // valid until the program runs again
    bool mouse_cursor_shown() const;

    // ---------------------------------------------------------- files
    const std::filesystem::path& c_dir() const;
    std::filesystem::path host_path(const std::string& relative) const;  // below C:
    bool file_exists(const std::string& relative) const;
    std::string read_file(const std::string& relative) const;           // bytes
    void write_file(const std::string& relative, const std::string& bytes) const;

    // ---------------------------------------------------------- calls
    void record_calls(bool on);
    std::vector<PcCall> calls() const;

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace frakt_test
