// The video BIOS in graphics modes: pixels, characters drawn from the font,
// scrolling; the palettes and the font itself.
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "frakt/pc/pc.h"
#include "video_fixture.h"

namespace {

// Checks graphics output by drawing through the BIOS and reading back through three routes: the
// BIOS pixel call, video memory and the screen snapshot. Tables hold the expected sizes, colours
// and font rows, and most tests set a mode first, which also clears the picture. The later tests
// compare palettes and read font files, which partly works without a running PC.
struct GraphicsMode {
    uint8_t mode;
    int width, height, colors, char_height;
};
const GraphicsMode GRAPHICS_MODES[] = {
    {0x04, 320, 200, 4, 8},   {0x05, 320, 200, 4, 8},    {0x06, 640, 200, 2, 8},
    {0x0D, 320, 200, 16, 8},  {0x0E, 640, 200, 16, 8},   {0x0F, 640, 350, 4, 14},
    {0x10, 640, 350, 16, 14}, {0x11, 640, 480, 2, 16},   {0x12, 640, 480, 16, 16},
    {0x13, 320, 200, 256, 8},
};

// Packs the three bytes as RRGGBB, so that expected colours can be written as hex numbers.
uint32_t rgb(const PcRgb& e) { return uint32_t(e[0]) << 16 | uint32_t(e[1]) << 8 | e[2]; }

}  // namespace

TEST_F(VideoTest, PixelsInEveryGraphicsMode) {
    for (const auto& m : GRAPHICS_MODES) {
        SCOPED_TRACE(testing::Message() << "mode " << int(m.mode));
        set_mode(m.mode);
        // Colour counts are powers of two, so the highest colour is also the mask: with 4 colours
        // it is 3, and 7Fh is stored as 3.
        const uint8_t top = static_cast<uint8_t>(m.colors - 1);
        const int w = m.width, h = m.height;
        put_pixel(0, 0, top);
        put_pixel(static_cast<uint16_t>(w - 1), static_cast<uint16_t>(h - 1), 1);
        put_pixel(static_cast<uint16_t>(w / 2), static_cast<uint16_t>(h / 3), 0x7F);  // masked to the colours
        EXPECT_EQ(get_pixel(0, 0), top);
        EXPECT_EQ(get_pixel(static_cast<uint16_t>(w - 1), static_cast<uint16_t>(h - 1)), 1);
        EXPECT_EQ(get_pixel(static_cast<uint16_t>(w / 2), static_cast<uint16_t>(h / 3)), 0x7F & top);
        // The neighbour of a drawn pixel stays 0, even where several pixels share one byte.
        EXPECT_EQ(get_pixel(1, 0), 0);
        // Outside the screen nothing is written and 0 is read.
        put_pixel(static_cast<uint16_t>(w), 0, 1);
        put_pixel(0, static_cast<uint16_t>(h), 1);
        put_pixel(0xFFFF, 0xFFFF, 1);
        EXPECT_EQ(get_pixel(static_cast<uint16_t>(w), 0), 0);
        // A write at x = w that was not refused would show up here, at the start of the next row.
        EXPECT_EQ(get_pixel(0, 1), 0);
        PcScreen s = screen();
        ASSERT_NE(s.pixels, nullptr);
        EXPECT_EQ(s.pixels[0], top);
        // The snapshot has one byte per pixel and w bytes per row in every mode, however the video
        // memory is laid out.
        EXPECT_EQ(s.pixels[(h - 1) * w + (w - 1)], 1);
        EXPECT_EQ(s.pixels[w], 0);  // (0, 1): the row below the first
        // Setting the mode again clears it.
        set_mode(m.mode);
        EXPECT_EQ(get_pixel(0, 0), 0);
    }
}

TEST_F(VideoTest, Mode19PixelsAreTheMemoryAtA000) {
    set_mode(0x13);
    put_pixel(5, 3, 200);
    EXPECT_EQ(pc_peekb(0xA000, 3 * 320 + 5), 200);
    // Offset 199 * 320 + 319 = 63999 is the last pixel of the picture.
    pc_pokeb(0xA000, 199 * 320 + 319, 77);
    EXPECT_EQ(get_pixel(319, 199), 77);
    // With XOR the second write would bring the pixel back to 0.
    put_pixel(6, 3, 0x85);  // no XOR with 256 colours
    put_pixel(6, 3, 0x85);
    EXPECT_EQ(get_pixel(6, 3), 0x85);
    // In this mode the snapshot points straight at video memory instead of at a converted copy.
    EXPECT_EQ(screen().pixels, pc_mem(0xA000, 0));
    // Setting it again clears the whole picture; bit 7 keeps it.
    set_mode(0x93);
    // 93h is mode 13h with bit 7 set, so the pixel drawn before is still there.
    EXPECT_EQ(get_pixel(5, 3), 200);
    set_mode(0x13);
    EXPECT_EQ(get_pixel(5, 3), 0);
    // The last byte held 77, so the clearing has to reach the very end.
    EXPECT_EQ(pc_peekb(0xA000, 63999), 0);
}

TEST_F(VideoTest, Bit7XorsInTheFewerColourModes) {
    // Bit 7 asks for XOR with the remaining bits: 3 with 85h gives 3 ^ 5 = 6, and 0Fh with 8Fh
    // gives 0. In four colours, 1 with 83h gives 1 ^ 3 = 2.
    struct Case {
        uint8_t mode, before, colour, after;
    } cases[] = {
        {0x12, 0x03, 0x85, 0x06}, {0x12, 0x0F, 0x8F, 0x00}, {0x10, 0x00, 0x8A, 0x0A},
        {0x0D, 0x05, 0x05, 0x05},  // without bit 7 the colour is just set
        {0x04, 0x01, 0x83, 0x02}, {0x06, 0x01, 0x81, 0x00}, {0x11, 0x00, 0x81, 0x01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " colour " << int(c.colour));
        set_mode(c.mode);
        put_pixel(10, 10, c.before);
        put_pixel(10, 10, c.colour);
        EXPECT_EQ(get_pixel(10, 10), c.after);
    }
}

TEST_F(VideoTest, FullBlockFillsExactlyOneCellAtEveryCharacterHeight) {
    for (uint8_t mode : {0x13, 0x0E, 0x10, 0x12}) {
        // The cell height comes from the mode table: the modes here cover 8, 14 and 16 rows.
        const PcVideoMode* info = pc_video_mode_info(mode);
        ASSERT_NE(info, nullptr);
        const int ch = info->char_height;
        SCOPED_TRACE(testing::Message() << "mode " << int(mode));
        set_mode(mode);
        // Column 2, row 1 puts the cell at x 16 to 23 and y ch to 2 * ch - 1.
        cursor_to(0, 2, 1);
        // Function 09h takes the character in AL, here the full block DBh, the colour in BL and
        // the repeat count in CX.
        bios(0x0900 | 0xDB, 0x0B, 1);
        // The scan covers three character rows and five columns, so ink spilling into a
        // neighbouring cell on any side is found.
        for (int y = 0; y < 3 * ch; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inside = x >= 16 && x < 24 && y >= ch && y < 2 * ch;
                ASSERT_EQ(get_pixel(uint16_t(x), uint16_t(y)), inside ? 0x0B : 0) << x << "," << y;
            }
        EXPECT_EQ(bios(0x0300).dx, 0x0102);  // not moved
    }
}

TEST_F(VideoTest, GlyphsDropFontRowsToFitTheCell) {
    const uint8_t* font = pc_font_8x16();
    // source lists the font row shown on each screen row. Eight rows take every second one, y * 2
    // + 1; fourteen leave out the first and the last, y + 1; sixteen take them all.
    struct Case {
        uint8_t mode;
        int height;
        int source[16];
    } cases[] = {
        {0x13, 8, {1, 3, 5, 7, 9, 11, 13, 15}},
        {0x10, 14, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {0x12, 16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode));
        set_mode(c.mode);
        cursor_to(0, 1, 0);
        bios(0x0900 | 'A', 0x0E, 1);
        for (int y = 0; y < c.height; ++y) {
            EXPECT_EQ(pc_font_source_row(c.height, y), c.source[y]);
            for (int x = 0; x < 8; ++x) {
                // A glyph is 16 bytes, one per row, with bit 7 as the leftmost pixel.
                const bool on = font['A' * 16 + c.source[y]] & (0x80 >> x);
                ASSERT_EQ(get_pixel(uint16_t(8 + x), uint16_t(y)), on ? 0x0E : 0) << x << "," << y;
            }
        }
        // Read back as the same character, in its colour.
        Regs r = bios(0x0800);
        EXPECT_EQ(r.al(), 'A');
        EXPECT_EQ(r.ah(), 0x0E);
    }
}

TEST_F(VideoTest, GraphicsCharacterOutputBackgroundAndXor) {
    set_mode(0x12);
    put_pixel(0, 0, 9);  // inside the cell: the background covers it
    put_pixel(8, 0, 9);  // the next cell: kept
    cursor_to(0, 0, 0);
    // A space has no ink, so its cell becomes all background, colour 0.
    bios(0x0900 | ' ', 0x0F, 1);
    EXPECT_EQ(get_pixel(0, 0), 0);
    EXPECT_EQ(get_pixel(8, 0), 9);
    // XOR draws the glyph over what is there and a second time removes it.
    cursor_to(0, 1, 0);
    bios(0x0900 | 0xDB, 0x03, 1);
    // Colour 85h is XOR with 5: where the letter has ink the block's 3 becomes 3 ^ 5 = 6,
    // elsewhere it stays 3.
    bios(0x0900 | 'A', 0x85, 1);
    const uint8_t* font = pc_font_8x16();
    for (int x = 0; x < 8; ++x) {
        const bool on = font['A' * 16 + 5] & (0x80 >> x);
        EXPECT_EQ(get_pixel(uint16_t(8 + x), 5), on ? 0x06 : 0x03);
    }
    // The same call again gives 6 ^ 5 = 3, which restores the block.
    bios(0x0900 | 'A', 0x85, 1);
    EXPECT_EQ(get_pixel(8, 5), 3);
    EXPECT_EQ(get_pixel(15, 15), 3);
    // A count runs on through the cells to the next row and stops at the end.
    cursor_to(0, 79, 29);
    // The cursor is in the last of 80 by 30 cells, so of the five characters only one fits. The
    // other four must not continue at the top left.
    bios(0x0900 | 0xDB, 0x02, 5);
    EXPECT_EQ(get_pixel(639, 479), 2);
    EXPECT_EQ(get_pixel(0, 0), 0);
    // A cursor beyond the last column (40 in a 320-pixel mode) draws nothing,
    // not even in the next row.
    set_mode(0x04);
    // Counted on linearly, column 50 of row 3 would be column 10 of row 4, so the whole screen is
    // checked rather than one cell.
    cursor_to(0, 50, 3);
    bios(0x0900 | 0xDB, 0x03, 1);
    for (uint16_t y = 0; y < 200; ++y)
        for (uint16_t x = 0; x < 320; ++x) ASSERT_EQ(get_pixel(x, y), 0) << x << "," << y;
}

TEST_F(VideoTest, GraphicsScrollMovesWholeCharacterRows) {
    set_mode(0x13);
    put_pixel(20, 9, 5);    // cell row 1
    put_pixel(20, 199, 6);  // last cell row
    // Scrolls up one row, with BH as the fill colour. CX is the top left cell and DX the bottom
    // right: 1827h is row 24, column 39, so the window is the whole screen.
    bios(0x0601, 0x0C00, 0x0000, 0x1827);
    // A character row is 8 pixels high here, so y = 9 moves to 1 and y = 199 to 191.
    EXPECT_EQ(get_pixel(20, 1), 5);
    EXPECT_EQ(get_pixel(20, 9), 0);
    EXPECT_EQ(get_pixel(20, 191), 6);
    EXPECT_EQ(get_pixel(20, 199), 0x0C);  // the freed row in colour BH
    EXPECT_EQ(get_pixel(319, 192), 0x0C);
    // Down two rows is 16 pixels: the point at y = 1 arrives at 17, and rows 0 to 15 are filled
    // with colour 0.
    bios(0x0702, 0x0000, 0x0000, 0x1827);
    EXPECT_EQ(get_pixel(20, 17), 5);
    EXPECT_EQ(get_pixel(20, 15), 0);
    // A window: only its cells move.
    set_mode(0x12);
    put_pixel(16, 16, 7);  // cell (2, 1)
    put_pixel(0, 16, 8);   // cell (0, 1), outside the window
    // The window runs from column 1, row 0 to column 3, row 2, which is x 8 to 31 and y 0 to 47
    // with 16-pixel rows.
    bios(0x0601, 0x0100, 0x0001, 0x0203);
    EXPECT_EQ(get_pixel(16, 0), 7);
    EXPECT_EQ(get_pixel(16, 16), 0);
    // The freed bottom row covers y 32 to 47 in colour 1, while the points at x = 0 and x = 32 lie
    // just outside the window.
    EXPECT_EQ(get_pixel(16, 47), 1);
    EXPECT_EQ(get_pixel(0, 16), 8);
    EXPECT_EQ(get_pixel(32, 47), 0);
}

TEST_F(VideoTest, TextModeHasNoPixels) {
    put_pixel(3, 3, 7);
    // The pixel call must leave the cell at column 3, row 3 a blank with attribute 07h; it would
    // be the first one hit if the coordinates were taken as a cell.
    EXPECT_EQ(pc_peekw(0xB800, (3 * 80 + 3) * 2), 0x0720);
    EXPECT_EQ(get_pixel(3, 3), 0);
    EXPECT_EQ(screen().pixels, nullptr);
}

TEST_F(VideoTest, Mode19StartsWithTheVgaDefaultPalette) {
    set_mode(0x13);
    const PcRgb* p = screen().palette;
    ASSERT_NE(p, nullptr);
    // The samples follow the palette's layout: 16 EGA colours, 16 greys, then nine runs of 24 hues
    // from entry 32 to 247, in three brightnesses with three saturations each. Entries 248 to 255
    // are black. Samples sit at the start of each run and at the borders between the parts.
    struct Case {
        int index;
        uint32_t colour;
    } cases[] = {
        {0, 0x000000},  {1, 0x0000AA},  {6, 0xAA5500},  {7, 0xAAAAAA},  {8, 0x555555},
        {14, 0xFFFF55}, {15, 0xFFFFFF}, {16, 0x000000}, {17, 0x141414}, {24, 0x717171},
        {31, 0xFFFFFF}, {32, 0x0000FF}, {36, 0xFF00FF}, {40, 0xFF0000}, {44, 0xFFFF00},
        {48, 0x00FF00}, {52, 0x00FFFF}, {55, 0x0040FF}, {56, 0x7D7DFF}, {57, 0x9D7DFF},
        {80, 0xB6B6FF}, {104, 0x000071}, {128, 0x383871}, {152, 0x505071}, {176, 0x000040},
        {200, 0x202040}, {224, 0x2C2C40}, {247, 0x2C3040}, {248, 0x000000}, {255, 0x000000},
    };
    for (const auto& c : cases) EXPECT_EQ(rgb(p[c.index]), c.colour) << "entry " << c.index;
    const PcRgb* dac = pc_palette_vga_dac();
    EXPECT_EQ(rgb(dac[6]), 0x2A1500u);
    EXPECT_EQ(rgb(dac[32]), 0x00003Fu);
    // The DAC holds 6-bit values, 0 to 63, widened to 0 to 255 by whole-number division: 2Ah is
    // 42, and 42 * 255 / 63 = 170 = AAh.
    for (int i = 0; i < 256; ++i)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(p[i][k], dac[i][k] * 255 / 63) << i;
}

TEST_F(VideoTest, PalettesOfTheOtherModes) {
    // Entry 6 is brown, AA5500, and not the dark yellow AAAA00 that the pattern of the other
    // entries would give.
    const uint32_t ega[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                              0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (uint8_t mode : {0x03, 0x0D, 0x0E, 0x10, 0x12}) {
        set_mode(mode);
        const PcRgb* p = screen().palette;
        for (int i = 0; i < 16; ++i) EXPECT_EQ(rgb(p[i]), ega[i]) << "mode " << int(mode) << " entry " << i;
    }
    struct Case {
        uint8_t mode;
        uint32_t colours[4];
        int count;
    } cases[] = {
        {0x04, {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF}, 4},
        {0x05, {0x000000, 0x55FFFF, 0xFF55FF, 0xFFFFFF}, 4},
        {0x06, {0x000000, 0xFFFFFF}, 2},
        {0x11, {0x000000, 0xFFFFFF}, 2},
    };
    for (const auto& c : cases) {
        set_mode(c.mode);
        const PcRgb* p = screen().palette;
        // The two-colour modes compare only count entries; the rest of their row in the table is
        // just zero filling.
        for (int i = 0; i < c.count; ++i) EXPECT_EQ(rgb(p[i]), c.colours[i]) << "mode " << int(c.mode);
    }
    // Mode 08h has no palette, and the answer is null, so callers must check before indexing.
    EXPECT_EQ(pc_palette_for_mode(0x08, false), nullptr);
}

TEST_F(VideoTest, MonochromeMonitorShowsLuminance) {
    const PcRgb* grey = pc_palette_for_mode(0x13, true);
    const PcRgb* colour = pc_palette_for_mode(0x13, false);
    // The greys weigh red, green and blue at about 30, 59 and 11 percent. Entry 1 is blue AAh, 170
    // * 0.11 = 19 = 13h; entry 2 is green, 170 * 0.59 = 100 = 64h.
    struct Case {
        int index;
        uint32_t grey;
    } cases[] = {{0, 0x000000}, {1, 0x131313}, {2, 0x646464}, {4, 0x333333}, {7, 0xAAAAAA}, {15, 0xFFFFFF}};
    for (const auto& c : cases) EXPECT_EQ(rgb(grey[c.index]), c.grey) << c.index;
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(grey[i][0], grey[i][1]) << i;
        ASSERT_EQ(grey[i][1], grey[i][2]) << i;
        if (rgb(colour[i]) == 0) {
            ASSERT_EQ(grey[i][0], 0) << i;
        }
    }
    // Green looks brighter than red, red brighter than blue.
    EXPECT_GT(grey[48][0], grey[40][0]);
    EXPECT_GT(grey[40][0], grey[32][0]);
}

TEST(VideoFont, CodePage437Glyphs) {
    std::string error;
    // No PC is started in this test, so it loads the font itself before using the table.
    ASSERT_TRUE(pc_font_load(error)) << error;
    const uint8_t* font = pc_font_8x16();
    int block = 0, blank = 0, letter = 0;
    for (int row = 0; row < 16; ++row) {
        // Each comparison adds 1 when true, so the sums count matching rows out of 16.
        block += font[0xDB * 16 + row] == 0xFF;
        blank += font[0x20 * 16 + row] == 0x00;
        letter += font['A' * 16 + row] != 0;
    }
    EXPECT_EQ(block, 16);
    EXPECT_EQ(blank, 16);
    EXPECT_GE(letter, 6);
    // The upper half block (DFh) has its ink on top, the lower (DCh) below.
    EXPECT_EQ(font[0xDF * 16 + 0], 0xFF);
    EXPECT_EQ(font[0xDF * 16 + 15], 0x00);
    EXPECT_EQ(font[0xDC * 16 + 15], 0xFF);
    // The left half block (DDh): bit 7 is the leftmost pixel.
    EXPECT_EQ(font[0xDD * 16 + 8], 0xF0);
}

// Writes small font files into a temporary folder and feeds them to the font reader. The choice of
// font file is shared by the whole process, so TearDown puts the default back before the folder
// goes; otherwise later tests would look for a deleted file.
class VideoFontFile : public ::testing::Test {
protected:
    std::filesystem::path dir_ = std::filesystem::path(::testing::TempDir()) /
                                 ("video_font_" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir_); }
    void TearDown() override {
        pc_font_use_file_for_tests(nullptr);
        std::filesystem::remove_all(dir_);
    }
    // Returns the full path, since the tests also look for it in the error messages.
    std::string write(const std::string& name, const std::string& bytes, bool gzip) {
        const std::string path = (dir_ / name).string();
        if (gzip) {
            gzFile f = gzopen(path.c_str(), "wb");
            gzwrite(f, bytes.data(), static_cast<unsigned>(bytes.size()));
            gzclose(f);
        } else {
            FILE* f = std::fopen(path.c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path;
    }
    static std::string psf(uint8_t mode, uint8_t height, std::size_t glyph_bytes, char fill) {
        // The header of a version 1 PSF font: two magic bytes, the mode byte and the bytes per
        // glyph. In the mode byte, bit 0 means 512 glyphs and bit 1 a Unicode table.
        std::string s = {'\x36', '\x04', static_cast<char>(mode), static_cast<char>(height)};
        return s + std::string(glyph_bytes, fill);
    }
};

TEST_F(VideoFontFile, ReadsPlainAndCompressedFonts) {
    uint8_t out[4096];
    std::string error;
    for (bool gzip : {true, false}) {
        // Cleared for each round, so the plain file cannot pass on what the compressed one left
        // behind.
        std::memset(out, 0, sizeof out);
        // 512 glyphs with a Unicode table: the first 256 are taken.
        std::string bytes = psf(0x03, 16, 4096, '\x5A') + std::string(4096, '\x11');
        ASSERT_TRUE(pc_font_read(write(gzip ? "a.psf.gz" : "a.psf", bytes, gzip).c_str(), out, error)) << error;
        EXPECT_EQ(out[0], 0x5A);
        // 256 glyphs of 16 bytes end at index 4095. The second half of the file is filled with
        // 11h, so 5Ah here shows that only the first half was taken.
        EXPECT_EQ(out[4095], 0x5A);
    }
}

TEST_F(VideoFontFile, RefusesWhatIsNoFont) {
    // Each entry fails for one reason. The 8-row font has its full 256 * 8 = 2048 bytes, so only
    // its height is wrong; the short one has the right height but 4000 of the 4096 bytes needed.
    // The psf2 entry starts with the magic number of PSF version 2, which is not accepted.
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty", "", "not a PSF"},
        {"text", "hello, world, this is not a font", "not a PSF"},
        {"psf2", std::string("\x72\xb5\x4a\x86", 4) + std::string(5000, '\0'), "not a PSF"},
        {"rows8", psf(0x00, 8, 2048, '\0'), "8 rows"},
        {"short", psf(0x00, 16, 4000, '\0'), "too short"},
    };
    uint8_t out[4096];
    // A marker value: a refused file must leave the caller's buffer as it was.
    std::memset(out, 0x77, sizeof out);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const std::string path = write(c.name, c.bytes, true);
        EXPECT_FALSE(pc_font_read(path.c_str(), out, error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_EQ(out[0], 0x77);  // nothing half read
    }
}

TEST_F(VideoFontFile, MissingFontStopsThePcWithAClearMessage) {
    const std::string missing = (dir_ / "no-such-font.psf.gz").string();
    // Has to be set before pc_init, which loads the font while starting.
    pc_font_use_file_for_tests(missing.c_str());
    PcConfig config;
    config.getenv = [](const char*) -> const char* { return nullptr; };
    std::string error;
    EXPECT_FALSE(pc_init(config, error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    // With the file back the next machine starts.
    pc_font_use_file_for_tests(nullptr);
    error.clear();
    EXPECT_TRUE(pc_init(config, error)) << error;
    // A full first row in the block glyph shows that the failed start did not leave an empty font
    // behind.
    EXPECT_EQ(pc_font_8x16()[0xDB * 16], 0xFF);
    pc_shutdown();
}
