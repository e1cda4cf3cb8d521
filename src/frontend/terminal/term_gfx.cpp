// Graphics encoders of the terminal front end: half blocks, sixel, kitty.
#include "frontend/terminal/term_gfx.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

namespace frakt {

namespace {

int sq(int v) { return v * v; }

// Squared distance, left without a square root because callers only compare results. The largest
// value, black against white, is 3 * 255 * 255 = 195075, so it fits an int.
int dist(uint32_t a, uint32_t b) {
    return sq(int((a >> 16) & 0xFF) - int((b >> 16) & 0xFF)) + sq(int((a >> 8) & 0xFF) - int((b >> 8) & 0xFF)) +
           sq(int(a & 0xFF) - int(b & 0xFF));
}

constexpr int CUBE[6] = {0, 95, 135, 175, 215, 255};

// Returns an index into CUBE, not the level itself. The comparison is strict, so a tie keeps the
// lower level: 115 lies 20 from both 95 and 135 and gives index 1.
int nearest_level(int v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
        if (std::abs(CUBE[i] - v) < std::abs(CUBE[best] - v)) best = i;
    return best;
}

// Picking each channel's level on its own gives the nearest cube colour, since the squared
// distance is a sum over channels. That candidate then competes with one from the grey ramp. For
// 0x808080 the cube offers 135 per channel (distance 147) and the ramp offers exactly 128 at gi =
// 12, so the result is 244.
uint32_t nearest_256(uint32_t rgb) {
    const int r = nearest_level((rgb >> 16) & 0xFF), g = nearest_level((rgb >> 8) & 0xFF), b = nearest_level(rgb & 0xFF);
    const uint32_t cube = uint32_t(CUBE[r] << 16 | CUBE[g] << 8 | CUBE[b]);
    const int grey_v = int(((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF)) / 3;
    // The ramp runs 8, 18, ... 238; adding 5 before dividing rounds to the nearest step. White
    // gives 25 here, which the next line limits to 23.
    int gi = (grey_v - 8 + 5) / 10;
    gi = gi < 0 ? 0 : gi > 23 ? 23 : gi;
    const uint32_t gv = uint32_t(8 + 10 * gi);
    const uint32_t grey = gv << 16 | gv << 8 | gv;
    // A tie goes to the cube entry.
    if (dist(rgb, grey) < dist(rgb, cube)) return uint32_t(232 + gi);
    return uint32_t(16 + 36 * r + 6 * g + b);
}

uint32_t nearest_cga(uint32_t rgb) {
    int best = 0, best_d = INT_MAX;
    for (int i = 0; i < 16; ++i) {
        const int d = dist(rgb, TERM_CGA_RGB[i]);
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    // The search runs in PC colour order, so the winner has to be converted to the terminal's
    // order before it is returned.
    return uint32_t(term_pc_to_ansi(best));
}

// Nothing is checked here: callers must have tested s.pixels and keep x and y inside the screen.
// Rows are exactly width bytes apart.
uint8_t pixel_index(const PcScreen& s, int x, int y) {
    return s.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) + static_cast<std::size_t>(x)];
}

// A screen without a palette is treated as monochrome: index 0 is black, any other index white.
uint32_t palette_rgb(const PcScreen& s, uint8_t i) {
    if (!s.palette) return i ? 0xFFFFFF : 0;
    return uint32_t(s.palette[i][0]) << 16 | uint32_t(s.palette[i][1]) << 8 | s.palette[i][2];
}

// The average colour of the pixels in [x0, x1) × [y0, y1).
uint32_t average(const PcScreen& s, int x0, int x1, int y0, int y1) {
    // An area can be empty when there are more cells than pixels. With 40 pixels over 80 columns,
    // column 0 spans [0, 0); widening it to one pixel gives the cell that pixel's colour instead
    // of black.
    if (x1 <= x0) x1 = x0 + 1;
    if (y1 <= y0) y1 = y0 + 1;
    unsigned r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y1 && y < s.height; ++y)
        for (int x = x0; x < x1 && x < s.width; ++x) {
            const uint32_t c = palette_rgb(s, pixel_index(s, x, y));
            r += (c >> 16) & 0xFF;
            g += (c >> 8) & 0xFF;
            b += c & 0xFF;
            ++n;
        }
    if (n == 0) return 0;
    // Adding n / 2 rounds to nearest: the values 0 and 255 average to 128, not 127.
    return ((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | ((b + n / 2) / n);
}

const char B64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64(const unsigned char* p, std::size_t n) {
    std::string out;
    out.reserve((n + 2) / 3 * 4);
    std::size_t i = 0;
    // Written as i + 2 < n because n is unsigned: n - 2 would wrap around for inputs shorter than
    // two bytes.
    for (; i + 2 < n; i += 3) {
        const uint32_t v = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8 | p[i + 2];
        out += B64[v >> 18];
        out += B64[(v >> 12) & 63];
        out += B64[(v >> 6) & 63];
        out += B64[v & 63];
    }
    // One leftover byte gives two characters and "==", two give three characters and "=". The
    // single byte 0x4D becomes "TQ==".
    if (i < n) {
        const uint32_t v = uint32_t(p[i]) << 16 | (i + 1 < n ? uint32_t(p[i + 1]) << 8 : 0);
        out += B64[v >> 18];
        out += B64[(v >> 12) & 63];
        out += i + 1 < n ? B64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// A repeat takes at least three characters ("!4" and the sixel), so it only saves space from four
// on. A count of zero writes nothing, which the first call of each colour pass relies on.
void sixel_run(std::string& out, char c, int n) {
    if (n <= 0) return;
    if (n > 3) {
        out += '!';
        out += std::to_string(n);
        out += c;
    } else {
        out.append(static_cast<std::size_t>(n), c);
    }
}

}  // namespace

uint32_t term_pixel_rgb(const PcScreen& s, int x, int y) { return palette_rgb(s, pixel_index(s, x, y)); }

uint32_t term_quantize(uint32_t rgb, TermColorMode mode) {
    // Stray high bits must not mix with the TERM_RGB flag added below.
    rgb &= 0xFFFFFF;
    switch (mode) {
    case TermColorMode::Direct: return TERM_RGB | rgb;
    case TermColorMode::Indexed256: return nearest_256(rgb);
    case TermColorMode::Ansi16: return nearest_cga(rgb);
    }
    return rgb;
}

void term_gfx_halfblocks(const PcScreen& s, TermColorMode mode, int cols, int rows, std::vector<TermCell>& out) {
    // Sized before the check, so callers get cols * rows default cells even when there is no
    // picture.
    out.assign(static_cast<std::size_t>(cols * rows), TermCell{});
    if (!s.pixels || s.width <= 0 || s.height <= 0) return;
    const int halves = rows * 2;
    for (int cy = 0; cy < rows; ++cy) {
        // Neighbouring halves compute their shared edge with the same formula, so no pixel row is
        // skipped or counted twice when shrinking. For 200 lines over 25 rows, the first cell has
        // edges 0, 4 and 8.
        const int ya = (2 * cy) * s.height / halves, yb = (2 * cy + 1) * s.height / halves,
                  yc = (2 * cy + 2) * s.height / halves;
        for (int cx = 0; cx < cols; ++cx) {
            const int x0 = cx * s.width / cols, x1 = (cx + 1) * s.width / cols;
            const uint32_t up = term_quantize(average(s, x0, x1, ya, yb), mode);
            const uint32_t low = term_quantize(average(s, x0, x1, yb, yc), mode);
            // Compared after quantizing, so halves that differ only in the source also become a
            // plain space, whose foreground does not matter.
            out[static_cast<std::size_t>(cy * cols + cx)] = up == low ? term_cell(' ', TERM_ANY, low, 0)
                                                                    : term_cell(0xDF, up, low, 0);
        }
    }
}

bool term_gfx_cell_ok(int w, int h) {
    return w >= TERM_CELL_MIN_W && w <= TERM_CELL_MAX_W && h >= TERM_CELL_MIN_H && h <= TERM_CELL_MAX_H;
}

void term_gfx_sixel(const PcScreen& s, int width, int height, std::string& out) {
    if (!s.pixels || s.width <= 0 || s.height <= 0 || width <= 0 || height <= 0) return;
    // The picture at its new size, as palette indexes.
    std::vector<uint8_t> img(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::vector<int> src_x(static_cast<std::size_t>(width));
    // Column mapping is worked out once and reused for every row. Going from 320 to 640 pixels,
    // column 5 reads source column 2.
    for (int x = 0; x < width; ++x) src_x[static_cast<std::size_t>(x)] = x * s.width / width;
    std::array<bool, 256> used{};
    for (int y = 0; y < height; ++y) {
        const int sy = y * s.height / height;
        for (int x = 0; x < width; ++x) {
            const uint8_t v = pixel_index(s, src_x[static_cast<std::size_t>(x)], sy);
            img[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = v;
            used[v] = true;
        }
    }
    // The second parameter, 1, leaves pixels that no pass sets untouched. The raster attributes
    // after the quote give a 1:1 pixel aspect and the size.
    out += "\x1bP0;1q\"1;1;";
    out += std::to_string(width) + ";" + std::to_string(height);
    for (int i = 0; i < 256; ++i) {
        if (!used[static_cast<std::size_t>(i)]) continue;
        const uint32_t c = palette_rgb(s, static_cast<uint8_t>(i));
        // Sixel colour registers take percentages, so 0-255 is scaled to 0-100 with rounding: 170
        // becomes 67.
        auto pct = [](uint32_t v) { return std::to_string((v * 100 + 127) / 255); };
        out += "#" + std::to_string(i) + ";2;" + pct((c >> 16) & 0xFF) + ";" + pct((c >> 8) & 0xFF) + ";" +
               pct(c & 0xFF);
    }
    // Each band of six rows: one pass per colour it has, each pass the sixels
    // (bit n = row n of the band) of that colour up to its last column.
    std::vector<uint8_t> bits(static_cast<std::size_t>(width) * 256);
    // Also marks whether a colour has been met in this band: 0 means not yet. A colour's row in
    // bits is cleared only at that first meeting, so a band costs nothing for colours it lacks.
    std::array<int, 256> last{};
    std::vector<int> order;
    for (int y0 = 0; y0 < height; y0 += 6) {
        order.clear();
        for (int dy = 0; dy < 6 && y0 + dy < height; ++dy) {
            const uint8_t* row = &img[static_cast<std::size_t>(y0 + dy) * static_cast<std::size_t>(width)];
            for (int x = 0; x < width; ++x) {
                const int c = row[x];
                uint8_t* b = &bits[static_cast<std::size_t>(c) * static_cast<std::size_t>(width)];
                if (last[static_cast<std::size_t>(c)] == 0) {
                    order.push_back(c);
                    std::fill(b, b + width, 0);
                }
                b[x] |= static_cast<uint8_t>(1 << dy);
                // Rows of the band can end at different columns, so only a larger end is taken.
                if (x + 1 > last[static_cast<std::size_t>(c)]) last[static_cast<std::size_t>(c)] = x + 1;
            }
        }
        for (std::size_t k = 0; k < order.size(); ++k) {
            const int c = order[k];
            // Returns to the left edge of the same band, so that this colour is laid over the
            // earlier ones.
            if (k) out += '$';
            out += '#' + std::to_string(c);
            const uint8_t* b = &bits[static_cast<std::size_t>(c) * static_cast<std::size_t>(width)];
            const int end = last[static_cast<std::size_t>(c)];
            int run = 0;
            // No sixel character is 0, so the first column always starts a new run.
            char prev = 0;
            for (int x = 0; x < end; ++x) {
                // Six bits map to '?' through '~': rows 0 and 2 set give 5, which is 'D'.
                const char ch = static_cast<char>(63 + b[x]);
                if (ch == prev) {
                    ++run;
                } else {
                    sixel_run(out, prev, run);
                    prev = ch;
                    run = 1;
                }
            }
            sixel_run(out, prev, run);
            // Without this reset the next band would neither list the colour nor clear its old
            // bits.
            last[static_cast<std::size_t>(c)] = 0;
        }
        // Between bands only: a new line after the last would move the
        // image's cursor below it, which can scroll at the bottom.
        if (y0 + 6 < height) out += '-';
    }
    out += "\x1b\\";
}

void term_gfx_sixel_area(const PcScreen& s, const TermSixelArea& a, std::string& out) {
    const bool last_row = a.term_rows <= a.rows;
    const bool display = a.sixel_mode >= 1 && a.sixel_mode <= 3;
    // With 25 rows of 16 pixels the image is 400 pixels high in display mode, but 384 without it
    // when the area reaches the last row.
    const int rows = display || !last_row ? a.rows : a.rows - 1;
    // Drawn before the image, so that the sixels cover it wherever the terminal does paint them.
    // Needs at least one row and one column.
    if (last_row) {
        std::vector<TermCell> cells;
        term_gfx_halfblocks(s, a.colors, a.cols, a.rows, cells);
        term_render_row(&cells[static_cast<std::size_t>((a.rows - 1) * a.cols)], a.cols, a.rows - 1, out);
    }
    // Outside display mode the image starts at the cursor, which must therefore be at the top-left
    // corner.
    out += "\x1b[H";
    // Mode 2 means reset but changeable; only then is it switched on, and switched off again
    // afterwards, leaving the terminal's setting as it was.
    if (a.sixel_mode == 2) out += "\x1b[?80h";
    term_gfx_sixel(s, a.cols * a.cell_w, rows * a.cell_h, out);
    if (a.sixel_mode == 2) out += "\x1b[?80l";
}

void term_gfx_kitty(const PcScreen& s, int cols, int rows, std::string& out) {
    if (!s.pixels || s.width <= 0 || s.height <= 0) return;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height) * 3);
    std::size_t k = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const uint32_t c = term_pixel_rgb(s, x, y);
            rgb[k++] = static_cast<unsigned char>(c >> 16);
            rgb[k++] = static_cast<unsigned char>(c >> 8);
            rgb[k++] = static_cast<unsigned char>(c);
        }
    // The worst-case size goes in as the buffer's capacity; compress2 replaces it with the actual
    // length, which base64 then uses.
    uLongf zlen = compressBound(static_cast<uLong>(rgb.size()));
    std::vector<unsigned char> z(zlen);
    // Nothing has been appended yet, so on failure the earlier picture stays.
    if (compress2(z.data(), &zlen, rgb.data(), static_cast<uLong>(rgb.size()), 6) != Z_OK) return;
    const std::string data = base64(z.data(), zlen);
    // The protocol's limit for one chunk. It is a multiple of 4, as every chunk but the last must
    // be, so no base64 group is split.
    constexpr std::size_t CHUNK = 4096;
    out += term_gfx_kitty_delete();
    for (std::size_t pos = 0; pos < data.size() || pos == 0; pos += CHUNK) {
        const bool more = pos + CHUNK < data.size();
        out += "\x1b_G";
        // Only the first chunk describes the image; later ones carry just the m flag and data. q=2
        // silences the terminal's answers, which would otherwise arrive among the keyboard input,
        // and C=1 keeps the cursor in place.
        if (pos == 0) {
            out += "a=T,f=24,o=z,s=" + std::to_string(s.width) + ",v=" + std::to_string(s.height) +
                   ",c=" + std::to_string(cols) + ",r=" + std::to_string(rows) + ",i=1,p=1,q=2,C=1,";
        }
        out += more ? "m=1;" : "m=0;";
        out += data.substr(pos, CHUNK);
        out += "\x1b\\";
    }
}

const char* term_gfx_kitty_delete() { return "\x1b_Ga=d,d=I,i=1,q=2\x1b\\"; }

}  // namespace frakt
