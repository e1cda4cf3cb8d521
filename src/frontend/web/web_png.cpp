// Picture files as PNG files; see web_png.h.
#include "frontend/web/web_png.h"

#include <array>
#include <numeric>

namespace frakt {

namespace {

// Builds a palette PNG in two steps, with the compression between them: web_png_begin decodes the
// picture file into the chunks before the image data and the raw scanlines, then web_png_file
// wraps a zlib stream of those scanlines as IDAT and adds IEND. That stream can come from
// web_png_stored, which copies the bytes uncompressed. The chunk helpers frame each piece with its
// length and a CRC from this table, which is built on the first call and then shared.
const std::array<uint32_t, 256>& crc_table() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// An earlier result passed as crc continues over further bytes, because the inversion on entry
// undoes the one on return.
uint32_t crc32(const uint8_t* p, std::size_t n, uint32_t crc = 0) {
    const auto& t = crc_table();
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) crc = t[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Reducing at each byte keeps both sums below 65521, so b fits the upper half of the result.
uint32_t adler32(const std::vector<uint8_t>& bytes) {
    uint32_t a = 1, b = 0;
    for (uint8_t v : bytes) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, std::size_t size) {
    put32(out, uint32_t(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    // The CRC covers the type as well as the data, hence the 4 extra bytes, while the length field
    // counts the data alone.
    put32(out, crc32(&out[start], size + 4));
}

void chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    chunk(out, type, data.data(), data.size());
}

}  // namespace

bool web_png_begin(const uint8_t* file, std::size_t size, WebPng& out, std::string& error) {
    out = WebPng{};
    PcPicture picture;
    if (!pc_picture_decode(file, size, picture)) {
        error = !file || size == 0 ? std::string("the file is empty, not a picture")
                                   : "mode " + std::to_string(file[0]) + " is not a picture mode (" +
                                         PC_PICTURE_MODE_LIST + ")";
        return false;
    }
    const uint32_t width = picture.info->width, height = picture.info->height;
    const int colors = picture.info->colors;
    const uint8_t depth = colors <= 16 ? 4 : 8;

    static const uint8_t signature[] = {137, 80, 78, 71, 13, 10, 26, 10};
    out.head.assign(signature, signature + sizeof signature);
    std::vector<uint8_t> ihdr;
    put32(ihdr, width);
    put32(ihdr, height);
    ihdr.insert(ihdr.end(), {depth, 3 /* palette */, 0, 0, 0});
    chunk(out.head, "IHDR", ihdr);
    std::vector<uint8_t> plte;
    for (int i = 0; i < colors; ++i) plte.insert(plte.end(), picture.palette[i], picture.palette[i] + 3);
    chunk(out.head, "PLTE", plte);
    // Pixels per unit across and down, so that the picture is 4:3 on the
    // display, as its monitor showed it.
    uint32_t x = width * 3, y = height * 4;
    // 320 × 200 gives 960 and 800, so 6:5, pixels taller than wide; 640 × 480 gives 1:1.
    const uint32_t g = std::gcd(x, y);
    std::vector<uint8_t> phys;
    put32(phys, x / g);
    put32(phys, y / g);
    phys.push_back(0);  // the unit is unknown: only the shape is meant
    chunk(out.head, "pHYs", phys);

    // An odd width rounds up to a whole byte, whose low half is filled with 0 below.
    const std::size_t row_bytes = depth == 4 ? (width + 1) / 2 : width;
    out.raw.reserve((row_bytes + 1) * height);
    for (uint32_t row = 0; row < height; ++row) {
        out.raw.push_back(0);  // filter: none
        const uint8_t* px = &picture.indexes[std::size_t(row) * width];
        if (depth == 8) {
            out.raw.insert(out.raw.end(), px, px + width);
            continue;
        }
        for (uint32_t col = 0; col < width; col += 2)
            out.raw.push_back(uint8_t(px[col] << 4 | (col + 1 < width ? px[col + 1] : 0)));
    }
    return true;
}

std::vector<uint8_t> web_png_stored(const std::vector<uint8_t>& raw) {
    constexpr std::size_t BLOCK = 65535;
    std::vector<uint8_t> z = {0x78, 0x01};  // deflate, 32 KiB window, no dictionary
    std::size_t at = 0;
    // Runs at least once, so empty input still gets a final block of length 0; 70000 bytes become
    // blocks of 65535 and 4465.
    do {
        const std::size_t n = std::min(BLOCK, raw.size() - at);
        const bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        // The length is repeated with its bits inverted, as the stored block format demands, low
        // byte first like the length itself.
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + n));
        at += n;
    } while (at < raw.size());
    // The checksum is over the raw bytes, without block headers, and goes high byte first, unlike
    // the block lengths.
    put32(z, adler32(raw));
    return z;
}

// The zlib stream must be complete, since it goes unchanged into a single IDAT chunk.
std::vector<uint8_t> web_png_file(const WebPng& png, const uint8_t* zlib, std::size_t zlib_size) {
    std::vector<uint8_t> out = png.head;
    chunk(out, "IDAT", zlib, zlib_size);
    chunk(out, "IEND", nullptr, 0);
    return out;
}

// The size includes the mode byte; a file too short for its mode still counts, as decoding fills
// the rest with black.
bool web_png_is_picture(uint8_t first_byte, std::size_t size) {
    return size >= 1 && size <= web_png_max_picture_bytes && pc_picture_mode(first_byte);
}

}  // namespace frakt
