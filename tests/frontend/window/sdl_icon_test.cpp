// The window's icon, title and class on a real X display, as the program
// names them: the window carries the icon's picture (frakt's is the 48 pixel
// one the build drew) as _NET_WM_ICON, which window managers and task bars
// show, the program's title, and the program's name as its class, by which
// desktops find the desktop entry and its icon.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/window/sdl_icon.h"
#include "frontend/window/sdl_window.h"
#include "frontend/window/xvfb.h"

// After the front end's headers, whose names Xlib's macros would hit.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The build's icon as 0xAARRGGBB, the order of _NET_WM_ICON.
std::vector<unsigned long> built_icon(unsigned& width, unsigned& height) {
    const std::string path = std::string(FRAKT_BINARY_DIR) + "/share/" + SDL_ICON_NAME;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB
    std::vector<uint32_t> pixels(image.width * image.height);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    width = image.width;
    height = image.height;
    return {pixels.begin(), pixels.end()};
}

// A property of 32-bit items (Xlib hands them over as longs).
std::vector<unsigned long> property(Display* d, Window w, const char* name, Atom type) {
    Atom got_type;
    int format;
    unsigned long count, left;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1 << 20, False, type, &got_type, &format, &count,
                           &left, &data) == Success &&
        data && format == 32) {
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        out.assign(items, items + count);
    }
    if (data) XFree(data);
    return out;
}

}  // namespace

// What a program names, and what the window must carry.
struct Identity {
    const char* what;
    std::string name, title, icon;
    bool icon_shown;
    const char* shown_title;
};

TEST(SdlIcon, TheWindowCarriesTheProgramsIconTitleAndClass) {
    unsigned width = 0, height = 0;
    const std::vector<unsigned long> icon = built_icon(width, height);
    ASSERT_FALSE(icon.empty()) << "the build draws the icon";
    ASSERT_EQ(width, 48u);
    const Identity cases[] = {
        {"frakt's: the icon by its name below the data folder", "frakt", "frakt", SDL_ICON_NAME, true, "frakt"},
        {"another program's: an absolute icon path, a title of its own", "hello", "Hallo, Welt",
         std::string(FRAKT_BINARY_DIR) + "/share/" + SDL_ICON_NAME, true, "Hallo, Welt"},
        {"no icon, no title: the desktop's icon, the name as title", "plain", "", "", false, "plain"},
        {"an icon file that is missing: the desktop's icon", "missing", "", "icons/none/missing.png", false,
         "missing"},
    };
    window_test::Xvfb x;
    if (!x.ok()) GTEST_SKIP() << "no Xvfb";
    const char* old = std::getenv("DISPLAY");
    const std::string old_display = old ? old : "";
    setenv("DISPLAY", x.name.c_str(), 1);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
    for (const Identity& c : cases) {
        SCOPED_TRACE(c.what);
        SdlWindowOptions options{640, 480, nullptr, [](const HostInput*, std::size_t) {}};
        options.name = c.name;
        options.title = c.title;
        options.icon = c.icon;
        SdlWindow window(options);
        std::string error;
        ASSERT_TRUE(window.open(error)) << error;
        SDL_SysWMinfo wm;
        SDL_VERSION(&wm.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(window.sdl_window(), &wm));
        ASSERT_EQ(wm.subsystem, SDL_SYSWM_X11);
        Display* d = wm.info.x11.display;
        const Window w = wm.info.x11.window;
        XSync(d, False);

        const std::vector<unsigned long> shown = property(d, w, "_NET_WM_ICON", XA_CARDINAL);
        if (c.icon_shown) {
            ASSERT_EQ(shown.size(), 2 + icon.size());
            EXPECT_EQ(shown[0], width);
            EXPECT_EQ(shown[1], height);
            std::size_t differ = 0;
            for (std::size_t i = 0; i < icon.size(); ++i) differ += (shown[2 + i] & 0xFFFFFFFFu) != icon[i];
            EXPECT_EQ(differ, 0u) << "pixels differ from the drawn icon";
        } else {
            EXPECT_TRUE(shown.empty()) << "an icon nobody asked for";
        }
        char* title = nullptr;
        ASSERT_NE(XFetchName(d, w, &title), 0);
        EXPECT_STREQ(title, c.shown_title);
        XFree(title);

        // The class names the desktop entry, not this test program; the
        // variables that tell SDL so are not left for programs the PC starts.
        XClassHint hint;
        ASSERT_NE(XGetClassHint(d, w, &hint), 0);
        EXPECT_EQ(hint.res_class, c.name);
        EXPECT_EQ(std::getenv("SDL_VIDEO_X11_WMCLASS"), nullptr);
        EXPECT_EQ(std::getenv("SDL_VIDEO_WAYLAND_WMCLASS"), nullptr);
        XFree(hint.res_name);
        XFree(hint.res_class);
        window.close();
    }
    if (old_display.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", old_display.c_str(), 1);
}
