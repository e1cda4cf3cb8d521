// The PC's 8 × 16 code-page-437 font, read from Debian's console font (a PSF
// version 1 file, gzip-compressed, whose glyphs stand in code-page-437 order).
// The browser has neither the file nor zlib: there the build embeds the font,
// uncompressed, and the "file" is that copy.
#ifdef FRAKT_FONT_EMBEDDED
#include "frakt_font_psf.h"
#else
#include <zlib.h>
#endif

#include <algorithm>
#include <cstring>

#include "pc/internal.h"
#include "pc/video.h"

#ifndef FRAKT_FONT_FILE
#define FRAKT_FONT_FILE "/usr/share/consolefonts/default8x16.psf.gz"
#endif

namespace {

constexpr int kGlyphs = 256;
constexpr int kRows = 16;

uint8_t g_font[kGlyphs * kRows];
bool g_loaded = false;
bool g_tried = false;
std::string g_path = FRAKT_FONT_FILE;

}  // namespace

#ifdef FRAKT_FONT_EMBEDDED
namespace {

struct EmbeddedFont {
    std::size_t at = 0;
};
using gzFile = EmbeddedFont*;
EmbeddedFont g_embedded;

gzFile gzopen(const char*, const char*) {
    g_embedded.at = 0;
    return &g_embedded;
}
int gzread(gzFile f, void* out, unsigned n) {
    std::size_t got = std::min<std::size_t>(n, frakt_font_psf_size - f->at);
    std::memcpy(out, frakt_font_psf + f->at, got);
    f->at += got;
    return static_cast<int>(got);
}
void gzclose(gzFile) {}

}  // namespace
#endif

bool pc_font_read(const char* path, uint8_t out[256 * 16], std::string& error) {
    const std::string name = path ? path : "";
    gzFile f = gzopen(name.c_str(), "rb");
    if (!f) {
        error = "cannot open the font file " + name;
        return false;
    }
    uint8_t header[4];
    int got = gzread(f, header, sizeof header);
    if (got != static_cast<int>(sizeof header) || header[0] != 0x36 || header[1] != 0x04) {
        gzclose(f);
        error = "the font file " + name + " is not a PSF console font";
        return false;
    }
    // header[2]: mode bits (512 glyphs, Unicode table) — the first 256 glyphs
    // are the code page's either way. header[3]: bytes per glyph = rows.
    if (header[3] != kRows) {
        gzclose(f);
        error = "the font file " + name + " has glyphs of " + std::to_string(header[3]) +
                " rows, not 16";
        return false;
    }
    uint8_t glyphs[kGlyphs * kRows];
    got = gzread(f, glyphs, sizeof glyphs);
    gzclose(f);
    if (got != static_cast<int>(sizeof glyphs)) {
        error = "the font file " + name + " is too short";
        return false;
    }
    std::memcpy(out, glyphs, sizeof glyphs);
    return true;
}

// Once read, the font never changes, so front ends may read it from any
// thread; a failed read is tried again at the next pc_init.
bool pc_font_load(std::string& error) {
    if (g_loaded) return true;
    g_tried = true;
    std::string why;
    g_loaded = pc_font_read(g_path.c_str(), g_font, why);
    if (!g_loaded)
        error = why + "; the PC's font comes with the Debian package console-data"
                      " (apt-get install console-data)";
    return g_loaded;
}

void pc_font_use_file_for_tests(const char* path) {
    g_path = path ? path : FRAKT_FONT_FILE;
    g_loaded = false;
    g_tried = false;
    std::memset(g_font, 0, sizeof g_font);
}

const uint8_t* pc_font_8x16() {
    if (!g_tried) {
        std::string ignored;
        pc_font_load(ignored);  // blank glyphs when the file is missing
    }
    return g_font;
}

int pc_font_source_row(int height, int row) {
    switch (height) {
    case 8: return 2 * row + 1;
    case 14: return row + 1;
    default: return row;
    }
}
