// The text screen in the emulated PC's video memory.
#include "frakt/screen/scr.h"

#include <cstring>
#include <string>
#include <vector>

#include "harness/harness.h"

using frakt_test::Harness;
using frakt_test::Options;

namespace {

// Segment of the BIOS data area, where the tests plant what the screen code reads. The word at
// 0x63 is the CRT controller port, 0x3B4 for monochrome and 0x3D4 for colour; the word at 0x4E is
// the byte offset of the displayed page.
constexpr uint16_t BIOS = 0x0040;

// Every cell gets its own character and attribute, so a misplaced copy shows.
void fill_pattern() {
    // The periods 26 and 251 share no factor, so a pair of character and attribute repeats only
    // after 6526 cells, far more than the 2000 on the screen. Adding 1 keeps the attribute in
    // 1..251, never 0.
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col)
            scr_put_cell(col, row, 'A' + (row * 80 + col) % 26, (row * 80 + col) % 251 + 1);
}
// Expected values are computed from the position, not read back, so they still hold once the cell
// has been cleared or overwritten. Cell (0, 24) is number 1920: 1920 % 26 = 22 gives 'W', and 1920
// % 251 + 1 gives 164.
uint8_t pattern_ch(int col, int row) { return static_cast<uint8_t>('A' + (row * 80 + col) % 26); }
uint8_t pattern_attr(int col, int row) { return static_cast<uint8_t>((row * 80 + col) % 251 + 1); }

// A Harness built without options comes up with a colour adapter, so only the monochrome scenarios
// pass these.
Options mono() {
    Options o;
    o.adapter = PcAdapter::Mono;
    return o;
}

}  // namespace

FRAKT_SCENARIO(Scr, DetectsAColourAdapterAtFirstUse) {
    Harness h;
    EXPECT_EQ(scr_ready, 0);
    // No scr_init() comes first: the write itself has to trigger the detection, which the flags
    // below then show.
    scr_put_cell(0, 0, 'A', 7);
    EXPECT_EQ(scr_ready, 1);
    EXPECT_EQ(scr_mono, 0);
    EXPECT_EQ(scr_video.segment, 0xB800);
    EXPECT_EQ(scr_video.offset, 0);
    EXPECT_EQ(pc_peekb(0xB800, 0), 'A');
    EXPECT_EQ(pc_peekb(0xB800, 1), 7);
    EXPECT_EQ(h.ch(0, 0), 'A');
    EXPECT_EQ(h.attr(0, 0), 7);
    // The return value is the same flag as scr_mono: 0 for colour, 1 for monochrome.
    EXPECT_EQ(scr_init(), 0);
}

FRAKT_SCENARIO(Scr, DetectsAMonochromeAdapter) {
    Harness h(mono());
    // Checks the harness's own set-up first, so that a failure further down points at the
    // detection.
    EXPECT_EQ(pc_peekw(BIOS, 0x63), 0x3B4);
    EXPECT_EQ(scr_mono, 0) << "nothing is known before the first use";
    scr_put_cell(0, 0, 'A', 7);
    EXPECT_EQ(scr_ready, 1);
    EXPECT_EQ(scr_mono, 1);
    EXPECT_EQ(scr_video.segment, 0xB000);
    EXPECT_EQ(pc_peekb(0xB000, 0), 'A');
    EXPECT_EQ(pc_peekb(0xB000, 1), 7);
    EXPECT_EQ(h.ch(0, 0), 'A');
    EXPECT_EQ(scr_init(), 1);
}

FRAKT_SCENARIO(Scr, InitDetectsAnewEachTime) {
    Harness h;
    // Changing the port word stands in for swapping the adapter. A repeated scr_init() must read
    // it again and move the segment both ways, even though scr_ready is already set.
    pc_pokew(BIOS, 0x63, 0x3B4);
    EXPECT_EQ(scr_init(), 1);
    EXPECT_EQ(scr_video.segment, 0xB000);
    pc_pokew(BIOS, 0x63, 0x3D4);
    EXPECT_EQ(scr_init(), 0);
    EXPECT_EQ(scr_video.segment, 0xB800);
    EXPECT_EQ(scr_mono, 0);
}

FRAKT_SCENARIO(Scr, ColorSchemeRowFollowsTheAdapter) {
    // The first row holds the colour attributes, the second the monochrome ones. With an index
    // scr_pick() gives one attribute, without it the whole row: index 1 is 0x70 in monochrome and
    // 0x1E in colour.
    static const ColorScheme<3> table = {{0x17, 0x1E, 0x4F}, {0x07, 0x70, 0x0F}};
    Harness h(mono());
    scr_init();
    EXPECT_EQ(scr_pick(table, 1), 0x70);
    EXPECT_EQ(scr_pick(table)[2], 0x0F);
    pc_pokew(BIOS, 0x63, 0x3D4);
    scr_init();
    EXPECT_EQ(scr_pick(table, 1), 0x1E);
    EXPECT_EQ(scr_pick(table)[0], 0x17);
}

FRAKT_SCENARIO(Scr, PageOffsetIsReadOnEveryAccess) {
    Harness h;
    // This write settles the detection while the page offset is still 0. If the offset were
    // remembered from here, 'b' below would land on top of 'a' instead of at 0x1000.
    scr_put_cell(0, 0, 'a', 0x07);
    pc_pokew(BIOS, 0x4E, 4096);
    scr_put_cell(0, 0, 'b', 0x1E);
    EXPECT_EQ(pc_peekb(0xB800, 0x1000), 'b');
    EXPECT_EQ(pc_peekb(0xB800, 0x1001), 0x1E);
    EXPECT_EQ(pc_peekb(0xB800, 0), 'a');
    uint8_t ch = 0, attr = 0;
    scr_get_cell(0, 0, &ch, &attr);
    EXPECT_EQ(ch, 'b');
    EXPECT_EQ(attr, 0x1E);
    // Reading has to follow the offset too: back at page offset 0 the same coordinates give the
    // older 'a', which the second write left alone.
    pc_pokew(BIOS, 0x4E, 0);
    scr_get_cell(0, 0, &ch, &attr);
    EXPECT_EQ(ch, 'a');
}

namespace {

// Offsets wrap at 64 KiB inside the video segment, as the offset register
// they stand for does; nothing reaches outside the PC's memory.
void check_segment_wrap(uint16_t segment) {
    // This offset leaves room for exactly one cell: 'A' and its attribute take the last two bytes,
    // and 'B' would start at 0x10000, which wraps to 0.
    pc_pokew(BIOS, 0x4E, 0xFFFE);
    scr_put_text(0, 0, "AB", 0x21);
    EXPECT_EQ(pc_peekb(segment, 0xFFFE), 'A');
    EXPECT_EQ(pc_peekb(segment, 0xFFFF), 0x21);
    EXPECT_EQ(pc_peekb(segment, 0x0000), 'B');
    EXPECT_EQ(pc_peekb(segment, 0x0001), 0x21);
    // The largest rectangle from the farthest corner stays inside as well.
    pc_pokew(BIOS, 0x4E, 0xF000);
    // A rectangle takes 4 header bytes and 2 per cell, here 4 + 2 * 255 * 255 = 130054, so the
    // size does not fit in 16 bits. No contents are compared afterwards; the calls just have to
    // stay within the buffer and the emulated memory.
    std::vector<uint8_t> buf(scr_rect_bytes(255, 255));
    scr_save_rect(255, 255, 255, 255, buf.data());
    scr_restore_rect(buf.data());
    scr_clear(0x07);
    pc_pokew(BIOS, 0x4E, 0);
}

}  // namespace

FRAKT_SCENARIO(Scr, ColourAddressesWrapInsideTheSegment) {
    Harness h;
    check_segment_wrap(0xB800);
}

FRAKT_SCENARIO(Scr, MonochromeAddressesWrapInsideTheSegment) {
    Harness h(mono());
    check_segment_wrap(0xB000);
}

FRAKT_SCENARIO(Scr, TextContinuesInTheNextRowAndOnlyLowBytesCount) {
    Harness h;
    // Cells are addressed in one run, row * 80 + col, so the third character from column 78 is
    // cell 80, which is column 0 of row 1.
    scr_put_text(78, 0, "WXYZ", 0x1E);
    EXPECT_EQ(h.text(78, 0, 2), "WX");
    EXPECT_EQ(h.text(0, 1, 2), "YZ");
    for (int col : {78, 79}) EXPECT_EQ(h.attr(col, 0), 0x1E);
    for (int col : {0, 1}) EXPECT_EQ(h.attr(col, 1), 0x1E);

    // Each argument counts modulo 256: column 259 becomes 3, and in the next call row 516 becomes
    // 4, character 0x141 becomes 0x41 ('A') and attribute 0x170 becomes 0x70.
    scr_put_cell(256 + 3, 2, 'Q', 0x4F);
    EXPECT_EQ(h.ch(3, 2), 'Q');
    EXPECT_EQ(h.attr(3, 2), 0x4F);
    scr_put_cell(5, 512 + 4, 0x141, 0x170);
    EXPECT_EQ(h.ch(5, 4), 'A');
    EXPECT_EQ(h.attr(5, 4), 0x70);
    scr_put_chars(-1, 0, "z");  // column 255 of row 0: row 3, column 15
    EXPECT_EQ(h.ch(15, 3), 'z');
}

FRAKT_SCENARIO(Scr, StringsStopAfter255Characters) {
    Harness h;
    const std::string text(300, 'x');
    scr_put_text(0, 0, text.c_str(), 0x4E);
    // The 255th character is cell 254 = 3 * 80 + 14, the last one written from a text of 300.
    EXPECT_EQ(h.ch(14, 3), 'x');  // cell 254
    EXPECT_EQ(h.attr(14, 3), 0x4E);
    EXPECT_EQ(h.ch(15, 3), ' ');  // cell 255 untouched
    EXPECT_NE(h.attr(15, 3), 0x4E);

    const std::string chars(300, 'y');
    scr_put_chars(0, 10, chars.c_str());
    // The same limit counted from row 10: 800 + 254 = 1054, which is row 13, column 14.
    EXPECT_EQ(h.ch(14, 13), 'y');
    EXPECT_EQ(h.ch(15, 13), ' ');
}

FRAKT_SCENARIO(Scr, CellPartsAreWrittenAndReadAlone) {
    Harness h;
    scr_put_cell(10, 10, 'k', 0x1E);
    // A cell is two bytes, and this call may change only the second one; scr_put_chars() below may
    // change only the first ones.
    scr_put_attr(10, 10, 0x4F);
    EXPECT_EQ(h.ch(10, 10), 'k');
    EXPECT_EQ(h.attr(10, 10), 0x4F);
    scr_put_chars(10, 10, "mn");
    EXPECT_EQ(h.text(10, 10, 2), "mn");
    EXPECT_EQ(h.attr(10, 10), 0x4F);
    EXPECT_EQ(h.attr(11, 10), 0x07) << "the attribute already there stays";

    uint8_t ch = 0, attr = 0;
    scr_get_char(10, 10, &ch);
    scr_get_attr(10, 10, &attr);
    EXPECT_EQ(ch, 'm');
    EXPECT_EQ(attr, 0x4F);
    scr_put_text(0, 12, "\x84\xE1", 0x70);  // bytes above 7Fh stay bytes
    scr_get_cell(1, 12, &ch, &attr);
    // Where char is signed, 0xE1 is a negative value on its way in; it still has to come back as
    // 225.
    EXPECT_EQ(ch, 0xE1);
    EXPECT_EQ(attr, 0x70);
}

FRAKT_SCENARIO(Scr, MixAttrKeepsTheLowForegroundBits) {
    Harness h;
    struct Case { uint8_t old_attr; int attr; uint8_t expected; };
    // The result is (attr & 0xF8) | (old_attr & 0x07): 0x70 over 0x1E keeps the 6 and gives 0x76.
    // The last case also drops the high byte: 0x18F counts as 0x8F, masked to 0x88, and with the
    // old 2 gives 0x8A.
    const Case cases[] = {{0x1E, 0x70, 0x76}, {0x0F, 0x10, 0x17}, {0xFF, 0x00, 0x07},
                          {0x00, 0xFF, 0xF8}, {0x4A, 0x18F, 0x8A}};
    for (const Case& c : cases) {
        scr_put_cell(20, 5, 'x', c.old_attr);
        scr_mix_attr(20, 5, c.attr);
        EXPECT_EQ(h.attr(20, 5), c.expected) << int(c.old_attr) << " " << c.attr;
        EXPECT_EQ(h.ch(20, 5), 'x');
    }
}

FRAKT_SCENARIO(Scr, LinesAreSavedRestoredAndCleared) {
    Harness h;
    fill_pattern();
    // Larger than a saved line needs and filled with 0xAA, so that a write past the end leaves a
    // mark.
    uint8_t buf[170];
    std::memset(buf, 0xAA, sizeof buf);
    scr_save_line(24, buf);
    for (int col = 0; col < 80; ++col) {
        ASSERT_EQ(buf[2 * col], pattern_ch(col, 24));
        ASSERT_EQ(buf[2 * col + 1], pattern_attr(col, 24));
    }
    // A zero byte closes the 80 pairs, at index 2 * 80.
    EXPECT_EQ(buf[160], 0);
    EXPECT_EQ(buf[161], 0xAA) << "161 bytes, no more";

    scr_restore_line(3, buf);
    for (int col = 0; col < 80; ++col) {
        EXPECT_EQ(h.ch(col, 3), pattern_ch(col, 24));
        EXPECT_EQ(h.attr(col, 3), pattern_attr(col, 24));
    }
    // The cell directly behind the restored row: the closing zero of the buffer must not be
    // written to the screen as a further character.
    EXPECT_EQ(h.ch(0, 4), pattern_ch(0, 4));

    scr_clear_line(7, 0x1F);
    EXPECT_EQ(h.row_text(7), std::string(80, ' '));
    for (int col = 0; col < 80; ++col) EXPECT_EQ(h.attr(col, 7), 0x1F);
    // The neighbours on both sides, the last cell of row 6 and the first of row 8, catch a clear
    // that starts early or runs on.
    EXPECT_EQ(h.ch(79, 6), pattern_ch(79, 6));
    EXPECT_EQ(h.ch(0, 8), pattern_ch(0, 8));
}

FRAKT_SCENARIO(Scr, ClearCoversExactlyTheScreen) {
    Harness h;
    fill_pattern();
    pc_pokeb(0xB800, 4000, 0xEE);  // the byte behind row 24
    scr_clear(0x70);
    std::string blank;
    // The expected text has a newline between rows but none after row 24.
    for (int row = 0; row < 25; ++row) blank += std::string(80, ' ') + (row < 24 ? "\n" : "");
    EXPECT_EQ(h.screen_text(), blank);
    // Attributes sit at the odd addresses, so the loop steps through cells and looks one byte
    // further.
    for (int i = 0; i < 4000; i += 2) ASSERT_EQ(pc_peekb(0xB800, i + 1), 0x70) << i;
    EXPECT_EQ(pc_peekb(0xB800, 4000), 0xEE);
}

FRAKT_SCENARIO(Scr, RectanglesKeepTheirPlace) {
    Harness h;
    fill_pattern();
    uint8_t buf[24];
    std::memset(buf, 0xAA, sizeof buf);
    // 4 header bytes and 3 * 2 cells of 2 bytes each; the buffer is 8 bytes larger to show an
    // overrun.
    ASSERT_EQ(scr_rect_bytes(3, 2), 16u);
    scr_save_rect(10, 5, 3, 2, buf);
    EXPECT_EQ(buf[0], 10);
    EXPECT_EQ(buf[1], 5);
    EXPECT_EQ(buf[2], 3);
    EXPECT_EQ(buf[3], 2);
    // The order of the cells in the buffer: row by row from the top, left to right, without gaps
    // between rows.
    const int cells[6][2] = {{10, 5}, {11, 5}, {12, 5}, {10, 6}, {11, 6}, {12, 6}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(buf[4 + 2 * i], pattern_ch(cells[i][0], cells[i][1])) << i;
        EXPECT_EQ(buf[5 + 2 * i], pattern_attr(cells[i][0], cells[i][1])) << i;
    }
    EXPECT_EQ(buf[16], 0xAA);

    scr_clear(0x07);
    // No position is passed: it comes from the header, so a buffer can only be put back where it
    // was saved.
    scr_restore_rect(buf);
    // The loop covers a border of one cell around the rectangle, so a restore that is one column
    // or row too large fails too.
    for (int row = 4; row <= 7; ++row)
        for (int col = 9; col <= 13; ++col) {
            const bool inside = row >= 5 && row <= 6 && col >= 10 && col <= 12;
            EXPECT_EQ(h.ch(col, row), inside ? pattern_ch(col, row) : ' ') << col << "," << row;
            EXPECT_EQ(h.attr(col, row), inside ? pattern_attr(col, row) : 0x07) << col << "," << row;
        }
}

FRAKT_SCENARIO(Scr, RectanglesWrapAndUseLowBytes) {
    Harness h;
    fill_pattern();
    uint8_t buf[32];
    scr_save_rect(256 + 78, 0, 4, 1, buf);  // past column 79 into row 1
    // The header holds the column already cut to its low byte, 334 - 256 = 78, so restoring needs
    // no further reduction.
    EXPECT_EQ(buf[0], 78);
    EXPECT_EQ(buf[4], pattern_ch(78, 0));
    EXPECT_EQ(buf[6], pattern_ch(79, 0));
    EXPECT_EQ(buf[8], pattern_ch(0, 1));
    EXPECT_EQ(buf[10], pattern_ch(1, 1));

    // A zero side saves only the header and restores nothing.
    uint8_t empty[4];
    scr_save_rect(5, 5, 0, 3, empty);
    EXPECT_EQ(empty[2], 0);
    scr_clear(0x07);
    scr_restore_rect(empty);
    EXPECT_EQ(h.ch(5, 5), ' ');

    // Restoring the wrapped rectangle puts it back across the row end.
    scr_restore_rect(buf);
    EXPECT_EQ(h.ch(79, 0), pattern_ch(79, 0));
    EXPECT_EQ(h.ch(1, 1), pattern_ch(1, 1));
    // The wrapped rectangle is four cells wide and ends at column 1 of row 1; the next cell keeps
    // the blank from scr_clear().
    EXPECT_EQ(h.ch(2, 1), ' ');
}

FRAKT_SCENARIO(Scr, CursorThroughTheBios) {
    Harness h;
    // Starting from -1, a result that is never stored cannot pass for a real one.
    int mode = -1, cols = -1, page = -1;
    scr_get_mode(&mode, &cols, &page);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(cols, 80);
    EXPECT_EQ(page, 0);

    scr_cursor_to(12, 7);
    EXPECT_EQ(h.cursor_col(), 12);
    EXPECT_EQ(h.cursor_row(), 7);
    EXPECT_FALSE(h.cursor_hidden());
    // Row 26 lies below the 25 visible rows, which hides the cursor while the BIOS still keeps the
    // position as given.
    scr_cursor_to(1, 26);
    EXPECT_EQ(h.cursor_row(), 26);
    EXPECT_TRUE(h.cursor_hidden());

    scr_cursor_shape(2, 5);
    uint8_t start = 0, end = 0;
    scr_cursor_get_shape(&start, &end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 5);
    EXPECT_EQ(h.cursor_start(), 2);
    EXPECT_EQ(h.cursor_end(), 5);
    // Bit 5 of the start line (0x20) switches the cursor off, a second way of hiding it besides
    // moving it away.
    scr_cursor_shape(0x20, 0);
    EXPECT_TRUE(h.cursor_hidden());
    EXPECT_FALSE(scr_ready) << "the cursor needs no screen set-up";
}

FRAKT_SCENARIO(Scr, CursorCallsUseTheActivePage) {
    Harness h;
    Regs r;
    r.ax = 0x0501;  // select display page 1
    pc_int(0x10, r);
    int mode = 0, cols = 0, page = 0;
    scr_get_mode(&mode, &cols, &page);
    ASSERT_EQ(page, 1);

    // Recording starts only after page 1 has been selected and checked, so the list holds nothing
    // but the calls of the two cursor functions.
    h.record_calls(true);
    scr_cursor_to(3, 4);
    uint8_t start = 0, end = 0;
    scr_cursor_get_shape(&start, &end);
    const std::vector<PcCall> calls = h.calls();
    // Each function makes two BIOS calls: 0x0F to learn the active page, then its own service with
    // that page in BH.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].in.ah(), 0x0F);
    EXPECT_EQ(calls[1].in.ah(), 0x02);
    EXPECT_EQ(calls[1].in.bh(), 1);
    // DH is the row and DL the column, so column 3 in row 4 becomes 0x0403.
    EXPECT_EQ(calls[1].in.dx, 0x0403);
    EXPECT_EQ(calls[2].in.ah(), 0x0F);
    EXPECT_EQ(calls[3].in.ah(), 0x03);
    EXPECT_EQ(calls[3].in.bh(), 1);
}

FRAKT_SCENARIO(Scr, MonochromeModeAndCursor) {
    Harness h(mono());
    int mode = -1, cols = -1, page = -1;
    scr_get_mode(&mode, &cols, &page);
    EXPECT_EQ(mode, 7);
    EXPECT_EQ(cols, 80);
    EXPECT_EQ(page, 0);
    scr_put_text(0, 24, "mono", 0x70);
    EXPECT_EQ(h.text(0, 24, 4), "mono");
    // A row takes 160 bytes, so row 24 starts at 3840, here in the monochrome segment.
    EXPECT_EQ(pc_peekb(0xB000, 24 * 160), 'm');
}
