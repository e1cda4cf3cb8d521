// Picture files as the video adapter shows them; see video.h.
#include "pc/bios/video.h"

namespace frakt {

namespace {

// Decimal numbers, unlike the hex mode table: 13 is mode 0Dh and 19 is mode 13h.
constexpr uint8_t PICTURE_MODES[] = {13, 14, 16, 18, 19};

}  // namespace

bool pc_picture_mode(uint8_t mode) {
    for (uint8_t m : PICTURE_MODES)
        if (m == mode) return true;
    return false;
}

bool pc_picture_decode(const uint8_t* file, std::size_t size, PcPicture& out) {
    out = PcPicture{};
    if (!file || size == 0 || !pc_picture_mode(file[0])) return false;
    const uint8_t mode = file[0];
    out.info = pc_video_mode_info(mode);
    out.palette = pc_palette_for_mode(mode, false);
    if (!out.info || !out.palette) return false;
    const std::size_t pixels = std::size_t(out.info->width) * std::size_t(out.info->height);
    out.pixel_bytes = size - 1;
    // These modes have 16 or 256 colours, so the mask is 0x0F or 0xFF: in mode 0Dh a byte 0x1F
    // becomes index 0x0F.
    const uint8_t mask = uint8_t(out.info->colors - 1);
    out.indexes.assign(pixels, 0);
    // A short file leaves the remaining pixels at index 0; surplus bytes count in pixel_bytes but
    // are not decoded.
    for (std::size_t i = 0; i < pixels && i < out.pixel_bytes; ++i) out.indexes[i] = file[1 + i] & mask;
    return true;
}

}  // namespace frakt
