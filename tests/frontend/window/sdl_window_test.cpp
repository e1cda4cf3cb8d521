// The window front end on SDL's offscreen display: the picture as the window
// shows it (4:3, black borders, the PC's colours), redrawing only on change,
// and the window's events as PC input.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/app.h"
#include "frontend/window/sdl_window.h"
#include "frontend/window/xvfb.h"
#include "harness/harness.h"
#include "pc/bios/keys.h"
#include "frakt/pc/pc.h"
#include "pc/bios/video.h"

using frakt_test::Harness;

namespace {

// These tests feed an SdlWindow hand-built PcScreen values and synthetic SDL events, then check
// the pixels read back, the draw counters and the HostInput it delivers. Fixture supplies the
// window's clock and input sink from its own members, so a test controls time and sees how inputs
// were batched. A pushed event waits in SDL's queue until read_input takes it, so expectations
// come after that call, and the window has to be open first. Text and Mode19 own the memory their
// PcScreen points to, and have to live as long as the window may draw from it.
constexpr uint32_t BLACK = 0xFF000000u;

// A window on the offscreen display with a clock the test moves and the
// input it would give the PC collected per read.
struct Fixture {
    uint64_t now = 0;
    uint64_t step = 0;  // the clock moves this much each time it is read
    // Each delivery is kept as a vector of its own, so a test can tell two inputs in one batch
    // from two batches of one; all_input joins them in order of arrival.
    std::vector<std::vector<HostInput>> reads;
    SdlWindow window;

    // Both callbacks capture this, so a Fixture has to stay where it was built: a copied or moved
    // one would still use the clock and the list of the old object.
    explicit Fixture(int w = 1000, int h = 600)
        : window(SdlWindowOptions{w, h, [this] {
                                      // The clock returns its value before it moves: with now at
                                      // 10 and step at 2, three looks give 10, 12 and 14. With
                                      // step 0 it stands still until the test sets now.
                                      const uint64_t t = now;
                                      now += step;
                                      return t;
                                  },
                                  [this](const HostInput* in, std::size_t n) { reads.emplace_back(in, in + n); }}) {
        // This has to be in the environment before open() is called, or SDL would choose a driver
        // by the host's own settings.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    bool open() {
        std::string error;
        const bool ok = window.open(error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    std::vector<HostInput> all_input() const {
        std::vector<HostInput> all;
        for (const auto& r : reads) all.insert(all.end(), r.begin(), r.end());
        return all;
    }
    // Tests that compare draw counts start here, so that a redraw caused by the window's first
    // events is not counted as one of theirs.
    bool open_and_settle() {
        if (!open()) return false;
        window.read_input(0);  // the events of a new window (shown, exposed)
        return true;
    }
    // The window's pixels, read back once.
    void read_back() {
        // With the size cleared first, a failed read that sets no size makes at() answer 0 for all
        // coordinates instead of showing the previous picture.
        shot_w = shot_h = 0;
        EXPECT_TRUE(window.read_pixels(shot, shot_w, shot_h));
    }
    // The window's pixel at (x, y) as read back last.
    uint32_t at(int x, int y) const {
        // The 0 has no alpha, so it differs from BLACK and a coordinate outside the window cannot
        // pass for a border.
        if (x < 0 || y < 0 || x >= shot_w || y >= shot_h) return 0;
        return shot[std::size_t(y) * std::size_t(shot_w) + std::size_t(x)];
    }
    // The window's pixel now.
    uint32_t pixel(int x, int y) {
        // The whole window is read back per call; a loop over many pixels should call read_back
        // once and then at().
        read_back();
        return at(x, y);
    }
    std::vector<uint32_t> shot;
    int shot_w = 0, shot_h = 0;
    // The window pixel at the middle of frame pixel (fx, fy).
    void frame_to_window(int fx, int fy, int fw, int fh, int& x, int& y) const {
        // A frame pixel's middle lies at (2·fx + 1) / (2·fw) of the picture's width. For fx 80 of
        // 320 in a picture 640 wide at x 0 that is 161 · 640 / 640 = 161, inside the window
        // columns 160 and 161 that show this pixel. Aiming at the middle keeps rounding from
        // landing on a neighbour.
        const VgaRect r = window.picture();
        x = r.x + int((2 * int64_t(fx) + 1) * r.w / (2 * int64_t(fw)));
        y = r.y + int((2 * int64_t(fy) + 1) * r.h / (2 * int64_t(fh)));
    }
};

struct Text {
    // Two bytes per cell, the character and then its attribute. s.cells points into this vector,
    // so put() shows through s at once, while a copied Text would still point at the original's
    // cells.
    std::vector<uint8_t> cells = std::vector<uint8_t>(80 * 25 * 2);
    PcScreen s;
    explicit Text(uint8_t attr = 0x1F) {
        for (std::size_t i = 0; i < cells.size(); i += 2) {
            cells[i] = ' ';
            cells[i + 1] = attr;
        }
        s.mode = 3;
        s.text = true;
        s.cols = 80;
        s.rows = 25;
        s.cells = cells.data();
        // A hidden cursor is the default because a blinking one would add draws and change pixels
        // as the clock moves.
        s.cursor_visible = false;
        s.palette = pc_palette_for_mode(3, false);
    }
    void put(int col, int row, uint8_t ch, uint8_t attr) {
        // Cell (79, 24) is number 24 · 80 + 79 = 1999, so its character is byte 3998 and its
        // attribute byte 3999, the last of the 4000.
        cells[std::size_t(row * 80 + col) * 2] = ch;
        cells[std::size_t(row * 80 + col) * 2 + 1] = attr;
    }
};

struct Mode19 {
    // All pixels start as colour 1, which the mode's palette shows as blue. As with Text, the
    // screen points into this vector.
    std::vector<uint8_t> pixels = std::vector<uint8_t>(320 * 200, 1);
    PcScreen s;
    Mode19() {
        s.mode = 0x13;
        s.text = false;
        s.width = 320;
        s.height = 200;
        s.colors = 256;
        s.pixels = pixels.data();
        s.palette = pc_palette_for_mode(0x13, false);
    }
};

// SDL_PushEvent returns 1 for a queued event, 0 for a filtered one and a negative number on error.
// The assertion leaves this helper alone: the calling test is marked failed but runs on.
void push(const SDL_Event& e) { ASSERT_EQ(SDL_PushEvent(const_cast<SDL_Event*>(&e)), 1) << SDL_GetError(); }

SDL_Event motion(int x, int y) {
    SDL_Event e;
    // SDL_Event is a union, so it is cleared as a whole: the fields not set below, such as the
    // timestamp and window ID, are then 0 and not leftovers from the stack.
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event button(bool pressed, uint8_t which, int x, int y) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = which;
    e.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event key_event(Uint32 type, SDL_Scancode code, SDL_Keycode sym, Uint16 mod = 0) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    // The state has to agree with the type, as it would in a real event; it is derived here so
    // that a caller cannot mix them.
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event key_down(SDL_Scancode code, SDL_Keycode sym, Uint16 mod = 0) {
    return key_event(SDL_KEYDOWN, code, sym, mod);
}

SDL_Event text_input(const char* utf8) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    // The text and its terminator have to fit the fixed array inside the event; the callers pass
    // one character.
    std::strcpy(e.text.text, utf8);
    return e;
}

// The part of a mouse input the tests compare. The buttons are a bit mask: 1 left, 2 right, 4
// middle, so left and middle together are 5.
struct MouseIn {
    int x, y, buttons;
    bool operator==(const MouseIn& o) const { return x == o.x && y == o.y && buttons == o.buttons; }
};
std::ostream& operator<<(std::ostream& os, const MouseIn& m) {
    return os << "(" << m.x << "," << m.y << " b" << m.buttons << ")";
}

std::vector<MouseIn> mouse_inputs(const std::vector<HostInput>& in) {
    std::vector<MouseIn> m;
    for (const HostInput& i : in)
        if (i.kind == HostInput::Mouse) m.push_back({i.x, i.y, i.buttons});
    return m;
}

}  // namespace

FRAKT_SCENARIO(SdlWindow, OpenFailsWithAMessageWhenThereIsNoDisplay) {
    struct Case {
        const char *driver, *display, *wayland;
        const char* message;
    };
    // The cases are no display at all, a display without a server, and an unknown driver. The last
    // column has to appear in the error text, so the user learns which setting failed.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "DISPLAY and WAYLAND_DISPLAY are not set"},
        {nullptr, ":1999", nullptr, ":1999"},  // no X server there: no drawing into memory instead
        {"no-such-driver", ":0", nullptr, "no-such-driver"},
    };
    for (const Case& c : cases) {
        // A null value removes the variable, so nothing carries over from the case before or from
        // the shell that started the tests.
        auto set = [](const char* name, const char* value) {
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        };
        set("SDL_VIDEODRIVER", c.driver);
        set("DISPLAY", c.display);
        set("WAYLAND_DISPLAY", c.wayland);
        SdlWindow window(SdlWindowOptions{640, 480, nullptr, nullptr});
        std::string error;
        EXPECT_FALSE(window.open(error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // Nothing else may fail afterwards: main falls back to the terminal.
        Text t;
        window.present(t.s);
        window.read_input(0);
        // poll ignores a negative descriptor, so a caller can put -1 in its poll set without a
        // special case.
        EXPECT_EQ(window.input_fd(), -1);
        // Closing twice after a failed open checks that close needs neither an open window nor a
        // count of earlier calls.
        window.close();
        window.close();
    }
}

TEST(SdlWindow, TextScreenFillsA4To3PictureBetweenBlackBorders) {
    Fixture f(1000, 600);
    ASSERT_TRUE(f.open());
    Text t;               // white on blue
    // Character 0xDB is the full block, so the middle of its cell shows the foreground colour.
    // Blocks in opposite corners would reveal a picture that is shifted, flipped or cut off.
    t.put(0, 0, 0xDB, 0x0E);  // a yellow block in the top-left cell
    t.put(79, 24, 0xDB, 0x0C);
    f.window.present(t.s);
    // At height 600 a 4:3 picture is 800 wide, and the remaining 200 columns are split into
    // borders of 100. The picture covers columns 100 to 899, so 99 and 900 are the border columns
    // right beside it.
    const VgaRect r = f.window.picture();
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.w, 800);
    EXPECT_EQ(r.h, 600);
    EXPECT_EQ(f.pixel(50, 300), BLACK);
    EXPECT_EQ(f.pixel(99, 300), BLACK);
    EXPECT_EQ(f.pixel(900, 300), BLACK);
    EXPECT_EQ(f.pixel(999, 0), BLACK);
    int x, y;
    f.frame_to_window(4, 8, 720, 400, x, y);
    EXPECT_EQ(f.pixel(x, y), 0xFFFFFF55u);
    // Cells are 9 × 16 in a frame of 720 × 400, so cell (79, 24) has its middle near (715, 392).
    // The later point (360, 200) falls in a blank cell and shows the blue background.
    f.frame_to_window(79 * 9 + 4, 24 * 16 + 8, 720, 400, x, y);
    EXPECT_EQ(f.pixel(x, y), 0xFFFF5555u);
    f.frame_to_window(360, 200, 720, 400, x, y);
    EXPECT_EQ(f.pixel(x, y), 0xFF0000AAu);
}

TEST(SdlWindow, GraphicsPictureIsLetterboxedInATallWindowWithTheModesColours) {
    Fixture f(640, 800);
    ASSERT_TRUE(f.open());
    Mode19 m;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 160; ++x) m.pixels[std::size_t(y) * 320 + std::size_t(x)] = 40;  // red left half
    f.window.present(m.s);
    // Here the width limits the size: 640 wide gives 480 high, and (800 - 480) / 2 leaves 160 rows
    // above and below. Rows 100 and 700 are thus in the borders.
    const VgaRect r = f.window.picture();
    EXPECT_EQ(r.y, 160);
    EXPECT_EQ(r.h, 480);
    EXPECT_EQ(f.pixel(320, 100), BLACK);
    EXPECT_EQ(f.pixel(320, 700), BLACK);
    int x, y;
    f.frame_to_window(80, 100, 320, 200, x, y);
    EXPECT_EQ(f.pixel(x, y), 0xFFFF0000u);
    f.frame_to_window(240, 100, 320, 200, x, y);
    EXPECT_EQ(f.pixel(x, y), 0xFF0000AAu);
    // The edge between the halves stays sharp: no mixed colour anywhere.
    f.read_back();
    // Row 400 crosses the middle of the picture. The ASSERT stops at the first mixed colour
    // instead of reporting hundreds of columns.
    for (int wx = r.x; wx < r.x + r.w; ++wx) {
        const uint32_t c = f.at(wx, 400);
        ASSERT_TRUE(c == 0xFFFF0000u || c == 0xFF0000AAu) << wx << ": " << std::hex << c;
    }
}

TEST(SdlWindow, ResizedWindowKeepsThePictureAt4To3) {
    Fixture f(1000, 600);
    ASSERT_TRUE(f.open());
    Text t;
    f.window.present(t.s);
    SDL_SetWindowSize(f.window.sdl_window(), 800, 900);
    // The resize is noticed while events are read. No present follows, so the window has to redraw
    // the last screen by itself: 800 wide gives 600 high, with (900 - 600) / 2 = 150 rows above.
    f.window.read_input(0);
    const VgaRect r = f.window.picture();
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 150);
    EXPECT_EQ(r.w, 800);
    EXPECT_EQ(r.h, 600);
    EXPECT_EQ(f.pixel(400, 100), BLACK);
    EXPECT_EQ(f.pixel(400, 450), 0xFF0000AAu);
}

TEST(SdlWindow, DrawsOnlyWhenTheScreenChangesOrTheCursorBlinks) {
    Fixture f;
    ASSERT_TRUE(f.open_and_settle());
    Text t;
    f.window.present(t.s);
    const uint64_t after_present = f.window.draws();
    for (int i = 0; i < 5; ++i) {
        f.now += 1000;
        f.window.read_input(0);
    }
    EXPECT_EQ(f.window.draws(), after_present) << "a still screen without a cursor is not drawn again";

    // With the cursor shown, the window draws at each of its toggles.
    t.put(10, 10, ' ', 0x07);
    t.s.cursor_visible = true;
    t.s.cursor_col = 10;
    t.s.cursor_row = 10;
    // The clock goes back to 0 so the blink can be followed from a known start: shown at 0 and
    // still at 200, hidden by 230, unchanged at 300, shown again by 460.
    f.now = 0;
    f.window.present(t.s);
    int x, y;
    f.frame_to_window(94, 175, 720, 400, x, y);  // the cursor's bottom scan line
    EXPECT_EQ(f.pixel(x, y), 0xFFAAAAAAu);
    const uint64_t shown = f.window.draws();
    f.now = 200;
    f.window.read_input(0);
    EXPECT_EQ(f.window.draws(), shown);
    // One cell of 9 × 16 frame pixels becomes 10 × 24 in an 800 × 600 picture. The limit of 11 ×
    // 25 = 275 leaves a column and a row for rounding, far below a full redraw of 480000.
    const uint64_t pixels = f.window.pixels_drawn();
    f.now = 230;
    f.window.read_input(0);
    EXPECT_EQ(f.window.draws(), shown + 1);
    // Only the cursor's cell is drawn again (10 × 24 window pixels here).
    EXPECT_LE(f.window.pixels_drawn() - pixels, 11u * 25u);
    EXPECT_EQ(f.pixel(x, y), BLACK);
    f.now = 300;
    f.window.read_input(0);
    EXPECT_EQ(f.window.draws(), shown + 1);
    f.now = 460;
    f.window.read_input(0);
    EXPECT_EQ(f.window.draws(), shown + 2);
    EXPECT_EQ(f.pixel(x, y), 0xFFAAAAAAu);
}

TEST(SdlWindow, SlowDrawingTakesAtMostATenthOfTheTime) {
    Fixture f;
    ASSERT_TRUE(f.open_and_settle());
    f.step = 2;  // every look at the clock: 2 ms later, so each drawing "takes" 2 ms
    Text blue;
    Text red(0x4F);
    f.window.present(blue.s);
    const uint64_t first = f.window.draws();
    // The red screen is handed over once and held back; the later read_input draws it without
    // another present. It therefore has to stay alive until then.
    f.window.present(red.s);  // right after: waits for its turn
    f.window.read_input(0);
    EXPECT_EQ(f.window.draws(), first);
    f.step = 0;
    // At a tenth of the time, a drawing of 2 ms calls for about 20 ms before the next one, so 30
    // ms is past the wait.
    f.now += 30;
    f.window.read_input(0);
    EXPECT_EQ(f.window.draws(), first + 1);
    std::vector<uint32_t> px;
    int w, h;
    ASSERT_TRUE(f.window.read_pixels(px, w, h));
    EXPECT_EQ(px[std::size_t(300) * std::size_t(w) + 500], 0xFFAA0000u);
}

TEST(SdlWindow, ClosingTheWindowAsksTheProgramToEndOnce) {
    Fixture f;
    ASSERT_TRUE(f.open());
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    // Closing a program's last window makes SDL send both a close event, with the window's ID, and
    // a quit event. The two have to reach the PC as a single Quit.
    e.window.windowID = SDL_GetWindowID(f.window.sdl_window());
    push(e);
    std::memset(&e, 0, sizeof e);
    e.type = SDL_QUIT;
    push(e);
    f.window.read_input(0);
    const auto in = f.all_input();
    ASSERT_EQ(in.size(), 1u);
    EXPECT_EQ(in[0].kind, HostInput::Quit);
}

TEST(SdlWindow, F11SwitchesFullScreenWithoutThePcSeeingIt) {
    Fixture f;
    ASSERT_TRUE(f.open());
    EXPECT_FALSE(f.window.fullscreen());
    push(key_down(SDL_SCANCODE_F11, SDLK_F11));
    // Each press is read before the next is pushed, or both toggles would happen in one read and
    // the full-screen state between them could not be seen.
    f.window.read_input(0);
    EXPECT_TRUE(f.window.fullscreen());
    push(key_down(SDL_SCANCODE_F11, SDLK_F11));
    f.window.read_input(0);
    EXPECT_FALSE(f.window.fullscreen());
    EXPECT_TRUE(f.all_input().empty());
}

TEST(SdlWindow, KeyAndItsTextArriveAsOneKeystrokeInOneRead) {
    Fixture f;
    ASSERT_TRUE(f.open());
    // The key event supplies the scan code, 0x27 for the semicolon key, and the text event
    // supplies the character, 0x94 for ö in code page 437. Delivered separately they would count
    // as two keystrokes.
    push(key_down(SDL_SCANCODE_SEMICOLON, 0xF6));
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "ö");
    push(e);
    f.window.read_input(0);
    ASSERT_EQ(f.reads.size(), 1u);
    ASSERT_EQ(f.reads[0].size(), 1u);
    EXPECT_EQ(f.reads[0][0].kind, HostInput::Key);
    EXPECT_EQ(f.reads[0][0].scan, 0x27);
    EXPECT_EQ(f.reads[0][0].ch, 0x94);
}

TEST(SdlWindow, MouseReachesTheDriverAtTheTextCellUnderThePointer) {
    Fixture f(1000, 600);  // picture 800 × 600 at x 100
    ASSERT_TRUE(f.open());
    Text t;
    t.s.mouse_visible = true;
    f.window.present(t.s);
    int x, y;
    f.frame_to_window(10 * 9 + 4, 5 * 16 + 8, 720, 400, x, y);  // cell (10, 5)
    push(motion(x, y));
    f.window.read_input(0);
    push(button(true, SDL_BUTTON_LEFT, x, y));
    push(button(true, SDL_BUTTON_RIGHT, x, y));
    f.window.read_input(0);
    push(motion(10, y));  // in the left border: column 0
    push(button(false, SDL_BUTTON_LEFT, 10, y));
    push(button(false, SDL_BUTTON_RIGHT, 10, y));
    f.window.read_input(0);
    // The driver counts 8 units per cell, so cell (10, 5) is (80, 40). The buttons go 0, 1, 3 as
    // left and right are pressed and 3, 2, 0 as they are released; the pointer in the border is
    // held at x 0 and keeps its row.
    const std::vector<MouseIn> expect = {{80, 40, 0}, {80, 40, 1}, {80, 40, 3}, {0, 40, 3}, {0, 40, 2}, {0, 40, 0}};
    EXPECT_EQ(mouse_inputs(f.all_input()), expect);
    // The host's pointer gives way to the PC's mouse cursor.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

TEST(SdlWindow, MovesBetweenReadsCountWhereTheyEndButPressesWhereTheyHappen) {
    Fixture f(960, 720);  // 4:3: cells are 12 × 28.8 window pixels
    ASSERT_TRUE(f.open());
    Text t;
    f.window.present(t.s);
    int x1, y1, x2, y2, x3, y3;
    f.frame_to_window(1 * 9, 1 * 16, 720, 400, x1, y1);
    f.frame_to_window(2 * 9, 2 * 16, 720, 400, x2, y2);
    f.frame_to_window(3 * 9, 3 * 16, 720, 400, x3, y3);
    push(motion(x1, y1));
    push(motion(x2, y2));
    push(button(true, SDL_BUTTON_LEFT, x2, y2));
    push(motion(x1, y1));
    push(motion(x3, y3));
    push(button(true, SDL_BUTTON_MIDDLE, x3, y3));
    f.window.read_input(0);
    // The first two moves end in cell (2, 2), which gives one input at (16, 16) before the press
    // there. The next two end in cell (3, 3), one input at (24, 24) with left still held, and the
    // middle button then makes 1 + 4 = 5.
    const std::vector<MouseIn> expect = {{16, 16, 0}, {16, 16, 1}, {24, 24, 1}, {24, 24, 5}};
    EXPECT_EQ(mouse_inputs(f.all_input()), expect);
}

FRAKT_SCENARIO(SdlWindow, MouseInGraphicsModesUsesTheDriversVirtualScreen) {
    Harness h;
    Regs r;
    // AH 0 sets the video mode in AL. The PC itself has to be in mode 13h, because showing a
    // Mode19 screen in the window does not change the mode the mouse driver works with.
    r.ax = 0x0013;
    pc_int(0x10, r);
    Fixture f(960, 720);
    ASSERT_TRUE(f.open());
    Mode19 m;
    f.window.present(m.s);
    int x, y;
    f.frame_to_window(100, 50, 320, 200, x, y);
    push(motion(x, y));
    f.window.read_input(0);
    // The driver counts 640 across the 320 pixels of mode 13h.
    const std::vector<MouseIn> expect = {{200, 50, 0}};
    EXPECT_EQ(mouse_inputs(f.all_input()), expect);
}

// The whole program in the window: Alt+B and Z typed into the window draw the
// picture, a key returns to the menu, and closing the window ends the
// program normally.
FRAKT_SCENARIO(SdlWindow, ProgramRunsInTheWindowUntilTheWindowIsClosed) {
    // Declared before the window and so destroyed after it. The program is run directly below and
    // not through the harness, whose destructor then has no thread to end.
    Harness h;
    pc_test_mode(false);  // the window's events, not the test, answer the waits
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SdlWindow window(SdlWindowOptions{960, 720, nullptr, nullptr});
    std::string error;
    ASSERT_TRUE(window.open(error)) << error;
    pc_set_frontend(&window);
    // These events wait in SDL's queue until the program starts to read. Alt+B has no text event
    // because it types no character, while Z needs both its key and its text.
    push(key_down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT));
    push(key_down(SDL_SCANCODE_B, 'b', KMOD_LALT));
    push(key_event(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT));
    push(key_down(SDL_SCANCODE_Z, 'z'));
    push(text_input("z"));
    const std::filesystem::path work = h.host_path("fraktmp.dat");
    // pc_run stays on this thread, which opened the window, because SDL wants its events read
    // there. The helper thread merely pushes events, which SDL allows from other threads.
    std::thread user([&] {
        // The picture is done when the work file is complete.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        std::error_code ec;
        while (std::chrono::steady_clock::now() < deadline &&
               !(std::filesystem::exists(work, ec) && std::filesystem::file_size(work, ec) == 64001))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // The pauses give the program time to get from the finished file to waiting for a key, and
        // from that key back to its menu, before the next event arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        push(key_down(SDL_SCANCODE_X, 'x'));
        push(text_input("x"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        SDL_Event quit;
        std::memset(&quit, 0, sizeof quit);
        quit.type = SDL_QUIT;
        push(quit);
    });
    const int status = pc_run(app_main);
    // The thread uses locals of this scenario by reference, so it has to end before they go.
    user.join();
    EXPECT_EQ(status, 0);
    std::error_code ec;
    EXPECT_EQ(std::filesystem::file_size(work, ec), 64001u);
    pc_present_now();
    window.close();
    // The PC must not keep a pointer to the window, which is destroyed before the harness shuts
    // the PC down.
    pc_set_frontend(nullptr);
}

// On an X display SDL opens the session's D-Bus, whose library keeps a
// buffer it never frees; the leak checker of the sanitizer build is told so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

TEST(SdlWindow, OnAnXDisplayTheDescriptorWakesOnlyWhenTheWindowHasSomethingToDo) {
    window_test::Xvfb x;
    if (!x.ok()) GTEST_SKIP() << "no Xvfb";
    // Copied into a string, because the pointer from getenv may no longer hold once setenv changes
    // the variable.
    const std::string old_display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", x.name.c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    {
        // The inner block ends the window while its X server still runs; the server stops when x
        // goes at the end of the test. The list comes before the window, whose callback writes to
        // it.
        std::vector<HostInput> got;
        SdlWindow window(SdlWindowOptions{640, 480, nullptr,
                                          [&](const HostInput* in, std::size_t n) { got.insert(got.end(), in, in + n); }});
        std::string error;
        ASSERT_TRUE(window.open(error)) << error;
        const int fd = window.input_fd();
        ASSERT_GE(fd, 0);
        auto wakes_within = [fd](int ms) {
            struct pollfd p = {fd, POLLIN, 0};
            return ::poll(&p, 1, ms) > 0;
        };
        // Reads as the PC does: when the descriptor wakes it, until it stays quiet.
        auto settle = [&] {
            // The bound of 100 rounds ends the loop even if the descriptor stays ready; the next
            // expectation of quiet then fails instead of the test hanging.
            for (int i = 0; i < 100 && wakes_within(100); ++i) window.read_input(0);
        };
        EXPECT_TRUE(wakes_within(0)) << "the new window's events are looked at";
        settle();
        Text t;
        t.put(0, 0, 'A', 0x1F);
        window.present(t.s);
        EXPECT_TRUE(wakes_within(0)) << "a drawing is followed by a look into SDL's queue";
        settle();
        // Half a second is longer than one blink phase of about 230 ms, so a blink timer left
        // running would show up here.
        EXPECT_FALSE(wakes_within(500)) << "nothing blinks, nothing to draw: no wake";

        // A shown cursor blinks: the descriptor wakes for each phase.
        t.s.cursor_visible = true;
        ++t.s.generation;
        window.present(t.s);
        const uint64_t draws = window.draws();
        int wakes = 0;
        // One second holds about four blink phases. At least three draws leaves room for a slow
        // machine, and at most 20 wakes rules out a descriptor that is ready all the time.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
        while (std::chrono::steady_clock::now() < end) {
            if (!wakes_within(50)) continue;
            ++wakes;
            window.read_input(0);
        }
        EXPECT_GE(window.draws() - draws, 3u) << "the cursor blinked";
        EXPECT_LE(wakes, 20) << "at the blink rate, no more";

        t.s.cursor_visible = false;
        ++t.s.generation;
        window.present(t.s);
        settle();
        EXPECT_FALSE(wakes_within(500)) << "the cursor is gone, and with it the wakes";
        window.close();
    }
    // An empty string stands for a variable that was not set. SDL_VIDEODRIVER is left unset, as
    // each Fixture sets it again.
    if (old_display.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", old_display.c_str(), 1);
}
