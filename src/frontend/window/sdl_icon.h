// The window's icon: the Mandelbrot picture the build draws with frakt and
// installs as share/icons/hicolor/48x48/apps/frakt.png, found from the
// program's place like its other files (base/data_files.h). On X11 it becomes
// the window's _NET_WM_ICON; Wayland has no icon per window, there the
// desktop shows the icon of the desktop entry whose name matches the
// window's app id ("frakt", the program's name).
#pragma once

#include <SDL.h>

// The icon file below the data folder.
inline constexpr const char* SDL_ICON_NAME = "icons/hicolor/48x48/apps/frakt.png";

// Gives the window the icon; false, and the window keeps the desktop's own,
// when the file is missing or no PNG.
bool sdl_icon_set(SDL_Window* window);
