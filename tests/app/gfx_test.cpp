// Graphics modes and pixels, on the emulated PC's video BIOS.
#include "app/gfx.h"

#include <string>
#include <utility>
#include <vector>

#include "harness/harness.h"

using frakt_test::Harness;

namespace {

using Points = std::vector<std::pair<int, int>>;

// The pixels written by the recorded calls, in order (function 0Ch).
Points written_pixels(const std::vector<PcCall>& calls) {
    Points p;
    // The casts turn the unsigned register words back into signed coordinates: CX = 0xFFFF comes
    // out as -1, which the fill case starting at x = -1 relies on.
    for (const PcCall& c : calls)
        if (c.vector == 0x10 && c.in.ah() == 0x0C)
            p.emplace_back(static_cast<int16_t>(c.in.cx), static_cast<int16_t>(c.in.dx));
    return p;
}

// Goes straight to BIOS function 02h instead of through the gfx functions, so a test can place the
// cursor independently of the code it examines.
void set_cursor(uint8_t col, uint8_t row) {
    Regs r;
    r.set_ah(0x02);
    r.set_bh(0);
    r.set_dl(col);
    r.set_dh(row);
    pc_int(0x10, r);
}

}  // namespace

FRAKT_SCENARIO(Gfx, StartsWithTheTextModeValues) {
    Harness h;
    EXPECT_EQ(gfx_width, 80);
    EXPECT_EQ(gfx_height, 25);
    EXPECT_EQ(gfx_colors, 16);
}

FRAKT_SCENARIO(Gfx, SetModeTakesSizesFromTheModeTable) {
    Harness h;
    struct Case { int16_t mode, width, height, colors; };
    const Case cases[] = {
        {19, 320, 200, 256}, {13, 320, 200, 16}, {14, 640, 200, 16},
        {16, 640, 350, 16},  {18, 640, 480, 16}, {3, 80, 25, 16},
    };
    // Mode 3 comes last: its 80 x 25 must replace the 640 x 480 of mode 18, so values left over
    // from the start cannot pass for a table lookup.
    for (const Case& c : cases) {
        h.record_calls(true);
        gfx_set_mode(c.mode);
        const std::vector<PcCall> calls = h.calls();
        // One interrupt per mode change means the sizes are not asked from the BIOS. The whole of
        // AX is compared below, so AH must be 0: mode 19 gives 0x0013.
        ASSERT_EQ(calls.size(), 1u) << c.mode;
        EXPECT_EQ(calls[0].vector, 0x10);
        EXPECT_EQ(calls[0].in.ax, static_cast<uint16_t>(c.mode)) << "function 00h with AL = mode";
        EXPECT_EQ(h.video_mode(), c.mode);
        EXPECT_EQ(gfx_width, c.width) << c.mode;
        EXPECT_EQ(gfx_height, c.height) << c.mode;
        EXPECT_EQ(gfx_colors, c.colors) << c.mode;
    }
}

FRAKT_SCENARIO(Gfx, AnUnknownModeIsSetButKeepsTheValues) {
    Harness h;
    // Mode 19 first puts 320 x 200 x 256 in place, so keeping the values can be told apart from
    // falling back to the text mode's 80 x 25 x 16.
    gfx_set_mode(19);
    h.record_calls(true);
    gfx_set_mode(4);
    const std::vector<PcCall> calls = h.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].in.ax, 0x0004);
    EXPECT_EQ(gfx_width, 320);
    EXPECT_EQ(gfx_height, 200);
    EXPECT_EQ(gfx_colors, 256);
}

FRAKT_SCENARIO(Gfx, ResetModeSetsTheCurrentModeAgain) {
    Harness h;
    gfx_set_mode(19);
    // The second mode has the same 320 x 200 as the first, so the colour count, 16 against 256,
    // tells which one the reset used.
    gfx_set_mode(13);
    gfx_put_pixel(1, 1, 9);
    h.record_calls(true);
    gfx_reset_mode();
    const std::vector<PcCall> calls = h.calls();
    ASSERT_EQ(calls.size(), 2u);
    // The current mode is asked from the BIOS with function 0Fh and then set again with function
    // 00h, so the order of the two calls matters.
    EXPECT_EQ(calls[0].in.ah(), 0x0F);
    EXPECT_EQ(calls[1].in.ax, 0x000D);
    EXPECT_EQ(h.video_mode(), 13);
    EXPECT_EQ(h.pixel(1, 1), 0) << "setting the mode clears the screen";
    EXPECT_EQ(gfx_width, 320);
    EXPECT_EQ(gfx_colors, 16);
}

FRAKT_SCENARIO(Gfx, TextModePixelIsABlockAndTheCursorStays) {
    Harness h;
    set_cursor(10, 12);
    h.record_calls(true);
    gfx_put_pixel(5, 3, 14);
    std::vector<PcCall> calls = h.calls();
    ASSERT_EQ(calls.size(), 4u);
    for (const PcCall& c : calls) {
        EXPECT_EQ(c.vector, 0x10);
        EXPECT_EQ(c.in.bh(), 0) << "page 0";
    }
    // BIOS functions 08h and 09h work on the cell under the cursor. So the position is read, the
    // cursor moved to the cell, the cell accessed, and the cursor put back, in this order.
    EXPECT_EQ(calls[0].in.ah(), 0x03);
    EXPECT_EQ(calls[1].in.ah(), 0x02);
    // DH holds the row and DL the column: cell (5, 3) is 0x0305, and the saved cursor at column
    // 10, row 12 is 0x0C0A.
    EXPECT_EQ(calls[1].in.dx, 0x0305);
    EXPECT_EQ(calls[2].in.ah(), 0x09);
    EXPECT_EQ(calls[2].in.al(), 219);
    EXPECT_EQ(calls[2].in.bl(), 14);
    EXPECT_EQ(calls[2].in.cx, 1);
    EXPECT_EQ(calls[3].in.ah(), 0x02);
    EXPECT_EQ(calls[3].in.dx, 0x0C0A);
    EXPECT_EQ(h.ch(5, 3), 219);
    EXPECT_EQ(h.attr(5, 3), 14);
    EXPECT_EQ(h.cursor_col(), 10);
    EXPECT_EQ(h.cursor_row(), 12);

    h.record_calls(true);
    EXPECT_EQ(gfx_get_pixel(5, 3), 14);
    calls = h.calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].in.ah(), 0x03);
    EXPECT_EQ(calls[1].in.ah(), 0x02);
    EXPECT_EQ(calls[1].in.dx, 0x0305);
    EXPECT_EQ(calls[2].in.ah(), 0x08);
    EXPECT_EQ(calls[2].in.bh(), 0);
    EXPECT_EQ(calls[3].in.ah(), 0x02);
    EXPECT_EQ(calls[3].in.dx, 0x0C0A);
    EXPECT_EQ(h.cursor_col(), 10);
    EXPECT_EQ(h.cursor_row(), 12);

    // The attribute is the colour's low byte; coordinates count by their
    // low byte.
    gfx_put_pixel(256 + 7, 256 + 4, 0x1F3);
    // 256 + 7 and 256 + 4 leave 7 and 4 in the low bytes, and 0x1F3 leaves 0xF3.
    EXPECT_EQ(h.ch(7, 4), 219);
    EXPECT_EQ(h.attr(7, 4), 0xF3);
    // The attribute must come back as an unsigned byte, 243; a sign-extended 0xF3 would be -13.
    EXPECT_EQ(gfx_get_pixel(7, 4), 0xF3);
}

FRAKT_SCENARIO(Gfx, GraphicsPixelsGoThroughTheBios) {
    Harness h;
    struct Case { int16_t mode, x, y, color; };
    const Case cases[] = {{19, 10, 20, 200}, {19, 319, 199, 255}, {13, 100, 50, 12}, {18, 639, 479, 7}};
    // The cases include the last pixels of modes 19 and 18. Columns 319 and 639 need more than one
    // byte, so cutting coordinates to the low byte, as in text mode, would fail here.
    for (const Case& c : cases) {
        gfx_set_mode(c.mode);
        h.record_calls(true);
        gfx_put_pixel(c.x, c.y, c.color);
        std::vector<PcCall> calls = h.calls();
        // A graphics pixel is addressed by CX and DX directly, so there is no cursor to save and
        // restore.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].in.ah(), 0x0C);
        EXPECT_EQ(calls[0].in.al(), c.color);
        EXPECT_EQ(calls[0].in.bh(), 0);
        EXPECT_EQ(calls[0].in.cx, c.x);
        EXPECT_EQ(calls[0].in.dx, c.y);
        EXPECT_EQ(h.pixel(c.x, c.y), c.color) << c.mode;

        h.record_calls(true);
        EXPECT_EQ(gfx_get_pixel(c.x, c.y), c.color) << c.mode;
        calls = h.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].in.ah(), 0x0D);
        EXPECT_EQ(calls[0].in.cx, c.x);
        EXPECT_EQ(calls[0].in.dx, c.y);
    }
}

FRAKT_SCENARIO(Gfx, FillBlockGoesRowByRow) {
    Harness h;
    gfx_set_mode(19);
    struct Case { int16_t x0, x1, y0, y1; Points expected; };
    const Case cases[] = {
        {10, 12, 20, 21, {{10, 20}, {11, 20}, {12, 20}, {10, 21}, {11, 21}, {12, 21}}},
        {4, 4, 7, 7, {{4, 7}}},
        {3, 2, 0, 0, {}},
        {0, 0, 5, 4, {}},
        {-1, 0, 0, 0, {{-1, 0}, {0, 0}}},  // signed bounds
    };
    for (const Case& c : cases) {
        h.record_calls(true);
        // The arguments are both columns and then both rows, unlike gfx_line, which takes one end
        // point after the other.
        gfx_fill_block(c.x0, c.x1, c.y0, c.y1, 33);
        // Both bounds belong to the block, so 4..4 x 7..7 is one pixel, while 3..2 or 5..4 is
        // empty. Comparing the lists also fixes the order, with x running fastest.
        EXPECT_EQ(written_pixels(h.calls()), c.expected) << c.x0 << ".." << c.x1 << " x " << c.y0 << ".." << c.y1;
    }
    EXPECT_EQ(h.pixel(11, 21), 33);
}

FRAKT_SCENARIO(Gfx, LineRunsFromOneEndToTheOther) {
    Harness h;
    gfx_set_mode(19);
    struct Case { const char* what; int16_t x0, y0, x1, y1; Points expected; };
    const Case cases[] = {
        {"falling, one pixel per column", 0, 0, 3, 9, {{0, 0}, {1, 2}, {2, 5}, {3, 7}}},
        {"falling, given right to left", 3, 9, 0, 0, {{0, 0}, {1, 2}, {2, 5}, {3, 7}}},
        {"rising", 0, 9, 3, 0, {{0, 9}, {1, 7}, {2, 4}, {3, 2}}},
        {"rising, given right to left", 3, 0, 0, 9, {{0, 9}, {1, 7}, {2, 4}, {3, 2}}},
        {"shallow", 0, 0, 9, 2, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {8, 2}, {9, 2}}},
        {"shallow rising", 10, 5, 13, 4, {{10, 5}, {11, 5}, {12, 4}, {13, 4}}},
        {"horizontal", 5, 2, 1, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        {"vertical", 4, 6, 4, 3, {{4, 3}, {4, 4}, {4, 5}, {4, 6}}},
        {"a point", 7, 7, 7, 7, {{7, 7}}},
    };
    // The expected rows of the sloping lines advance by (|dy| + 1) / (|dx| + 1) per column, cut to
    // whole rows. From (0, 0) to (3, 9) that is 10 / 4 = 2.5, giving offsets 0, 2, 5 and 7; a
    // rising line subtracts the same offsets from its left end. Swapping the ends must not change
    // the list.
    for (const Case& c : cases) {
        h.record_calls(true);
        gfx_line(c.x0, c.y0, c.x1, c.y1, 5);
        EXPECT_EQ(written_pixels(h.calls()), c.expected) << c.what;
    }
}
