// Pictures in the terminal: the sixel and kitty encoders are checked by
// decoding what they write (libsixel's sixel2png, and base64 + zlib for
// kitty) and comparing pixels; the half blocks through the emulator.
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "frontend/terminal/term_gfx.h"
#include "pc/bios/video.h"
#include "term_vterm.h"

using namespace term_test;

namespace {

// A graphics screen with its own pixels.
struct Picture {
    // Owns the bytes that s.pixels points into. A copied Picture would still have s pointing at
    // the original's buffer, so the tests build each one in place and leave its vector alone.
    std::vector<uint8_t> pixels;
    PcScreen s;
    Picture(uint8_t mode, int w, int h, uint8_t (*pattern)(int x, int y)) : pixels(std::size_t(w * h)) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels[std::size_t(y * w + x)] = pattern(x, y);
        s.mode = mode;
        s.text = false;
        s.width = w;
        s.height = h;
        s.pixels = pixels.data();
        s.palette = pc_palette_for_mode(mode, false);
        // Sixteen colours in every mode but 0x13, so a pattern used with the other modes has to
        // stay below 16, as bands does with its mask.
        s.colors = mode == 0x13 ? 256 : 16;
        s.cursor_visible = false;
    }
    // The expected colour as 0xRRGGBB, looked up through the program's own term_pixel_rgb. The
    // tests therefore measure the encoders against that lookup and don't check the palette itself.
    uint32_t rgb(int x, int y) const { return term_pixel_rgb(s, x, y); }
};

// Runs through the whole byte range, so it suits mode 0x13 only. At x = 100, y = 50: 714 + 33 + 50
// = 797, and the low byte is 29.
uint8_t many_colours(int x, int y) { return uint8_t((x * y / 7 + x / 3 + y) & 0xFF); }
// Stripes nine rows high cut into blocks 40 pixels wide. At x = 80, y = 20 the colour is 2 * 5 + 2
// = 12. Nine is no multiple of a sixel band's six rows, so colours also change inside a band.
uint8_t bands(int x, int y) { return uint8_t(((y / 9) * 5 + (x / 40)) & 0x0F); }

// The process id keeps test processes running side by side apart. Within one process the same name
// gives the same path, so each case overwrites or removes the file before the next. An empty
// TMPDIR counts as unset.
std::string temp_path(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/frakt_term_" + std::to_string(::getpid()) + "_" + name;
}

bool read_png(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb) {
    png_image img = {};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    // The format must be set between the two read calls: PNG_IMAGE_SIZE depends on it, and libpng
    // converts to it. Three bytes a pixel without row padding is what the callers' 3 * (y * w + x)
    // index relies on.
    img.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) return false;
    w = int(img.width);
    h = int(img.height);
    return true;
}

// The largest difference of any one channel, not a sum, between 0xRRGGBB and three bytes in the
// order R, G, B. For 0x102030 against 10 22 30 (hex) it is 2.
int channel_diff(uint32_t a, const uint8_t* p) {
    int d = 0;
    d = std::max(d, std::abs(int((a >> 16) & 0xFF) - p[0]));
    d = std::max(d, std::abs(int((a >> 8) & 0xFF) - p[1]));
    d = std::max(d, std::abs(int(a & 0xFF) - p[2]));
    return d;
}

// Collects six bits per character and emits a byte whenever eight are there. "TW" gives 19 and 22,
// so acc is 1238 with 12 bits; shifted right by 4 that is 77, 'M', and four bits wait for the next
// character. Older bits fall off the top of acc harmlessly.
std::vector<uint8_t> base64_decode(const std::string& s) {
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : s) {
        const int v = val(c);
        // Padding is skipped without resetting the bit count, so joined chunks decode correctly
        // only if '=' comes at the very end of the payload.
        if (v < 0) continue;
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(acc >> bits));
        }
    }
    return out;
}

}  // namespace

TEST(TermGfx, SixelDecodesToThePicture) {
    if (std::system("command -v sixel2png >/dev/null 2>&1") != 0) GTEST_SKIP() << "sixel2png (libsixel-bin) missing";
    struct Case {
        uint8_t mode;
        int w, h;
        uint8_t (*pattern)(int, int);
        int out_w, out_h;
    };
    // The sizes cover a plain copy, enlarging and uneven shrinking. Two heights end in a partly
    // filled band: 380 = 63 * 6 + 2 and 37 = 6 * 6 + 1.
    const Case cases[] = {
        {0x13, 320, 200, many_colours, 320, 200},
        {0x13, 320, 200, many_colours, 640, 400},  // twice the size
        {0x12, 640, 480, bands, 640, 380},         // not a multiple of six rows
        {0x0D, 320, 200, bands, 101, 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " at " << c.out_w << "x" << c.out_h);
        Picture pic(c.mode, c.w, c.h, c.pattern);
        std::string six;
        term_gfx_sixel(pic.s, c.out_w, c.out_h, six);
        ASSERT_EQ(six.rfind("\x1bP", 0), 0u);
        // The check before this one guarantees at least two bytes, which keeps the subtraction
        // from wrapping.
        ASSERT_EQ(six.substr(six.size() - 2), "\x1b\\");
        const std::string in = temp_path("pic.six"), out = temp_path("pic.png");
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before sixel2png opens it.
        std::ofstream(in, std::ios::binary) << six;
        ASSERT_EQ(std::system(("sixel2png -i '" + in + "' -o '" + out + "' 2>/dev/null").c_str()), 0);
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(read_png(out, w, h, rgb));
        std::remove(in.c_str());
        std::remove(out.c_str());
        // The size has to match before the loop, since a larger image would map to source pixels
        // outside the picture.
        ASSERT_EQ(w, c.out_w);
        ASSERT_EQ(h, c.out_h);
        // Counts every wrong pixel but reports only the first four, so a broken picture doesn't
        // flood the log.
        int bad = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Nearest pixel, rounded down: at 101 wide, column 100 comes from 100 * 320 / 101
                // = 316. The encoder has to scale by the same rule.
                const uint32_t want = pic.rgb(x * c.w / c.out_w, y * c.h / c.out_h);
                // Sixel colours are percentages: within 3 of 255.
                if (channel_diff(want, &rgb[std::size_t(3 * (y * w + x))]) > 3 && ++bad < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y;
            }
        EXPECT_EQ(bad, 0);
    }
}

TEST(TermGfx, KittyPayloadIsThePicture) {
    Picture pic(0x13, 320, 200, many_colours);
    std::string out;
    term_gfx_kitty(pic.s, 80, 25, out);
    // The deletion of an earlier picture, then chunks of APC G.
    std::string payload, first_keys;
    std::size_t pos = 0;
    int chunks = 0;
    bool last_seen = false;
    while ((pos = out.find("\x1b_G", pos)) != std::string::npos) {
        const std::size_t end = out.find("\x1b\\", pos);
        ASSERT_NE(end, std::string::npos);
        // Neither keys nor base64 contain an escape character, so the first terminator found
        // closes this command. The 3 skips the introducer.
        const std::string body = out.substr(pos + 3, end - pos - 3);
        pos = end + 2;
        const std::size_t semi = body.find(';');
        // Without a semicolon semi is npos and keys becomes the whole body. That lets a deletion
        // without payload be recognised here, before a semicolon is demanded.
        const std::string keys = body.substr(0, semi);
        if (keys.find("a=d") != std::string::npos) continue;
        ASSERT_NE(semi, std::string::npos);
        ASSERT_FALSE(last_seen) << "nothing after the last chunk";
        if (chunks++ == 0) first_keys = keys;
        last_seen = keys.find("m=0") != std::string::npos;
        // The kitty protocol allows at most 4096 bytes of encoded data per chunk; the keys don't
        // count towards it.
        EXPECT_LE(body.size() - semi - 1, 4096u);
        payload += body.substr(semi + 1);
    }
    EXPECT_TRUE(last_seen);
    EXPECT_GT(chunks, 1);
    // Only the first chunk has to carry the full description. s and v are the size in pixels, c
    // and r the area in cells that the picture is stretched over.
    for (const char* k : {"a=T", "f=24", "o=z", "s=320", "v=200", "c=80", "r=25", "q=2", "C=1"})
        EXPECT_NE(first_keys.find(k), std::string::npos) << k << " in " << first_keys;
    const std::vector<uint8_t> z = base64_decode(payload);
    std::vector<uint8_t> rgb(320 * 200 * 3);
    // Goes in as the room available and comes out as the bytes written. More data than the picture
    // needs makes uncompress fail, and less shows in the comparison of n with the buffer's size.
    uLongf n = uLongf(rgb.size());
    ASSERT_EQ(uncompress(rgb.data(), &n, z.data(), uLong(z.size())), Z_OK);
    ASSERT_EQ(n, rgb.size());
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(channel_diff(pic.rgb(x, y), &rgb[std::size_t(3 * (y * 320 + x))]), 0) << x << "," << y;
}

TEST(TermGfx, HalfBlocksShowUpperAndLowerHalvesOfEachCell) {
    struct Case {
        uint8_t mode;
        int w, h;
    };
    // 200 lines split evenly into 50 half rows of 4, but 480 lines don't, which tests the rounding
    // of the edges.
    for (const Case& c : {Case{0x13, 320, 200}, Case{0x0E, 640, 200}, Case{0x12, 640, 480}}) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode));
        Picture pic(c.mode, c.w, c.h, bands);
        std::vector<TermCell> cells;
        term_gfx_halfblocks(pic.s, TermColorMode::Direct, 80, 25, cells);
        Emulator emu;
        TermRenderer r;
        std::string out;
        // Going through the renderer and the emulator checks what a terminal would show, not just
        // the cell array.
        term_render_frame(r, cells.data(), 80, 25, TermCursor{}, out);
        emu.feed(out);
        // Each half is the average of the pixels it covers.
        auto avg = [&](int x0, int x1, int y0, int y1) {
            unsigned s[3] = {}, n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x, ++n) {
                    const uint32_t v = pic.rgb(x, y);
                    s[0] += (v >> 16) & 0xFF;
                    s[1] += (v >> 8) & 0xFF;
                    s[2] += v & 0xFF;
                }
            // Rounded to nearest: a sum of 5 over 2 pixels gives (5 + 1) / 2 = 3. n is never zero,
            // as the smallest half cell here is 4 by 4 pixels.
            return ((s[0] + n / 2) / n) << 16 | ((s[1] + n / 2) / n) << 8 | ((s[2] + n / 2) / n);
        };
        int bad = 0;
        for (int row = 0; row < 25; ++row)
            for (int col = 0; col < 80; ++col) {
                const int x0 = col * c.w / 80, x1 = (col + 1) * c.w / 80;
                // Each cell starts where the one above ends, so no line is lost or counted twice.
                // With 480 lines, row 0 has 0 to 8 above and 9 to 18 below.
                const int y0 = 2 * row * c.h / 50, y1 = (2 * row + 1) * c.h / 50, y2 = (2 * row + 2) * c.h / 50;
                const uint32_t up = avg(x0, x1, y0, y1), low = avg(x0, x1, y1, y2);
                const Shown got = emu.cell(col, row);
                // Equal halves may be drawn with any character whose colour matches the
                // background, since it can't be seen. Different halves need the upper half block,
                // with the upper colour in front.
                const bool ok = up == low ? (got.bg == low && (got.ch == ' ' || got.fg == low))
                                          : (got.ch == 0x2580 && got.fg == up && got.bg == low);
                if (!ok && ++bad < 5) ADD_FAILURE() << "cell " << col << "," << row;
            }
        EXPECT_EQ(bad, 0);
    }
}

TEST(TermGfx, ColoursQuantizeToTheTerminalsColours) {
    // The CGA colours are exactly the 16 colours, at their ANSI indexes.
    for (int pc = 0; pc < 16; ++pc)
        EXPECT_EQ(term_quantize(TERM_CGA_RGB[pc], TermColorMode::Ansi16), uint32_t(term_pc_to_ansi(pc)));
    // Black and white are expected in the colour cube, not among the first 16 indexes, which
    // terminals let users redefine.
    EXPECT_EQ(term_quantize(0x000000, TermColorMode::Indexed256), 16u);
    EXPECT_EQ(term_quantize(0xFFFFFF, TermColorMode::Indexed256), 231u);
    // The cube's levels are 0, 95, 135, 175, 215 and 255. This colour has steps 1, 2 and 3, so 16
    // + 36 * 1 + 6 * 2 + 3 = 67.
    EXPECT_EQ(term_quantize(0x5F87AF, TermColorMode::Indexed256), 67u);
    // The grey ramp starts at index 232 with level 8 and rises by 10: 128 is step 12, so 244.
    EXPECT_EQ(term_quantize(0x808080, TermColorMode::Indexed256), 244u);
    EXPECT_EQ(term_quantize(0x123456, TermColorMode::Direct), TERM_RGB | 0x123456u);
}

namespace {

// What a sixel picture written by term_gfx_sixel_area looks like: the raster
// size, the bands, and what comes around the image.
struct SixelShape {
    int w = 0, h = 0, bands = 0;
    bool trailing_new_line = false;
    std::string before, after;  // the bytes before the DCS and after its ST
};

// Without a complete picture the shape stays all zero and empty, which then fails the callers'
// size checks.
SixelShape sixel_shape(const std::string& out) {
    SixelShape s;
    const std::size_t dcs = out.find("\x1bP"), st = out.find("\x1b\\", dcs);
    if (dcs == std::string::npos || st == std::string::npos) return s;
    s.before = out.substr(0, dcs);
    s.after = out.substr(st + 2);
    const std::string body = out.substr(dcs, st - dcs);
    std::sscanf(body.c_str() + body.find('"'), "\"1;1;%d;%d", &s.w, &s.h);
    s.bands = 1;
    // A '-' moves to the next band and can't be sixel data, which lies between '?' and '~'. One
    // after the last band would be counted as a further band.
    for (char c : body) s.bands += c == '-';
    s.trailing_new_line = !body.empty() && body.back() == '-';
    return s;
}

}  // namespace

TEST(TermGfx, SixelAreaCoversTheCellsExactlyWithoutScrolling) {
    // xterm's 6 × 13 cells and mlterm's 10 × 22, on a terminal of exactly the
    // screen's rows (the image reaches its last row) or more.
    struct Case {
        int term_rows, sixel_mode, cw, ch;
        int height;        // of the image
        bool display;      // display mode switched on around it
        bool bottom_row;   // the last row in half-blocks below it
    };
    // Heights are whole rows of cells: 25 * 13 = 325 and 24 * 13 = 312, 25 * 22 = 550 and 24 * 22
    // = 528. The half-block row is expected in every 25-row case, even where the image covers it.
    const Case cases[] = {
        {25, 2, 6, 13, 325, true, true},     // display mode off: on around the image, all 25 rows
        {25, 1, 6, 13, 325, false, true},    // already on
        {25, 3, 10, 22, 550, false, true},   // always on
        {25, 0, 6, 13, 312, false, true},    // not known: the image would scroll, 24 rows and the last in half-blocks
        {25, 4, 10, 22, 528, false, true},   // always off: the same
        {30, 0, 6, 13, 325, false, false},   // room below: no scrolling anyway
        {30, 2, 10, 22, 550, true, false},
    };
    Picture pic(0x13, 320, 200, bands);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.term_rows << " rows, mode 80 = " << c.sixel_mode << ", " << c.cw << "x"
                                        << c.ch);
        TermSixelArea a;
        a.cell_w = c.cw;
        a.cell_h = c.ch;
        a.term_rows = c.term_rows;
        a.sixel_mode = c.sixel_mode;
        a.colors = TermColorMode::Direct;
        std::string out;
        term_gfx_sixel_area(pic.s, a, out);
        const SixelShape s = sixel_shape(out);
        EXPECT_EQ(s.w, 80 * c.cw);
        EXPECT_EQ(s.h, c.height);
        // 325 rows make 54 full bands and one row more, so 330 / 6 = 55; 312 rows make exactly 52.
        EXPECT_EQ(s.bands, (c.height + 5) / 6) << "the last band partly filled, none beyond";
        EXPECT_FALSE(s.trailing_new_line) << "no new line after the last band";
        // The last cursor home is the one that places the image; whatever was written earlier may
        // contain others. Between it and the picture only the mode switch may stand.
        const std::size_t home = s.before.rfind("\x1b[H");
        ASSERT_NE(home, std::string::npos);
        EXPECT_EQ(s.before.substr(home), c.display ? "\x1b[H\x1b[?80h" : "\x1b[H");
        EXPECT_EQ(s.after, c.display ? "\x1b[?80l" : "");
        // The last row, written before the image, in half-blocks of the
        // picture's bottom.
        Emulator emu;
        // Only the text ahead of the picture is fed in, so row 24 shows the half blocks as they
        // are before the image is drawn.
        emu.feed(s.before);
        if (!c.bottom_row) {
            EXPECT_EQ(s.before.find("\x1b[25H"), std::string::npos);
            continue;
        }
        std::vector<TermCell> cells;
        term_gfx_halfblocks(pic.s, TermColorMode::Direct, 80, 25, cells);
        for (int col = 0; col < 80; col += 13) {
            const TermCell& want = cells[std::size_t(24 * 80 + col)];
            // The mask drops the TERM_RGB flag that direct colours carry, leaving the plain 24
            // bits that the emulator reports.
            EXPECT_EQ(emu.cell(col, 24).bg, want.bg & 0xFFFFFF) << col;
        }
    }
}

TEST(TermGfx, SixelAreaDecodesToThePictureOverEveryPixelRow) {
    if (std::system("command -v sixel2png >/dev/null 2>&1") != 0) GTEST_SKIP() << "sixel2png (libsixel-bin) missing";
    Picture pic(0x13, 320, 200, many_colours);
    TermSixelArea a;
    a.cell_w = 6;
    a.cell_h = 13;
    a.sixel_mode = 2;
    std::string out;
    term_gfx_sixel_area(pic.s, a, out);
    const std::size_t dcs = out.find("\x1bP"), st = out.find("\x1b\\", dcs);
    const std::string in = temp_path("area.six"), png = temp_path("area.png");
    // Cuts out the picture alone, terminator included, without the cursor and mode sequences
    // around it.
    std::ofstream(in, std::ios::binary) << out.substr(dcs, st + 2 - dcs);
    ASSERT_EQ(std::system(("sixel2png -i '" + in + "' -o '" + png + "' 2>/dev/null").c_str()), 0);
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(read_png(png, w, h, rgb));
    std::remove(in.c_str());
    std::remove(png.c_str());
    ASSERT_EQ(w, 480);
    ASSERT_EQ(h, 325);
    // Row 312 is the first of the 25th text row (24 * 13), 318 starts the last full band, and 324
    // is alone in band 55.
    for (int y : {0, 311, 312, 318, 324})  // the last rows, the last band's one row included
        for (int x = 0; x < w; x += 7)
            ASSERT_LE(channel_diff(pic.rgb(x * 320 / 480, y * 200 / 325), &rgb[std::size_t(3 * (y * w + x))]), 3)
                << x << "," << y;
}

TEST(TermGfx, CellSizesBeyondSenseAreNotBelieved) {
    struct Case {
        int w, h;
        bool ok;
    };
    // Both ends of the accepted ranges, 2 to 64 wide and 4 to 128 high, and then one step past
    // each end with the other value still valid, so that each limit is tested by itself.
    const Case cases[] = {
        {6, 13, true},   {10, 22, true},   {9, 20, true},      {2, 4, true},       {64, 128, true},
        {1, 4, false},   {2, 3, false},    {65, 128, false},   {64, 129, false},   {0, 0, false},
        {819, 2621, false},  // 65535 × 65535 pixels over 80 × 25 cells
    };
    for (const Case& c : cases) EXPECT_EQ(term_gfx_cell_ok(c.w, c.h), c.ok) << c.w << "x" << c.h;
}
