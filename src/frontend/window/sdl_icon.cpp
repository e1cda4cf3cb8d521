// The window's icon, read from the program's PNG.
#include "frontend/window/sdl_icon.h"

#include <png.h>

#include <string>
#include <vector>

#include "base/data_files.h"

namespace frakt {

bool sdl_icon_set(SDL_Window* window, const std::string& file) {
    const std::string path = data_file_find(file);
    if (path.empty()) return false;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    // An icon larger than any desktop shows is not one of ours.
    if (image.width == 0 || image.height == 0 || image.width > 1024 || image.height > 1024) {
        png_image_free(&image);
        return false;
    }
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), static_cast<int>(image.width),
                                                           static_cast<int>(image.height), 32,
                                                           static_cast<int>(PNG_IMAGE_ROW_STRIDE(image)),
                                                           SDL_PIXELFORMAT_RGBA32);
    if (!icon) return false;
    // SDL copies the pixels into the window's property.
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
    return true;
}

}  // namespace frakt
