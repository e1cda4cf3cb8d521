// The PC's 8 × 16 code-page-437 font: Debian's console font default8x16 (a PSF
// version 1 file, gzip-compressed, whose glyphs stand in code-page-437 order),
// which the build copies from console-data and installs with frakt, so that
// the programs need no package that configures the console. It is found from
// the running program's place (base/data_files.h). The browser has neither
// the file nor zlib: there the build embeds the font, uncompressed, and the
// "file" is that copy.
#ifdef FRAKT_FONT_EMBEDDED
#include "frakt_font_psf.h"
#else
#include <zlib.h>
#endif

#include <algorithm>
#include <cstring>

#include "base/data_files.h"
#include "pc/internal.h"
#include "pc/bios/video.h"

namespace frakt {

namespace {

constexpr int kGlyphs = 256;
constexpr int kRows = 16;
// Below the data folder of the programs.
constexpr const char* kFontName = "frakt/default8x16.psf.gz";

uint8_t g_font[kGlyphs * kRows];
bool g_loaded = false;
bool g_tried = false;
std::string g_path;  // a test's font file; empty: the installed one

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
    std::string path = g_path;
#ifdef FRAKT_FONT_EMBEDDED
    if (path.empty()) path = "(embedded)";
#else
    if (path.empty()) path = data_file_find(kFontName);
#endif
    if (path.empty()) {
        std::string places;
        for (const std::string& place : data_file_places(kFontName)) places += (places.empty() ? "" : ", ") + place;
        error = std::string("cannot find the PC's font ") + kFontName + ", which is installed with frakt and its library: it is in none of " +
                places + " (a build copies it from the Debian package console-data)";
        return false;
    }
    g_loaded = pc_font_read(path.c_str(), g_font, error);
    return g_loaded;
}

void pc_font_use_file_for_tests(const char* path) {
    g_path = path ? path : "";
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

}  // namespace frakt
