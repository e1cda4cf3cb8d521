// A picture file of frakt (one mode byte, then one colour byte per pixel, row
// by row) as the RGBA pixels the page hands to the browser's PNG encoder: the
// colours the PC shows in that mode, at the mode's size, exactly as frakt-png
// writes them. Any content is safe: a short file is black where it ends, a
// longer one is cut, a bad mode gives an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/bios/video.h"

namespace frakt {

// The largest picture file: the mode byte and 640 × 480 pixels.
constexpr std::size_t web_picture_max_bytes = PC_PICTURE_MAX_BYTES;

struct WebPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width × height × 4 bytes, alpha 255
};

// False with a message when the file is empty or of no picture mode.
bool web_picture_decode(const uint8_t* file, std::size_t size, WebPicture& out, std::string& error);

}  // namespace frakt
