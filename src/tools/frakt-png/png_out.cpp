// See png_out.h.
#include "png_out.h"

#include <png.h>

#include <csetjmp>
#include <numeric>
#include <vector>

namespace {

// Checks a picture, turns it into the palette and row pointers libpng wants, and writes it to a
// stream that stays open and belongs to the caller. png_out_write builds what needs C++ containers
// and hands raw pointers to write_png, which makes the libpng calls. When libpng reports an error,
// on_error stores the text in the Failure that png_out_write owns and jumps back into write_png,
// which frees the libpng structures and returns false; png_out_write then passes the text on.
struct Failure {
    char message[256];
};

void on_error(png_structp png, png_const_charp message) {
    auto* f = static_cast<Failure*>(png_get_error_ptr(png));
    std::snprintf(f->message, sizeof f->message, "%s", message ? message : "PNG error");
    // libpng requires that an error handler does not return, so control goes back to the setjmp in
    // write_png.
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// The libpng calls, kept free of objects with destructors because an error
// leaves them through longjmp.
bool write_png(std::FILE* stream, const PngPicture& p, png_bytep* rows, png_colorp palette, Failure& failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_error, on_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Errors from here on arrive as a second, nonzero return. png and info are set before this
    // point and not changed after it, so both are still valid for the cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, stream);
    const int depth = !p.rgb && p.colors <= 16 ? 4 : 8;
    png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), depth,
                 p.rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!p.rgb) png_set_PLTE(png, info, palette, p.colors);
    if (p.display_w > 0 && p.display_h > 0) {
        // Pixels per unit in each direction, so that width : height on the
        // display is display_w : display_h.
        unsigned long x = (unsigned long)p.width * (unsigned long)p.display_h;
        // For 320 × 200 shown at 4:3, x = 320 * 3 = 960 and y = 200 * 4 = 800; divided by 160 that
        // is 6 : 5.
        unsigned long y = (unsigned long)p.height * (unsigned long)p.display_w;
        const unsigned long g = std::gcd(x, y);
        png_set_pHYs(png, info, png_uint_32(x / g), png_uint_32(y / g), PNG_RESOLUTION_UNKNOWN);
    }
    png_write_info(png, info);
    // The rows hold one index per byte even at 4 bits; libpng packs two into each byte.
    if (depth < 8) png_set_packing(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool png_out_write(std::FILE* stream, const PngPicture& p, std::string& error) {
    const bool indexed = p.indexes && p.palette && p.colors >= 2 && p.colors <= 256;
    if (p.width <= 0 || p.height <= 0 || (!p.rgb && !indexed)) {
        error = "nothing to write";
        return false;
    }
    std::vector<png_color> palette(p.rgb ? 0 : std::size_t(p.colors));
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = {p.palette[i][0], p.palette[i][1], p.palette[i][2]};
    std::vector<png_bytep> rows(std::size_t(p.height));
    const std::size_t row_bytes = std::size_t(p.width) * (p.rgb ? 3 : 1);
    for (int y = 0; y < p.height; ++y)
        rows[std::size_t(y)] = const_cast<png_bytep>((p.rgb ? p.rgb : p.indexes) + std::size_t(y) * row_bytes);
    Failure failure{};
    if (!write_png(stream, p, rows.data(), palette.data(), failure)) {
        // An empty message means that write_png gave up because a libpng structure could not be
        // created, without on_error being called.
        error = failure.message[0] ? failure.message : "out of memory";
        return false;
    }
    return true;
}
