// Picture files as RGBA pixels; see web_picture.h.
#include "frontend/web/web_picture.h"

#include "pc/video.h"

namespace {

// The graphics modes frakt draws and loads pictures in.
constexpr uint8_t PICTURE_MODES[] = {13, 14, 16, 18, 19};

bool is_picture_mode(uint8_t mode) {
    for (uint8_t m : PICTURE_MODES)
        if (m == mode) return true;
    return false;
}

}  // namespace

bool web_picture_decode(const uint8_t* file, std::size_t size, WebPicture& out, std::string& error) {
    out = WebPicture{};
    if (!file || size == 0) {
        error = "the file is empty, not a picture";
        return false;
    }
    const uint8_t mode = file[0];
    const PcVideoMode* info = is_picture_mode(mode) ? pc_video_mode_info(mode) : nullptr;
    const PcRgb* palette = info ? pc_palette_for_mode(mode, false) : nullptr;
    if (!info || !palette) {
        error = "mode " + std::to_string(mode) + " is not a picture mode (13, 14, 16, 18 or 19)";
        return false;
    }
    out.width = info->width;
    out.height = info->height;
    const std::size_t pixels = std::size_t(out.width) * std::size_t(out.height);
    const std::size_t have = size - 1;
    // In the 16-colour modes the adapter keeps only the low four bits.
    const uint8_t mask = uint8_t(info->colors - 1);
    out.rgba.assign(pixels * 4, 0);
    for (std::size_t i = 0; i < pixels; ++i) {
        const uint8_t index = i < have ? uint8_t(file[1 + i] & mask) : 0;
        const uint8_t* rgb = palette[index];
        uint8_t* p = &out.rgba[i * 4];
        p[0] = rgb[0];
        p[1] = rgb[1];
        p[2] = rgb[2];
        p[3] = 255;
    }
    return true;
}
