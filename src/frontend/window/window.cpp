// Window front end: an SDL window that shows the PC as a VGA monitor did
// (sdl_window.h).
#include "frontend/frontend.h"
#include "frontend/window/sdl_window.h"

namespace frakt {

std::unique_ptr<FrontEnd> frontend_window_create(const FrontEndProgram& program) {
    SdlWindowOptions options;
    options.name = program.name;
    options.title = program.title;
    options.icon = program.icon;
    return std::make_unique<SdlWindow>(std::move(options));
}

}  // namespace frakt
