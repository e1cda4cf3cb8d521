// A program that uses X11 beside frakt-tui, in one translation unit. X11
// declares Window and KeyCode at global scope, as the library does in
// namespace frakt. Built by library.sh against the installed headers in the
// two ways the library's documentation gives:
//
// - X11's headers first, then the library's with their using-directive: the
//   library's names are there unqualified, but where the two meet the
//   program writes ::Window for X11's and frakt::Window for the library's.
// - FRAKT_NO_USING_NAMESPACE, headers in either order (FRAKT_FIRST): X11's
//   names stay as X11 programs write them, the library's are frakt::...
//   (or brought in one by one with using-declarations).
#ifdef FRAKT_FIRST
#include <frakt/tui.h>
#endif

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#ifndef FRAKT_FIRST
#include <frakt/tui.h>
#endif

#include <type_traits>

static_assert(std::is_class_v<frakt::Window>);
static_assert(!std::is_same_v<frakt::KeyCode, ::KeyCode>);

#ifdef FRAKT_NO_USING_NAMESPACE
using frakt::KEY_ESC;
using frakt::win_define;
// X11's names as an X11 program writes them.
static_assert(std::is_same_v<Window, XID>);
static_assert(std::is_same_v<KeyCode, unsigned char>);
using X11Window = Window;
#else
static_assert(std::is_same_v<::Window, XID>);
static_assert(std::is_same_v<::KeyCode, unsigned char>);
using X11Window = ::Window;
#endif

int main(int argc, char**) {
    X11Window x11_window = None;
    frakt::Window frakt_window{};
    const frakt::KeyCode esc = KEY_ESC;
    XKeyEvent key{};
    if (argc > 1) {  // never run: the point is that this compiles and links
        win_define(&frakt_window, 10, 5, 20, 6, "X11");
        Display* display = XOpenDisplay(nullptr);
        if (display) XCloseDisplay(display);
    }
    return (x11_window == None && esc == 27 && key.keycode == 0) ? 0 : 1;
}
