// What the page's file list calls (browser build only): drive C: as the DOS
// lists it, a file's bytes, deleting, and a picture as a PNG file. Results
// that are bytes are left in one buffer, which the page copies out before
// its next call.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <string>
#include <vector>

#include "frontend/web/web_files.h"
#include "frontend/web/web_png.h"
#include "frakt/pc/pc.h"

namespace frakt {

namespace {

constexpr uint8_t DRIVE_C = 2;

std::vector<uint8_t> g_buffer;
std::string g_lines;
WebPng g_png;  // between frakt_web_png_begin and frakt_web_png_end

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const uint8_t* frakt_web_buffer() { return g_buffer.data(); }

// The entries of C: and its folders, as web_files_lines writes them.
EMSCRIPTEN_KEEPALIVE const char* frakt_web_files() {
    g_lines = web_files_lines(web_files_list(DRIVE_C));
    return g_lines.c_str();
}

// Reads a file of C: (a path as listed) into the buffer: its size, or -1.
EMSCRIPTEN_KEEPALIVE int frakt_web_file_read(const char* path, int max) {
    if (!web_files_read(DRIVE_C, path, std::size_t(max < 0 ? 0 : max), g_buffer)) return -1;
    return int(g_buffer.size());
}

// Deletes a file of C:: 0, or the DOS error code.
EMSCRIPTEN_KEEPALIVE int frakt_web_file_delete(const char* path) { return web_files_delete(DRIVE_C, path); }

EMSCRIPTEN_KEEPALIVE int frakt_web_picture_max_bytes() { return int(web_png_max_picture_bytes); }

// A picture of C: as a PNG, in two steps so that the page can compress the
// scanlines in between: begin leaves them in the buffer and returns their
// size (-1: not a picture); end takes their zlib stream (size 0: stored
// blocks instead) and leaves the whole file in the buffer.
EMSCRIPTEN_KEEPALIVE int frakt_web_png_begin(const char* path) {
    std::vector<uint8_t> file;
    std::string error;
    if (!web_files_read(DRIVE_C, path, web_png_max_picture_bytes, file) ||
        !web_png_begin(file.data(), file.size(), g_png, error))
        return -1;
    g_buffer = g_png.raw;
    return int(g_buffer.size());
}

EMSCRIPTEN_KEEPALIVE int frakt_web_png_end(const uint8_t* zlib, int size) {
    if (size > 0) {
        g_buffer = web_png_file(g_png, zlib, std::size_t(size));
    } else {
        const std::vector<uint8_t> stored = web_png_stored(g_png.raw);
        g_buffer = web_png_file(g_png, stored.data(), stored.size());
    }
    g_png = WebPng{};
    return int(g_buffer.size());
}

// Tests: a variable of the program's DOS environment, "" when unset.
EMSCRIPTEN_KEEPALIVE const char* frakt_web_dos_env(const char* name) {
    const char* value = pc_getenv(name);
    return value ? value : "";
}

}  // extern "C"

}  // namespace frakt
#endif
