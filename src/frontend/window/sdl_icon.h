// The window's icon: a PNG file the program names, found from the program's
// place like the library's files (base/data_files.h) unless its path is
// absolute; frakt's is the Mandelbrot picture the build draws and installs as
// share/icons/hicolor/48x48/apps/frakt.png. On X11 it becomes the window's
// _NET_WM_ICON; Wayland has no icon per window, there the desktop shows the
// icon of the desktop entry whose name matches the window's app id (the
// program's name).
#pragma once

#include <SDL.h>

#include <string>

#include "frakt/base/namespace.h"

namespace frakt {

// frakt's icon file below the data folder.
inline constexpr const char* SDL_ICON_NAME = "icons/hicolor/48x48/apps/frakt.png";

// Gives the window the icon `file`; false, and the window keeps the
// desktop's own, when the file is missing or no PNG.
bool sdl_icon_set(SDL_Window* window, const std::string& file);

}  // namespace frakt
