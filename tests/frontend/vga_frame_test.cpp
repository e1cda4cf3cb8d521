// The window's picture of the PC, drawn at the adapter's resolution: glyphs,
// the ninth dot column, colours and blinking, the monochrome attributes, the
// cursor's shape, the mouse cursor, graphics palettes, and where the picture
// stands in a window.
#include <gtest/gtest.h>

#include <vector>

#include "frontend/vga_frame.h"
#include "pc/bios/video.h"

namespace {

// Each test builds a PcScreen by hand, takes it into a VgaScreen with vga_screen_keep, draws that
// with vga_render and reads single pixels back out of the resulting vector. TextScreen and
// GraphicsScreen own the bytes their PcScreen points to, so they have to live as long as the
// screen is in use. Later tests compare the kept screen with a changed PcScreen to get the
// rectangle to repaint, which is why the changes are asked for before the new state is kept. The
// last group covers plain geometry: blink times, the 4:3 rectangle, window points and scaling.
constexpr uint32_t BLACK = 0xFF000000u;
const uint32_t CGA[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                          0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// Frame pixels carry FFh in the top byte, so the table's colour gets it too and can be compared
// whole: cga(1) is FF0000AAh.
uint32_t cga(int i) { return 0xFF000000u | CGA[i]; }

// A blank 80 × 25 screen of the mode (3 colour, 7 monochrome), cursor hidden.
struct TextScreen {
    // Two bytes a cell, character then attribute, row after row. s.cells points into this vector,
    // so it must not be resized, and a copy of the struct would still point at the original's
    // cells.
    std::vector<uint8_t> cells = std::vector<uint8_t>(80 * 25 * 2);
    PcScreen s;
    explicit TextScreen(uint8_t mode = 3) {
        for (std::size_t i = 0; i < cells.size(); i += 2) {
            cells[i] = ' ';
            cells[i + 1] = 0x07;
        }
        s.mode = mode;
        s.mono = mode == 7;
        s.text = true;
        s.cols = 80;
        s.rows = 25;
        s.cells = cells.data();
        s.cursor_visible = false;
        s.palette = pc_palette_for_mode(mode, s.mono);
    }
    // The cell at column 3, row 2 is number 2 * 80 + 3 = 163, so its character is byte 326 and its
    // attribute byte 327. The column must stay within 0 to 79 and the row within 0 to 24.
    void put(int col, int row, uint8_t ch, uint8_t attr) {
        cells[std::size_t(row * 80 + col) * 2] = ch;
        cells[std::size_t(row * 80 + col) * 2 + 1] = attr;
    }
    // Keeps the screen afresh on each call, so a test may change s or the cells and call again to
    // see the new state. The first blink flag is the cursor's, the second the characters'.
    std::vector<uint32_t> frame(VgaBlink blink = {}) const {
        VgaScreen kept;
        vga_screen_keep(kept, s);
        std::vector<uint32_t> f;
        vga_render(kept, blink, f);
        return f;
    }
};

// A 320 × 200 screen of mode 13h with its default palette, every pixel `fill`.
struct GraphicsScreen {
    // One palette index a byte, 320 to a row. As in TextScreen, s points into this vector.
    std::vector<uint8_t> pixels;
    PcScreen s;
    explicit GraphicsScreen(uint8_t fill = 0) : pixels(320 * 200, fill) {
        s.mode = 0x13;
        s.text = false;
        s.width = 320;
        s.height = 200;
        s.pixels = pixels.data();
        s.palette = pc_palette_for_mode(0x13, false);
    }
};

// Only for text frames, whose rows are 720 pixels long. The graphics tests index with their own
// width.
uint32_t at(const std::vector<uint32_t>& f, int x, int y) { return f[std::size_t(y) * 720 + std::size_t(x)]; }

// The 9 × 16 dots of the cell: 1 where the foreground shows.
std::vector<int> cell_dots(const std::vector<uint32_t>& f, int col, int row, uint32_t fg) {
    std::vector<int> dots;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 9; ++x) dots.push_back(at(f, col * 9 + x, row * 16 + y) == fg);
    return dots;
}

// What the font says the cell shows, with the ninth column as given.
std::vector<int> font_dots(uint8_t ch, bool ninth_repeats) {
    const uint8_t* glyph = pc_font_8x16() + ch * 16;
    std::vector<int> dots;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 8; ++x) dots.push_back((glyph[y] >> (7 - x)) & 1);
        dots.push_back(ninth_repeats ? glyph[y] & 1 : 0);
    }
    return dots;
}

// Rows of the cell where all nine dots have this colour.
std::vector<int> solid_rows(const std::vector<uint32_t>& f, int col, int row, uint32_t c) {
    std::vector<int> rows;
    for (int y = 0; y < 16; ++y) {
        bool all = true;
        for (int x = 0; x < 9; ++x) all = all && at(f, col * 9 + x, row * 16 + y) == c;
        if (all) rows.push_back(y);
    }
    return rows;
}

}  // namespace

TEST(VgaFrame, TextFrameIs720By400AndCellsShowTheFontInTheAttributeColours) {
    TextScreen t;
    t.put(3, 2, 'A', 0x1E);  // yellow on blue
    VgaScreen kept;
    vga_screen_keep(kept, t.s);
    int w, h;
    // 80 columns of 9 dots make 720, 25 rows of 16 lines make 400.
    vga_frame_size(kept, w, h);
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 400);
    auto f = t.frame();
    ASSERT_EQ(f.size(), 720u * 400u);
    EXPECT_EQ(cell_dots(f, 3, 2, cga(14)), font_dots('A', false));
    // Every dot of the cell is either the foreground or the background.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 9; ++x) {
            // 27 is 3 * 9 and 32 is 2 * 16, the cell's top left pixel.
            uint32_t c = at(f, 27 + x, 32 + y);
            EXPECT_TRUE(c == cga(14) || c == cga(1)) << x << "," << y;
        }
    EXPECT_EQ(at(f, 27 + 8, 32), cga(1));  // the ninth column of a letter is background
    EXPECT_EQ(at(f, 0, 0), cga(0));
}

TEST(VgaFrame, NinthColumnRepeatsTheEighthOnlyForTheLineCharacters) {
    struct Case {
        uint8_t ch;
        bool repeats;
    };
    // C0h and DFh are the two ends of the range that repeats; BFh and E0h lie just outside it. B3h
    // is a line character too, but a vertical one below the range, so its ninth column stays
    // background.
    const Case cases[] = {{0xC4, true}, {0xC0, true}, {0xDB, true}, {0xDF, true}, {0xCD, true},
                          {'A', false}, {0xBF, false}, {0xB3, false}, {0xE0, false}, {0xFE, false}};
    for (const Case& c : cases) {
        TextScreen t;
        t.put(10, 5, c.ch, 0x0F);
        auto f = t.frame();
        EXPECT_EQ(cell_dots(f, 10, 5, cga(15)), font_dots(c.ch, c.repeats)) << "char " << std::hex << int(c.ch);
    }
    // A horizontal line runs on through the ninth column into the next cell.
    TextScreen t;
    t.put(0, 0, 0xC4, 0x07);
    t.put(1, 0, 0xC4, 0x07);
    auto f = t.frame();
    const uint8_t* glyph = pc_font_8x16() + 0xC4 * 16;
    int line = -1;
    // Only a row of FFh will do, as its eighth dot must be set for the ninth to repeat it.
    for (int y = 0; y < 16; ++y)
        if (glyph[y] == 0xFF) line = y;
    // Stops the test when there is no such row, since at() would otherwise be asked for y = -1.
    ASSERT_GE(line, 0) << "the font's C4h has a full row";
    // 18 pixels are two cells, so x = 8 and x = 17 are the ninth columns that close the gaps.
    for (int x = 0; x < 18; ++x) EXPECT_EQ(at(f, x, line), cga(7)) << x;
}

TEST(VgaFrame, BitSevenBlinksTheCharacterAndLeavesEightBackgrounds) {
    TextScreen t;
    t.put(0, 0, 0xDB, 0x8E);  // blinking yellow on black
    // F0h has bit 7 set, 7 in bits 4 to 6 and 0 in the low four bits. Bit 7 therefore counts as
    // blinking and adds nothing to the background.
    t.put(1, 0, 0xDB, 0xF0);  // black on (blinking) grey: the background is 7, not 15
    t.put(2, 0, 0xDB, 0x0E);  // steady
    // The full block makes the probed dot (4, 8) of each cell a foreground dot. When the
    // characters are off, a blinking cell shows its background there, and the steady one must not
    // change.
    auto on = t.frame({true, true});
    auto off = t.frame({true, false});
    EXPECT_EQ(at(on, 4, 8), cga(14));
    EXPECT_EQ(at(off, 4, 8), cga(0));
    EXPECT_EQ(at(on, 9 + 4, 8), cga(0));
    EXPECT_EQ(at(off, 9 + 4, 8), cga(7));
    EXPECT_EQ(at(on, 18 + 4, 8), cga(14));
    EXPECT_EQ(at(off, 18 + 4, 8), cga(14));
}

TEST(VgaFrame, MonochromeDisplayShowsItsFiveKindsOfText) {
    const PcRgb* grey = pc_palette_for_mode(7, true);
    // The palette entry's red, green and blue bytes are packed in that order below the opaque top
    // byte, as in the frame's pixels.
    const uint32_t normal = 0xFF000000u | (grey[7][0] << 16) | (grey[7][1] << 8) | grey[7][2];
    const uint32_t intense = 0xFF000000u | (grey[15][0] << 16) | (grey[15][1] << 8) | grey[15][2];
    // With equal shades the normal and intense cases could not be told apart.
    ASSERT_NE(normal, intense);
    struct Case {
        const char* what;
        uint8_t attr;
        uint32_t fg, bg;
        bool underline;
    };
    // In 1Eh bit 3 is set, so the text is intense. Its low three bits are 6, not 1, so there is no
    // underline, and its background bits are not those of reverse, so the background stays black.
    const Case cases[] = {
        {"normal", 0x07, normal, BLACK, false},
        {"intense", 0x0F, intense, BLACK, false},
        {"underline", 0x01, normal, BLACK, true},
        {"intense underline", 0x09, intense, BLACK, true},
        {"reverse", 0x70, BLACK, normal, false},
        {"invisible", 0x00, BLACK, BLACK, false},
        {"colour bits show as normal", 0x1E, intense, BLACK, false},
    };
    for (const Case& c : cases) {
        TextScreen t(7);
        t.put(5, 5, 0xDB, c.attr);  // full block: every dot but the underline row is foreground
        t.put(6, 5, ' ', c.attr);
        auto f = t.frame();
        // Cell (5, 5) starts at (45, 80) and the blank beside it at (54, 80). Three lines down is
        // well clear of the underline, so the blank shows pure background there.
        EXPECT_EQ(at(f, 45 + 3, 80 + 3), c.fg) << c.what;
        EXPECT_EQ(at(f, 54 + 3, 80 + 3), c.bg) << c.what;
        // The blank shows the underline in the foreground on scan line 14 only.
        std::vector<int> expect_rows;
        if (c.underline) expect_rows = {vga_underline_row};
        std::vector<int> rows = solid_rows(f, 6, 5, c.fg);
        // Invisible text has one colour for both, so all 16 rows would count as solid and the
        // comparison would say nothing.
        if (c.fg == c.bg) continue;
        EXPECT_EQ(rows, expect_rows) << c.what;
    }
}

TEST(VgaFrame, CursorTakesTheScanLinesOfItsShape) {
    struct Case {
        const char* what;
        uint8_t mode, start, end;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {"underline 6-7 of 8", 3, 6, 7, {12, 13, 14, 15}},
        {"block 0-7", 3, 0, 7, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {"half 4-7", 3, 4, 7, {8, 9, 10, 11, 12, 13, 14, 15}},
        {"hidden by bit 5", 3, 0x20, 7, {}},
        {"start past end", 3, 7, 2, {}},
        {"mono 11-12 of 14", 7, 11, 12, {12, 13}},
        {"mono block 0-13", 7, 0, 13, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    };
    for (const Case& c : cases) {
        TextScreen t(c.mode);
        // A blank has no dots of its own, so any solid grey row is the cursor's.
        t.put(40, 12, ' ', 0x07);
        t.s.cursor_col = 40;
        t.s.cursor_row = 12;
        t.s.cursor_start = c.start;
        t.s.cursor_end = c.end;
        // The test works out the visibility itself: bit 5 of the start line hides the cursor, and
        // so does a start after the end. The screen passed in must have this flag in step with the
        // two lines.
        t.s.cursor_visible = (c.start & 0x20) == 0 && c.start <= c.end;
        auto f = t.frame({true, true});
        // The cursor is in the cell's foreground colour (normal grey in both).
        const PcRgb* pal = pc_palette_for_mode(c.mode, c.mode == 7);
        const uint32_t grey = 0xFF000000u | (pal[7][0] << 16) | (pal[7][1] << 8) | pal[7][2];
        EXPECT_EQ(solid_rows(f, 40, 12, grey), c.rows) << c.what;
        // In the dark half of its blink the cursor is not drawn.
        EXPECT_TRUE(solid_rows(t.frame({false, true}), 40, 12, grey).empty()) << c.what;
    }
}

// The inversion flips the three colour bits of both halves, 1Eh xor 77h = 69h, and leaves the
// intensity and blink bits as they are.
TEST(VgaFrame, MouseCursorIsTheCellWithItsColoursInverted) {
    TextScreen t;
    t.put(20, 10, 'X', 0x1E);
    t.s.mouse_col = 20;
    t.s.mouse_row = 10;
    t.s.mouse_visible = true;
    auto f = t.frame();
    // 1Eh (yellow on blue) becomes 69h (light blue on brown).
    EXPECT_EQ(cell_dots(f, 20, 10, cga(9)), font_dots('X', false));
    // Pixel 188 is the cell's ninth column (20 * 9 + 8), where a letter has only background:
    // brown, from the 6 in 69h.
    EXPECT_EQ(at(f, 180 + 8, 160), cga(6));
    t.s.mouse_visible = false;
    EXPECT_EQ(cell_dots(t.frame(), 20, 10, cga(14)), font_dots('X', false));
}

TEST(VgaFrame, GraphicsModesUseTheirPaletteAtTheirOwnSize) {
    struct Case {
        uint8_t mode;
        int width, height;
        uint8_t index;
        uint32_t rgb;
    };
    const Case cases[] = {
        {0x13, 320, 200, 40, 0xFFFF0000u},  // the default DAC's pure red
        {0x13, 320, 200, 14, 0xFFFFFF55u},
        {0x12, 640, 480, 9, 0xFF5555FFu},
        {0x0D, 320, 200, 6, 0xFFAA5500u},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels(std::size_t(c.width) * std::size_t(c.height), 0);
        // Sets the pixel at (5, 7) only. The rest stay index 0, so f[0] must come out black.
        pixels[std::size_t(7) * std::size_t(c.width) + 5] = c.index;
        PcScreen s;
        s.mode = c.mode;
        s.text = false;
        s.width = c.width;
        s.height = c.height;
        s.pixels = pixels.data();
        s.palette = pc_palette_for_mode(c.mode, false);
        VgaScreen kept;
        vga_screen_keep(kept, s);
        int w, h;
        vga_frame_size(kept, w, h);
        // The frame has the mode's own size: 320 × 200 is not doubled, and the 4:3 shape is left
        // to the scaling.
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        std::vector<uint32_t> f;
        vga_render(kept, {}, f);
        EXPECT_EQ(f[std::size_t(7) * std::size_t(c.width) + 5], c.rgb) << int(c.mode);
        EXPECT_EQ(f[0], BLACK);
    }
}

TEST(VgaFrame, GraphicsMouseCursorIsAnArrowAtTheDriverPosition) {
    GraphicsScreen blue(1);  // blue everywhere
    PcScreen& s = blue.s;
    s.mouse_visible = true;
    // The x coordinate is halved for a 320-pixel row while y is used as it is, so the tip lies at
    // (100, 50).
    s.mouse_x = 200;  // 640-wide driver coordinates: pixel 100
    s.mouse_y = 50;
    VgaScreen kept;
    vga_screen_keep(kept, s);
    std::vector<uint32_t> f;
    vga_render(kept, {}, f);
    auto px = [&](int x, int y) { return f[std::size_t(y) * 320 + std::size_t(x)]; };
    EXPECT_EQ(px(100, 50), BLACK);         // the tip's outline
    EXPECT_EQ(px(101, 52), 0xFFFFFFFFu);   // inside the arrow
    EXPECT_EQ(px(99, 50), cga(1));         // left of the tip
    EXPECT_EQ(px(110, 50), cga(1));        // right of the tip
    // Only the kept copy is changed and s still says visible, so the arrow's going shows that the
    // drawing reads the kept state alone.
    kept.info.mouse_visible = false;
    vga_render(kept, {}, f);
    EXPECT_EQ(px(101, 52), cga(1));
}

// 16 frames at 70 Hz last 228.57 ms, so 228 is still in the first phase and 229 in the second. 32
// frames last 457.14 ms and 64 last 914.29 ms, hence the checks at 457, 458 and 915.
TEST(VgaFrame, BlinkPhasesFollowAVgaAt70Hz) {
    // The cursor toggles every 16 frames (228.6 ms), characters every 32.
    EXPECT_TRUE(vga_blink_at(0).cursor_on);
    EXPECT_TRUE(vga_blink_at(228).cursor_on);
    EXPECT_FALSE(vga_blink_at(229).cursor_on);
    EXPECT_TRUE(vga_blink_at(458).cursor_on);
    EXPECT_TRUE(vga_blink_at(457).chars_on);
    EXPECT_FALSE(vga_blink_at(458).chars_on);
    EXPECT_TRUE(vga_blink_at(915).chars_on);

    // The answer is the first whole millisecond in the new phase, counting only what is in use.
    // With neither in use there is no next change, and UINT64_MAX stands for that.
    EXPECT_EQ(vga_blink_next_change(0, {true, false}), 229u);
    EXPECT_EQ(vga_blink_next_change(0, {false, true}), 458u);
    EXPECT_EQ(vga_blink_next_change(300, {true, true}), 458u);
    EXPECT_EQ(vga_blink_next_change(0, {false, false}), UINT64_MAX);
    for (uint64_t ms : {0u, 100u, 228u, 229u, 5000u}) {
        const uint64_t next = vga_blink_next_change(ms, {true, true});
        // The next change must lie strictly later, even when asked exactly on a toggle as at 229,
        // or a caller waiting for it would get no further.
        EXPECT_GT(next, ms);
        // The phases one millisecond before and at the answer must differ, which pins the change
        // to that very millisecond.
        const VgaBlink a = vga_blink_at(next - 1), b = vga_blink_at(next);
        EXPECT_TRUE(a.cursor_on != b.cursor_on || a.chars_on != b.chars_on) << ms;
    }
}

TEST(VgaFrame, BlinkIsUsedOnlyByAShownCursorOrBlinkingCharacters) {
    TextScreen t;
    VgaScreen kept;
    vga_screen_keep(kept, t.s);
    VgaBlinkUse use = vga_blink_use(kept);
    EXPECT_FALSE(use.cursor);
    EXPECT_FALSE(use.chars);
    // The last cell of the screen, so the search for bit 7 has to go through all of them.
    t.put(79, 24, 'x', 0x87);
    t.s.cursor_visible = true;
    // The use is read from the kept screen, so the changes count only after keeping it again.
    vga_screen_keep(kept, t.s);
    use = vga_blink_use(kept);
    EXPECT_TRUE(use.cursor);
    EXPECT_TRUE(use.chars);
}

TEST(VgaFrame, PictureIsTheLargest4To3RectangleCentred) {
    struct Case {
        int w, h;
        VgaRect r;
    };
    // 1000 × 600 is limited by its height: 600 * 4 / 3 = 800, and half of the 200 left over is
    // 100. 640 × 800 is limited by its width, giving 480 lines with 160 above. In 321 × 240 the
    // odd pixel goes to the right, and an empty window gives an empty rectangle.
    const Case cases[] = {
        {960, 720, {0, 0, 960, 720}},   {1000, 600, {100, 0, 800, 600}}, {640, 800, {0, 160, 640, 480}},
        {1920, 1080, {240, 0, 1440, 1080}}, {321, 240, {0, 0, 320, 240}}, {0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        VgaRect r = vga_fit_4x3(c.w, c.h);
        EXPECT_EQ(r.x, c.r.x) << c.w << "x" << c.h;
        EXPECT_EQ(r.y, c.r.y) << c.w << "x" << c.h;
        EXPECT_EQ(r.w, c.r.w) << c.w << "x" << c.h;
        EXPECT_EQ(r.h, c.r.h) << c.w << "x" << c.h;
    }
}

TEST(VgaFrame, WindowPointsMapToFramePixelsAndBordersToTheEdge) {
    const VgaRect pic{100, 0, 800, 600};  // a 720 × 400 frame in a 1000 × 600 window
    struct Case {
        int x, y, fx, fy;
    };
    // (500, 300) becomes (500 - 100) * 720 / 800 = 360 and 300 * 400 / 600 = 200. The last picture
    // pixel gives 719.1 and 399.3, rounded down. Points beside the picture or outside the window
    // are held at the nearest frame edge.
    const Case cases[] = {
        {100, 0, 0, 0},   {899, 599, 719, 399}, {500, 300, 360, 200},
        {0, 300, 0, 200}, {999, 300, 719, 200}, {500, -5, 360, 0},
    };
    for (const Case& c : cases) {
        int fx, fy;
        vga_window_to_frame(pic, 720, 400, c.x, c.y, fx, fy);
        EXPECT_EQ(fx, c.fx) << c.x << "," << c.y;
        EXPECT_EQ(fy, c.fy) << c.x << "," << c.y;
    }
}

TEST(VgaFrame, ChangesCoverExactlyWhatTheWindowMustRepaint) {
    struct Case {
        const char* what;
        void (*change)(TextScreen&);
        VgaRect expect;  // frame pixels
    };
    // The result is one rectangle around all changes, in whole cells: columns 2 to 5 are 4 * 9 =
    // 36 wide from 18. A moving cursor counts both its places, so column 0 to 4 gives 5 * 9 = 45.
    // A new mode or palette can alter any pixel and takes the whole frame.
    const Case cases[] = {
        {"nothing", [](TextScreen&) {}, {0, 0, 0, 0}},
        {"one character", [](TextScreen& t) { t.put(3, 2, 'x', 0x07); }, {27, 32, 9, 16}},
        {"an attribute", [](TextScreen& t) { t.put(79, 24, ' ', 0x70); }, {711, 384, 9, 16}},
        {"two cells of a row", [](TextScreen& t) { t.put(2, 1, 'a', 7); t.put(5, 1, 'b', 7); }, {18, 16, 36, 16}},
        {"cells of two rows", [](TextScreen& t) { t.put(2, 1, 'a', 7); t.put(5, 3, 'b', 7); }, {18, 16, 36, 48}},
        {"cursor moves", [](TextScreen& t) { t.s.cursor_col = 4; }, {0, 0, 45, 16}},
        {"cursor shape", [](TextScreen& t) { t.s.cursor_start = 0; }, {0, 0, 9, 16}},
        {"mouse moves", [](TextScreen& t) { t.s.mouse_row = 2; }, {90, 16, 9, 32}},
        {"mode", [](TextScreen& t) { t.s.mode = 2; }, {0, 0, 720, 400}},
        {"palette", [](TextScreen& t) { t.s.palette = pc_palette_for_mode(3, true); }, {0, 0, 720, 400}},
    };
    for (const Case& c : cases) {
        TextScreen t;
        // Both must be shown, as the cursor and mouse cases expect their moves to change the
        // picture.
        t.s.cursor_visible = true;
        t.s.mouse_visible = true;
        t.s.mouse_col = 10;
        t.s.mouse_row = 1;
        VgaScreen kept;
        vga_screen_keep(kept, t.s);
        c.change(t);
        const VgaRect r = vga_screen_changes(kept, t.s);
        EXPECT_EQ(r.empty(), c.expect.empty()) << c.what;
        // An empty rectangle is judged by empty() alone; its position does not matter.
        if (c.expect.empty()) continue;
        EXPECT_EQ(r.x, c.expect.x) << c.what;
        EXPECT_EQ(r.y, c.expect.y) << c.what;
        EXPECT_EQ(r.w, c.expect.w) << c.what;
        EXPECT_EQ(r.h, c.expect.h) << c.what;
    }

    // Graphics: the rows that changed, and where the arrow was and is.
    GraphicsScreen screen;
    std::vector<uint8_t>& pixels = screen.pixels;
    PcScreen& g = screen.s;
    VgaScreen kept;
    vga_screen_keep(kept, g);
    pixels[10 * 320 + 5] = 1;
    pixels[12 * 320 + 300] = 2;
    VgaRect r = vga_screen_changes(kept, g);
    // Rows 10 to 12 are 3 rows, the unchanged row 11 included, and the full 320 wide although only
    // x = 5 and x = 300 changed.
    EXPECT_EQ(r.y, 10);
    EXPECT_EQ(r.h, 3);
    EXPECT_EQ(r.w, 320);
    // Takes the two pixels into the kept screen, so that only the arrow counts in the next
    // comparison.
    vga_screen_keep(kept, g);
    g.mouse_visible = true;
    g.mouse_x = 100;  // pixel 50
    g.mouse_y = 100;
    r = vga_screen_changes(kept, g);
    // The arrow was hidden before, so there is no old place to add: just its 16 × 16 box from the
    // tip.
    EXPECT_EQ(r.x, 50);
    EXPECT_EQ(r.y, 100);
    EXPECT_EQ(r.w, 16);
    EXPECT_EQ(r.h, 16);
}

TEST(VgaFrame, DrawingAChangedPartGivesTheSameFrameAsDrawingItWhole) {
    TextScreen t;
    // 7 and 13 are odd, so each product runs through all 256 byte values and every character and
    // attribute occurs, blinking ones included.
    for (int i = 0; i < 80 * 25; ++i) t.put(i % 80, i / 80, uint8_t(i * 7), uint8_t(i * 13));
    t.s.cursor_visible = true;
    VgaScreen kept;
    vga_screen_keep(kept, t.s);
    std::vector<uint32_t> frame;
    vga_render(kept, {}, frame);
    // A menu opens: a block of cells changes, the cursor moves.
    for (int row = 3; row < 9; ++row)
        for (int col = 20; col < 41; ++col) t.put(col, row, 0xC4, 0x1E);
    t.s.cursor_col = 30;
    t.s.cursor_row = 12;
    // Asked for before the new state is kept, as afterwards both sides would be equal and nothing
    // would be repainted. The part must take in the cursor's old cell as well as the new one.
    const VgaRect part = vga_screen_changes(kept, t.s);
    vga_screen_keep(kept, t.s);
    // Draws into the frame that still holds the old picture; pixels outside the part are expected
    // to be right already.
    vga_render(kept, {}, frame, part);
    std::vector<uint32_t> whole;
    vga_render(kept, {}, whole);
    EXPECT_TRUE(frame == whole);

    // Graphics: rows change and the arrow moves away from where it was.
    GraphicsScreen screen;
    std::vector<uint8_t>& pixels = screen.pixels;
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i / 7);
    PcScreen& g = screen.s;
    g.mouse_visible = true;
    g.mouse_x = 300;
    g.mouse_y = 90;
    vga_screen_keep(kept, g);
    // The same vector goes from a text frame to a 320 × 200 one here, by a full drawing without a
    // part.
    vga_render(kept, {}, frame);
    for (int x = 0; x < 320; ++x) pixels[150 * 320 + std::size_t(x)] = 9;
    // The arrow goes from pixel (150, 90) to (10, 40). If the part missed its old place, the old
    // arrow would stay in the frame.
    g.mouse_x = 20;
    g.mouse_y = 40;
    const VgaRect gpart = vga_screen_changes(kept, g);
    vga_screen_keep(kept, g);
    vga_render(kept, {}, frame, gpart);
    vga_render(kept, {}, whole);
    EXPECT_TRUE(frame == whole);
}

TEST(VgaFrame, ScaledPartsMatchTheScaledWhole) {
    // A frame of distinct pixels, scaled to uneven factors.
    const int fw = 90, fh = 40;
    std::vector<uint32_t> frame(std::size_t(fw) * fh);
    // Each of the 3600 pixels has its own value, so one taken from a wrong place shows. None is 0,
    // the value of a window pixel not yet painted.
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = 0xFF000000u | uint32_t(i);
    // Enlarged by uneven factors, at its own size, and reduced, when some frame pixels fall away.
    for (VgaRect pic : {VgaRect{7, 3, 200, 150}, VgaRect{0, 0, 90, 40}, VgaRect{10, 0, 61, 33}}) {
        // The window is a little larger than the picture on the right and below, so W, the length
        // of a window row, differs from the picture's width.
        const int W = pic.x + pic.w + 5, H = pic.y + pic.h + 4;
        std::vector<uint32_t> whole(std::size_t(W) * H, 0), parts(std::size_t(W) * H, 0);
        const VgaRect all = vga_scale(frame.data(), fw, fh, {0, 0, fw, fh}, whole.data(), W, pic);
        EXPECT_EQ(all.x, pic.x);
        EXPECT_EQ(all.y, pic.y);
        EXPECT_EQ(all.w, pic.w);
        EXPECT_EQ(all.h, pic.h);
        // Nearest neighbour: each window pixel has the frame pixel under it.
        for (int y = 0; y < pic.h; ++y)
            for (int x = 0; x < pic.w; ++x) {
                int fx, fy;
                vga_window_to_frame(pic, fw, fh, pic.x + x, pic.y + y, fx, fy);
                // Ties the scaling to the mouse mapping: a point in the window leads to the very
                // frame pixel that is seen there.
                ASSERT_EQ(whole[std::size_t(pic.y + y) * W + std::size_t(pic.x + x)], frame[std::size_t(fy) * fw + fx]);
            }
        // The same picture from pieces of all sizes, in any order.
        for (VgaRect part : {VgaRect{50, 20, 40, 20}, VgaRect{0, 0, 50, 20}, VgaRect{13, 20, 37, 20},
                             VgaRect{0, 20, 13, 20}, VgaRect{50, 0, 40, 20}})
            vga_scale(frame.data(), fw, fh, part, parts.data(), W, pic);
        // The five parts cover the 90 × 40 frame without gap or overlap. A seam rounded
        // differently from the whole would leave a 0 or a wrong pixel between two pieces.
        EXPECT_TRUE(parts == whole) << pic.w << "x" << pic.h;
    }
}
