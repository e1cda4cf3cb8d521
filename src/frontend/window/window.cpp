// Window front end: an SDL window that shows the PC as a VGA monitor did
// (sdl_window.h).
#include "frontend/frontend.h"
#include "frontend/window/sdl_window.h"

namespace frakt {

std::unique_ptr<FrontEnd> frontend_window_create() { return std::make_unique<SdlWindow>(); }

}  // namespace frakt
