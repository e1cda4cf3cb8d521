// A picture file of frakt (one mode byte, then one colour byte per pixel, row
// by row) as the same kind of PNG file frakt-png writes: a palette image of
// the mode's colours (4 bits per pixel in the 16-colour modes, 8 in mode 19),
// at the mode's size, with the 4:3 shape of its monitor in a pHYs chunk; the
// chunks IHDR, PLTE, pHYs, IDAT, IEND. Any content is safe: a short file is
// black where it ends, a longer one is cut, a bad mode gives an error.
//
// The browser build has no zlib. The page compresses the scanlines with the
// browser's CompressionStream('deflate') where it has one; elsewhere they are
// stored uncompressed in deflate's stored blocks, which every PNG reader
// reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/bios/video.h"

namespace frakt {

// The largest picture file: the mode byte and 640 × 480 pixels.
constexpr std::size_t web_png_max_picture_bytes = PC_PICTURE_MAX_BYTES;

struct WebPng {
    std::vector<uint8_t> head;  // the signature, IHDR, PLTE and pHYs
    std::vector<uint8_t> raw;   // the scanlines, each its filter byte (none) and packed pixels
};

// Decodes the picture file into the chunks before the image data and the
// scanlines to compress. False with a message when the file is empty or of
// no picture mode.
bool web_png_begin(const uint8_t* file, std::size_t size, WebPng& out, std::string& error);

// The zlib stream of the bytes in stored (uncompressed) deflate blocks.
std::vector<uint8_t> web_png_stored(const std::vector<uint8_t>& raw);

// The whole PNG file: the head, the zlib stream as its IDAT chunk, IEND.
std::vector<uint8_t> web_png_file(const WebPng& png, const uint8_t* zlib, std::size_t zlib_size);

// Whether a file's first bytes are those of a picture file (a picture mode
// byte) of at most the largest picture's size: what the page offers as PNG.
bool web_png_is_picture(uint8_t first_byte, std::size_t size);

}  // namespace frakt
