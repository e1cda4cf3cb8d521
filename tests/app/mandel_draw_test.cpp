// The mode-19 drawing: the fixed window in fixed point, the block
// subdivision against the golden picture, the key that stops it, and the
// return to text mode.
#include "app/mandel.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/gfx.h"
#include "golden/golden.h"
#include "harness/harness.h"
#include "frakt/pc/pc.h"

using frakt_test::Harness;

namespace {

// True at the n-th key test (16h 01h) made in mode 19.
std::function<bool(uint8_t, const Regs&)> at_key_test_in_mode_19(int n) {
    // std::function copies what it holds, so the count sits behind a shared pointer and every copy
    // of the predicate advances the same one.
    auto seen = std::make_shared<int>(0);
    return [seen, n](uint8_t vector, const Regs& in) {
        // Byte 40:49 of the BIOS data area holds the current video mode, and 0x13 is mode 19. Key
        // tests made in text mode are therefore not counted.
        if (vector != 0x16 || in.ah() != 0x01 || pc_peekb(0x40, 0x49) != 0x13) return false;
        return ++*seen == n;
    };
}

// The pixels of a 64-pixel block of the grid (row r, column c) in a picture.
std::vector<uint8_t> block_of(const std::vector<uint8_t>& picture, int r, int c) {
    // Valid for r = 0..2 and c = 0..4, which reach column 319 and row 191; the eight rows below
    // belong to no block of this grid.
    std::vector<uint8_t> out;
    for (int y = 64 * r; y < 64 * r + 64; ++y)
        for (int x = 64 * c; x < 64 * c + 64; ++x) out.push_back(picture[y * golden::WIDTH + x]);
    return out;
}

}  // namespace

FRAKT_SCENARIO(MandelWindow, FixedPointValuesFollowTheScreenSize) {
    Harness h;
    struct Case { int16_t mode; Fix25 step_x, step_y; };
    const Case cases[] = {{19, 335544, 402653}, {3, 1342177, 3221225}, {18, 167772, 167772}};
    for (const Case& c : cases) {
        // The mode has to be set before the window is set up, because the steps depend on the
        // screen size. The edges stay fixed: the width of 107374182 gives 335544 over 320 columns
        // and 1342177 over 80, cut to whole units.
        gfx_set_mode(c.mode);
        mandel_setup_window();
        EXPECT_EQ(origin_x, -67108864) << c.mode;
        EXPECT_EQ(limit_x, 40265318) << c.mode;
        EXPECT_EQ(origin_y, -40265318) << c.mode;
        EXPECT_EQ(limit_y, 40265318) << c.mode;
        EXPECT_EQ(step_x, c.step_x) << c.mode;
        EXPECT_EQ(step_y, c.step_y) << c.mode;
    }
    gfx_set_mode(19);
    mandel_setup_window();
    EXPECT_EQ(mandel_point_x(0), -67108864);
    EXPECT_EQ(mandel_point_y(0), -40265318);
    EXPECT_EQ(mandel_point_x(160), -13421824) << "about -0.4";
    // The step was cut to 402653, so 100 steps make 40265300 and leave row 100 at -18 instead of
    // exactly 0.
    EXPECT_EQ(mandel_point_y(100), -18) << "about 0.0";
}

FRAKT_SCENARIO(MandelDraw, DrawsTheGoldenPictureWritesItAndWaitsForOneKey) {
    Harness h;
    const std::vector<uint8_t> expected = golden::pixels();
    ASSERT_EQ(expected.size(), 64000u) << "golden file missing";
    // mandel_draw is still holding its picture when start returns, so the framebuffer can be read
    // before the return to text mode.
    h.start([] { mandel_draw(); });
    ASSERT_FALSE(h.done()) << "the picture waits for a key";
    EXPECT_EQ(h.video_mode(), 19);
    const std::vector<uint8_t> fb = h.framebuffer();
    ASSERT_EQ(fb.size(), 64000u);
    const long diff = golden::first_difference(fb, expected);
    // The index counts pixels row by row, so remainder and quotient by 320 give the position. In
    // the work file, compared below, index 0 is the mode byte and pixels begin at 1.
    EXPECT_EQ(diff, -1) << "first wrong pixel at x " << diff % 320 << ", y " << diff / 320;
    const std::string file = h.read_file("FRAKTMP.DAT");
    EXPECT_EQ(golden::first_difference(file, golden::work_file()), -1) << "the work file";

    // Two keys are sent on purpose: the first ends the wait, and the second must still be in the
    // buffer afterwards.
    h.keys("a b");
    ASSERT_TRUE(h.done());
    EXPECT_EQ(h.video_mode(), 3);
    EXPECT_EQ(gfx_width, 80);
    EXPECT_EQ(gfx_height, 25);
    EXPECT_EQ(gfx_colors, 16);
    EXPECT_TRUE(mandel_key_waiting()) << "only one key is taken";
}

FRAKT_SCENARIO(MandelDraw, BlockCornersCarryTheCountsOfTheirOwnPoints) {
    Harness h;
    h.start([] { mandel_draw(); });
    const std::vector<uint8_t> fb = h.framebuffer();
    ASSERT_EQ(fb.size(), 64000u);
    // Corners of the 64-pixel grid and of the 8-pixel strip below it.
    std::vector<std::pair<int, int>> corners;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            for (int dy : {0, 63})
                for (int dx : {0, 63}) corners.emplace_back(64 * c + dx, 64 * r + dy);
    // Three rows of 64-pixel blocks end at row 191; 40 blocks of 8 pixels cover rows 192 to 199
    // over the full width of 320.
    for (int k = 0; k < 40; ++k)
        for (int dy : {0, 7})
            for (int dx : {0, 7}) corners.emplace_back(8 * k + dx, 192 + dy);
    for (auto [x, y] : corners) {
        // The point is worked out from the constants in golden.h, not from the drawing's own
        // window variables. Column 63, for example, is -67108864 + 63 * 335544 = -45969592.
        const uint16_t n = mandel_iterate(golden::ORIGIN_X + x * golden::STEP_X, golden::ORIGIN_Y + y * golden::STEP_Y);
        EXPECT_EQ(fb[y * 320 + x], n % 256) << "pixel " << x << "," << y;
    }
    EXPECT_EQ(fb[0], mandel_iterate(-67108864, -40265318)) << "pixel (0, 0) is c = (-2.0, -1.2)";
}

FRAKT_SCENARIO(MandelDraw, EveryPixelIsSetExactlyOnce) {
    frakt_test::Options options;
    options.record_calls = true;
    Harness h(options);
    h.start([] { mandel_draw(); });
    std::vector<int> writes(64000, 0);
    long stray = 0;
    for (const PcCall& c : h.calls()) {
        if (c.vector != 0x10 || c.in.ah() != 0x0C) continue;
        // CX and DX are unsigned, so a negative coordinate such as -1 arrives as 65535 and counts
        // as stray. The check also keeps the index below inside the 64000 entries.
        if (c.in.cx >= 320 || c.in.dx >= 200) ++stray;
        else ++writes[c.in.dx * 320 + c.in.cx];
    }
    EXPECT_EQ(stray, 0) << "pixels written off the screen";
    // Counted separately, because a total of 64000 writes would also come out if one pixel were
    // missed and another set twice.
    int missing = 0, repeated = 0;
    for (int w : writes) {
        missing += w == 0;
        repeated += w > 1;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(repeated, 0);
}

FRAKT_SCENARIO(MandelDraw, AKeyBeforeTheFirstBlockDrawsNothing) {
    Harness h;
    // Must be registered before start, since the drawing runs inside that call.
    h.post_at(at_key_test_in_mode_19(1), Harness::inputs_for("x"));
    h.record_calls(true);
    h.start([] { mandel_draw(); });
    // The key that stops the drawing also ends the final wait; no second key is needed.
    ASSERT_TRUE(h.done()) << "the waiting key ends the picture at once";
    EXPECT_EQ(h.video_mode(), 3);
    EXPECT_FALSE(mandel_key_waiting()) << "the key is taken";
    for (const PcCall& c : h.calls()) EXPECT_FALSE(c.vector == 0x10 && c.in.ah() == 0x0C) << "a pixel was drawn";
    const std::string file = h.read_file("FRAKTMP.DAT");
    // A stopped drawing still writes a file of full size: one mode byte and 64000 pixels.
    ASSERT_EQ(file.size(), 64001u);
    EXPECT_EQ(file[0], 19);
    EXPECT_EQ(file.find_first_not_of('\0', 1), std::string::npos) << "all pixels 0";
}

FRAKT_SCENARIO(MandelDraw, AKeyStopsTheDrawingWithinOneBlock) {
    Harness h;
    const std::vector<uint8_t> expected = golden::pixels();
    ASSERT_EQ(expected.size(), 64000u);
    // The key arrives at the key test before the fourth block of the first
    // block row: three blocks are drawn, nothing after them.
    h.post_at(at_key_test_in_mode_19(4), Harness::inputs_for("x"));
    h.start([] { mandel_draw(); });
    ASSERT_TRUE(h.done());
    const std::string file = h.read_file("FRAKTMP.DAT");
    ASSERT_EQ(file.size(), 64001u);
    // Leaves out the mode byte, so that block_of can index the picture by y * 320 + x.
    const std::vector<uint8_t> picture(file.begin() + 1, file.end());
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c) {
            const std::vector<uint8_t> got = block_of(picture, r, c);
            // Zero marks a pixel as undrawn: an iteration count is at least 1 and the limit is 50,
            // so no drawn pixel has colour 0 in this picture.
            if (r == 0 && c < 3) EXPECT_EQ(got, block_of(expected, r, c)) << "block " << r << "," << c;
            else EXPECT_EQ(got, std::vector<uint8_t>(64 * 64, 0)) << "block " << r << "," << c;
        }
    EXPECT_EQ(std::count(picture.begin() + 192 * 320, picture.end(), 0), 8 * 320) << "the strip stays empty";
}

FRAKT_SCENARIO(MandelBlock, ASinglePixelTakesTheHintModTheColours) {
    Harness h;
    struct Case { int16_t mode; int16_t hint; uint8_t colour; };
    // The colour count of the mode is the divisor: 300 mod 256 = 44 in mode 19, while in text mode
    // with 16 colours 50 gives 2 and 31 gives 15.
    const Case cases[] = {{19, 300, 44}, {19, 50, 50}, {3, 50, 2}, {3, 31, 15}};
    for (const Case& c : cases) {
        gfx_set_mode(c.mode);
        mandel_setup_window();
        mandel_block(5, 5, 7, 7, c.hint);
        EXPECT_EQ(gfx_get_pixel(5, 7), c.colour) << "mode " << c.mode << ", hint " << c.hint;
    }
}

FRAKT_SCENARIO(MandelBlock, EachPixelOfASplitBlockHasItsOwnCount) {
    Harness h;
    gfx_set_mode(19);
    mandel_setup_window();
    // A 4 x 4 block on the edge of the set, where the corners differ.
    const int16_t x0 = 140, y0 = 40;
    // The hint of 0 is a value no count takes, so a pixel painted with it instead of its own count
    // would show.
    mandel_block(x0, x0 + 3, y0, y0 + 3, 0);
    bool split = false;
    for (int16_t y = y0; y < y0 + 4; ++y)
        for (int16_t x = x0; x < x0 + 4; ++x) {
            const uint16_t n = mandel_iterate(mandel_point_x(x), mandel_point_y(y));
            // Guards the choice of block: if all 16 counts were equal, a plain fill would pass the
            // test without any splitting.
            split |= n != mandel_iterate(mandel_point_x(x0), mandel_point_y(y0));
            EXPECT_EQ(gfx_get_pixel(x, y), n % 256) << x << "," << y;
        }
    EXPECT_TRUE(split) << "pick a block whose counts differ";
}

FRAKT_SCENARIO(MandelBlock, AReversedRangeDrawsNothing) {
    Harness h;
    gfx_set_mode(19);
    mandel_setup_window();
    h.record_calls(true);
    // Each call reverses one direction and keeps the other valid, so both bounds checks are
    // exercised on their own.
    mandel_block(10, 5, 0, 5, 1);
    mandel_block(0, 5, 10, 5, 1);
    // The interrupt number is left out of the check, so AH = 0Ch in any recorded call fails the
    // test.
    for (const PcCall& c : h.calls()) EXPECT_NE(c.in.ah(), 0x0C);
}
