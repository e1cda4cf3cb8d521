// The frames the browser test compares the page with, drawn by the window
// front end's renderer from the same screens: the desktop, an open pull-down,
// the test picture, the drawn picture and the picture loaded again after a
// save, the German letters in the save dialog, Alt alone, a click on the menu bar,
// the shell's confirmation box without a command processor, and the desktop
// and its first pull-down in English (the page's language switch). With FRAKT_WEB_FRAMES set to a folder, each frame is written there as
// a binary PPM (NAME.ppm), blinking phases both on, as the page shows them
// with its blinking frozen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/vga_frame.h"
#include "harness/harness.h"
#include "frakt/support/lang.h"

using frakt_test::Harness;

namespace {

// The key steps of the browser test, in its order.
constexpr const char* SAVED_NAME = "apfel.dat";

void frame_of(const Harness& h, const char* name, int want_w, int want_h) {
    VgaScreen kept;
    vga_screen_keep(kept, h.screen());
    std::vector<uint32_t> frame;
    vga_render(kept, VgaBlink{true, true}, frame);
    int w, h_px;
    vga_frame_size(kept, w, h_px);
    EXPECT_EQ(w, want_w) << name;
    EXPECT_EQ(h_px, want_h) << name;
    ASSERT_EQ(frame.size(), std::size_t(w) * std::size_t(h_px)) << name;
    const char* dir = std::getenv("FRAKT_WEB_FRAMES");
    if (!dir || !*dir) return;
    std::ofstream out(std::string(dir) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << w << " " << h_px << "\n255\n";
    for (uint32_t p : frame) {
        const char rgb[3] = {char(p >> 16), char(p >> 8), char(p)};
        out.write(rgb, 3);
    }
    ASSERT_TRUE(out.good()) << name;
}

}  // namespace

FRAKT_SCENARIO(WebReference, FramesOfTheBrowserTest) {
    std::string saved;
    {
        Harness h;
        h.start_program();
        frame_of(h, "desktop", 720, 400);
        h.key("Alt+D");
        frame_of(h, "pulldown", 720, 400);
        h.keys("Esc Alt+B t");
        frame_of(h, "testpicture", 720, 400);
        h.keys("Alt+B z");
        ASSERT_EQ(h.video_mode(), 19);
        frame_of(h, "drawn", 320, 200);
        h.keys("x Alt+D s");
        h.type("äöüß");  // as a German layout types them
        frame_of(h, "umlauts", 720, 400);
        h.keys("Backspace Backspace Backspace Backspace");
        h.type(SAVED_NAME);
        h.key("Enter");
        frame_of(h, "saved", 720, 400);
        ASSERT_TRUE(h.file_exists(SAVED_NAME));
        saved = h.read_file(SAVED_NAME);
    }
    // The page is reloaded: a fresh program finds the picture on C:.
    Harness h;
    h.write_file(SAVED_NAME, saved);
    h.start_program();
    h.keys("Alt+D l");
    h.type(SAVED_NAME);
    h.key("Enter");
    ASSERT_EQ(h.video_mode(), 19);
    frame_of(h, "loaded", 320, 200);
}

// Alt pressed and released alone selects the menu bar.
FRAKT_SCENARIO(WebReference, FrameOfAltAlone) {
    Harness h;
    h.start_program();
    h.key("Alt");
    frame_of(h, "altalone", 720, 400);
}

// A click on the first title of the menu bar opens its pull-down; the mouse
// cursor stays on the cell clicked.
FRAKT_SCENARIO(WebReference, FrameOfAClickOnTheMenuBar) {
    Harness h;
    h.start_program();
    h.click(3, 0);
    frame_of(h, "clicked", 720, 400);
}

// No command processor can start, as in the browser: the confirmation box,
// then the desktop again after Enter.
FRAKT_SCENARIO(WebReference, FramesOfTheShellWithoutCommandProcessor) {
    frakt_test::Options options;
    options.env["COMSPEC"] = "";
    Harness h(options);
    h.start_program();
    h.keys("Alt+D d");
    frame_of(h, "shellbox", 720, 400);
    h.key("Enter");
    frame_of(h, "aftershell", 720, 400);
}

// English, as the page's language switch chooses it.
FRAKT_SCENARIO(WebReference, FramesInEnglish) {
    lang_set(LANG_EN);
    Harness h;
    h.start_program();
    frame_of(h, "desktop_en", 720, 400);
    h.key("Alt+F");
    frame_of(h, "pulldown_en", 720, 400);
}
