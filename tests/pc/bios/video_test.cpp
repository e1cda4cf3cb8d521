// The video BIOS in text modes: modes and the BIOS data area, the cursor,
// pages, character output and input, scrolling, and what front ends see.
#include <cstring>
#include <vector>

#include "frakt/pc/pc.h"
#include "video_fixture.h"

namespace {

// One row of expected geometry. Width and height are 0 in text modes, where the screen is
// described by cells instead of pixels. page_size and crtc are compared with the words at
// 0040:004C and 0040:0063.
struct ModeCase {
    uint8_t mode;
    bool text;
    int cols, rows, width, height, colors, char_height;
    uint16_t page_size, crtc;
};

const ModeCase MODE_CASES[] = {
    {0x00, true, 40, 25, 0, 0, 16, 16, 0x0800, 0x3D4},
    {0x01, true, 40, 25, 0, 0, 16, 16, 0x0800, 0x3D4},
    {0x02, true, 80, 25, 0, 0, 16, 16, 0x1000, 0x3D4},
    {0x03, true, 80, 25, 0, 0, 16, 16, 0x1000, 0x3D4},
    {0x04, false, 40, 25, 320, 200, 4, 8, 0x4000, 0x3D4},
    {0x05, false, 40, 25, 320, 200, 4, 8, 0x4000, 0x3D4},
    {0x06, false, 80, 25, 640, 200, 2, 8, 0x4000, 0x3D4},
    {0x07, true, 80, 25, 0, 0, 16, 14, 0x1000, 0x3B4},
    {0x0D, false, 40, 25, 320, 200, 16, 8, 0x2000, 0x3D4},
    {0x0E, false, 80, 25, 640, 200, 16, 8, 0x4000, 0x3D4},
    {0x0F, false, 80, 25, 640, 350, 4, 14, 0x8000, 0x3B4},
    {0x10, false, 80, 25, 640, 350, 16, 14, 0x8000, 0x3D4},
    {0x11, false, 80, 30, 640, 480, 2, 16, 0xA000, 0x3D4},
    {0x12, false, 80, 30, 640, 480, 16, 16, 0xA000, 0x3D4},
    {0x13, false, 40, 25, 320, 200, 256, 8, 0xFA00, 0x3D4},
};

// Fills the 80 × 25 cells of page 0 with a pattern that tells every cell
// apart: character 'A' + row, attribute = column.
void fill_pattern() {
    uint8_t* cells = pc_mem(0xB800, 0);
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) {
            // Rows run from 'A' to 'Y' and columns from 0 to 79, so both fit in a byte and a cell
            // found elsewhere still tells where it came from.
            cells[(row * 80 + col) * 2] = static_cast<uint8_t>('A' + row);
            cells[(row * 80 + col) * 2 + 1] = static_cast<uint8_t>(col);
        }
}

// Both helpers read page 0 at B800 and assume 80 columns. A cell is two bytes, character first:
// column 5 of row 2 is cell 165, with its character at offset 330 and its attribute at 331.
uint8_t cell_char(int col, int row) { return pc_peekb(0xB800, static_cast<uint16_t>((row * 80 + col) * 2)); }
uint8_t cell_attr(int col, int row) { return pc_peekb(0xB800, static_cast<uint16_t>((row * 80 + col) * 2 + 1)); }

}  // namespace

TEST_F(VideoTest, StartsInColourTextMode) {
    EXPECT_EQ(bda_byte(0x49), 3);
    EXPECT_EQ(bda_word(0x63), 0x3D4);
    EXPECT_EQ(bda_word(0x4E), 0);
    EXPECT_EQ(bda_byte(0x61), 6);  // cursor start
    EXPECT_EQ(bda_byte(0x60), 7);  // cursor end
    EXPECT_EQ(bda_word(0x10) & 0x30, 0x20);
    // 0x0720 is a space (0x20) with attribute 0x07. Offset 3998 is the last visible cell, (24 * 80
    // + 79) * 2.
    EXPECT_EQ(pc_peekw(0xB800, 0), 0x0720);
    EXPECT_EQ(pc_peekw(0xB800, 3998), 0x0720);
    EXPECT_EQ(pc_video_mode(), 3);
    EXPECT_TRUE(pc_video_is_text());
}

TEST_F(VideoTest, EveryModeHasTheAdaptersGeometry) {
    for (const auto& c : MODE_CASES) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode));
        set_mode(c.mode);
        Regs r = bios(0x0F00);
        EXPECT_EQ(r.al(), c.mode);
        EXPECT_EQ(r.ah(), c.cols);
        EXPECT_EQ(r.bh(), 0);
        EXPECT_EQ(bda_byte(0x49), c.mode);
        EXPECT_EQ(bda_word(0x4A), c.cols);
        EXPECT_EQ(bda_word(0x4C), c.page_size);
        // The byte at 0x84 holds the last row's number, not the count: 24 for 25 rows and 29 for
        // 30.
        EXPECT_EQ(bda_byte(0x84), c.rows - 1);
        EXPECT_EQ(bda_word(0x85), c.char_height);
        EXPECT_EQ(bda_word(0x63), c.crtc);
        EXPECT_EQ(pc_video_is_text(), c.text);
        PcScreen s = screen();
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_EQ(s.text, c.text);
        EXPECT_EQ(s.cols, c.cols);
        EXPECT_EQ(s.rows, c.rows);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(s.colors, c.colors);
        EXPECT_NE(s.palette, nullptr);
        EXPECT_EQ(s.cells != nullptr, c.text);
        EXPECT_EQ(s.pixels != nullptr, !c.text);
    }
}

TEST_F(VideoTest, UnknownModeLeavesTheModeAndTheScreen) {
    set_mode(0x03);
    pc_pokew(0xB800, 0, 0x1E41);
    cursor_to(0, 5, 6);
    for (uint8_t mode : {0x08, 0x0B, 0x14, 0x6A, 0x7F, 0xFF}) {
        SCOPED_TRACE(int(mode));
        set_mode(mode);
        EXPECT_EQ(bios(0x0F00).al(), 3);
        EXPECT_EQ(pc_peekw(0xB800, 0), 0x1E41);
        // DH is the row and DL the column, so column 5, row 6 reads back as 0x0605.
        EXPECT_EQ(bios(0x0300).dx, 0x0605);
    }
}

TEST_F(VideoTest, SettingAModeClearsAndResetsTheCursor) {
    // Gives the eight pages, the cursor shape and the active page values other than their
    // defaults, so that the resets checked below can be seen.
    for (int page = 0; page < 8; ++page) cursor_to(static_cast<uint8_t>(page), 10, 3);
    bios(0x0100, 0, 0x0007);
    bios(0x0502);
    pc_pokew(0xB800, 0, 0x1E41);
    pc_pokew(0xB800, 0x7FFE, 0x1E41);  // last cell of page 7
    set_mode(0x03);
    EXPECT_EQ(pc_peekw(0xB800, 0), 0x0720);
    EXPECT_EQ(pc_peekw(0xB800, 0x7FFE), 0x0720);
    for (uint8_t page = 0; page < 8; ++page) EXPECT_EQ(bios(0x0300, uint16_t(page << 8)).dx, 0);
    Regs r = bios(0x0300);
    EXPECT_EQ(r.ch(), 6);
    EXPECT_EQ(r.cl(), 7);
    EXPECT_EQ(bda_byte(0x62), 0);
    EXPECT_EQ(bda_word(0x4E), 0);
}

TEST_F(VideoTest, Bit7OfTheModeKeepsTheScreen) {
    pc_pokew(0xB800, 0, 0x1E41);
    cursor_to(0, 5, 6);
    set_mode(0x83);
    EXPECT_EQ(bios(0x0F00).al(), 3);
    EXPECT_EQ(pc_peekw(0xB800, 0), 0x1E41);
    EXPECT_EQ(bios(0x0300).dx, 0);  // the cursor is reset all the same
}

TEST_F(VideoTest, CursorPositionIsKeptPerPage) {
    cursor_to(0, 12, 7);
    cursor_to(3, 79, 24);
    // Row 26 lies below the screen, yet the position is stored as given and reads back as 0x1A00.
    cursor_to(7, 0, 26);
    EXPECT_EQ(bios(0x0300, 0x0000).dx, 0x070C);
    EXPECT_EQ(bios(0x0300, 0x0300).dx, 0x184F);
    EXPECT_EQ(bios(0x0300, 0x0700).dx, 0x1A00);
    EXPECT_EQ(bios(0x0300, 0x0100).dx, 0);
    // The data area keeps two bytes per page from 0x50, column first and row second, so page 3
    // sits at 0x56 and 0x57.
    EXPECT_EQ(bda_byte(0x50 + 2 * 3), 79);
    EXPECT_EQ(bda_byte(0x51 + 2 * 3), 24);
    // The shape is one for all pages.
    bios(0x0100, 0, 0x000D);
    EXPECT_EQ(bios(0x0300, 0x0300).cx, 0x000D);
    EXPECT_EQ(bda_byte(0x61), 0);
    EXPECT_EQ(bda_byte(0x60), 13);
}

TEST_F(VideoTest, CursorVisibilityFollowsShapeAndPosition) {
    struct Case {
        uint8_t start, end, col, row;
        bool visible;
        int first, last;  // pixel rows of a 16-row cell when visible
    } cases[] = {
        {6, 7, 0, 0, true, 12, 15},     // the underline
        {0, 7, 79, 24, true, 0, 15},    // the full block
        {0x20, 0, 0, 0, false, 0, 0},   // bit 5 hides it
        {0x26, 7, 0, 0, false, 0, 0},
        {7, 6, 0, 0, false, 0, 0},      // start after end
        {8, 9, 0, 0, false, 0, 0},      // below an 8-line cell
        {6, 7, 0, 25, false, 0, 0},     // off the screen
        {6, 7, 0, 26, false, 0, 0},
        {6, 7, 80, 0, false, 0, 0},
        {6, 12, 0, 0, true, 12, 15},    // the end is cut at the cell's bottom
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.start) << "," << int(c.end) << " at " << int(c.col) << ","
                                        << int(c.row));
        bios(0x0100, 0, static_cast<uint16_t>(c.start << 8 | c.end));
        cursor_to(0, c.col, c.row);
        PcScreen s = screen();
        EXPECT_EQ(s.cursor_start, c.start);
        EXPECT_EQ(s.cursor_end, c.end);
        EXPECT_EQ(s.cursor_col, c.col);
        EXPECT_EQ(s.cursor_row, c.row);
        EXPECT_EQ(s.cursor_visible, c.visible);
        int first = -1, last = -1;
        EXPECT_EQ(pc_video_cursor_rows(s, 16, first, last), c.visible);
        if (c.visible) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(last, c.last);
        }
    }
}

TEST_F(VideoTest, NoHardwareCursorInGraphicsModes) {
    set_mode(0x13);
    PcScreen s = screen();
    EXPECT_FALSE(s.cursor_visible);
    int first, last;
    EXPECT_FALSE(pc_video_cursor_rows(s, 16, first, last));
}

TEST_F(VideoTest, ActivePageMovesTheShownCells) {
    bios(0x0502);
    EXPECT_EQ(bda_byte(0x62), 2);
    // Page 2 starts at 2 * 0x1000 bytes in an 80-column text mode, and the snapshot's cell pointer
    // moves with it.
    EXPECT_EQ(bda_word(0x4E), 0x2000);
    EXPECT_EQ(bios(0x0F00).bh(), 2);
    EXPECT_EQ(screen().cells, pc_mem(0xB800, 0x2000));
    cursor_to(2, 4, 1);
    // Writes to the page named in BH, with the attribute in BL. Column 4 of row 1 is cell 84, so
    // the word 0x4F50 lands 168 bytes into page 2.
    bios(0x0900 | 'P', 0x0200 | 0x4F, 1);
    EXPECT_EQ(pc_peekw(0xB800, 0x2000 + (80 + 4) * 2), 0x4F50);
    EXPECT_EQ(pc_peekw(0xB800, (80 + 4) * 2), 0x0720);  // page 0 untouched
    PcScreen s = screen();
    EXPECT_EQ(s.cursor_col, 4);
    EXPECT_EQ(s.cursor_row, 1);
    // A page the mode does not have is refused.
    bios(0x0508);
    EXPECT_EQ(bda_byte(0x62), 2);
    // The mode set returns to page 0 and halves the page size to 0x800 for 40 columns, so page 7
    // starts at 0x3800.
    set_mode(0x01);
    bios(0x0507);
    EXPECT_EQ(bda_word(0x4E), 7 * 0x800);
}

TEST_F(VideoTest, WriteAndReadCharactersAtTheCursor) {
    cursor_to(0, 5, 2);
    bios(0x0900 | 'X', 0x1E, 3);
    for (int col = 5; col < 8; ++col) {
        EXPECT_EQ(cell_char(col, 2), 'X');
        EXPECT_EQ(cell_attr(col, 2), 0x1E);
    }
    EXPECT_EQ(pc_peekw(0xB800, (2 * 80 + 8) * 2), 0x0720);
    EXPECT_EQ(bios(0x0300).dx, 0x0205);  // not moved
    Regs r = bios(0x0800);
    EXPECT_EQ(r.al(), 'X');
    EXPECT_EQ(r.ah(), 0x1E);
    // 0Ah keeps the attribute.
    bios(0x0A00 | 'y', 0x70, 2);
    EXPECT_EQ(cell_char(5, 2), 'y');
    EXPECT_EQ(cell_attr(5, 2), 0x1E);
    EXPECT_EQ(cell_char(7, 2), 'X');
    // Past the right edge the cells of the next row follow.
    cursor_to(0, 78, 3);
    // Four copies from column 78 fill columns 78 and 79 of row 3, then 0 and 1 of row 4. Column 2
    // stays blank.
    bios(0x0900 | 0xDB, 0x0E, 4);
    EXPECT_EQ(cell_char(79, 3), 0xDB);
    EXPECT_EQ(cell_char(1, 4), 0xDB);
    EXPECT_EQ(cell_attr(1, 4), 0x0E);
    EXPECT_EQ(cell_char(2, 4), 0x20);
    // Nothing with a count of zero.
    cursor_to(0, 0, 10);
    bios(0x0900 | 'Z', 0x0E, 0);
    EXPECT_EQ(cell_char(0, 10), 0x20);
}

TEST_F(VideoTest, CharacterOutputStaysInsideItsPage) {
    cursor_to(0, 79, 24);
    // A page of 0x1000 bytes holds 2048 cells, 48 more than the screen shows. Writing starts at
    // cell 1999 and is cut after cell 2047, at offset 0x0FFE, however large the count.
    bios(0x0900 | 'Q', 0x07, 0xFFFF);
    EXPECT_EQ(cell_char(79, 24), 'Q');
    EXPECT_EQ(pc_peekb(0xB800, 0x0FFE), 'Q');   // the page's unseen tail
    EXPECT_EQ(pc_peekw(0xB800, 0x1000), 0x0720);  // page 1 untouched
    // Off the page altogether: nothing is written, nothing read.
    cursor_to(0, 0, 30);
    bios(0x0900 | 'R', 0x07, 5);
    EXPECT_EQ(pc_peekw(0xB800, 0x1000 + 640), 0x0720);
    // The cursor is at cell 2400, beyond the page's 2048, so the read answers with 0 and not with
    // a blank cell's 0x0720.
    EXPECT_EQ(bios(0x0800).ax, 0);
}

TEST_F(VideoTest, ScrollMovesTheWindowsInteriorOnly) {
    // Window rows 5..9, columns 10..19. `source` gives, for each window row,
    // the original row now shown there (-1: blanked).
    struct Case {
        // A line count of 0, or one that reaches the window's height of 5, blanks the whole
        // window. Function 06h with 3 lines moves rows 8 and 9 up to 5 and 6 and blanks 7 to 9.
        uint8_t function, lines;
        int source[5];
    } cases[] = {
        {0x06, 1, {6, 7, 8, 9, -1}},
        {0x06, 3, {8, 9, -1, -1, -1}},
        {0x06, 4, {9, -1, -1, -1, -1}},
        {0x06, 0, {-1, -1, -1, -1, -1}},
        {0x06, 5, {-1, -1, -1, -1, -1}},
        {0x06, 200, {-1, -1, -1, -1, -1}},
        {0x07, 1, {-1, 5, 6, 7, 8}},
        {0x07, 2, {-1, -1, 5, 6, 7}},
        {0x07, 0, {-1, -1, -1, -1, -1}},
        {0x07, 9, {-1, -1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "function " << int(c.function) << ", " << int(c.lines) << " lines");
        fill_pattern();
        // BH carries the attribute for blanked cells. CX = 0x050A is the top left corner, row 5
        // and column 10; DX = 0x0913 is the bottom right, row 9 and column 19, both inclusive.
        bios(static_cast<uint16_t>(c.function << 8 | c.lines), 0x5A00, 0x050A, 0x0913);
        for (int row = 0; row < 25; ++row)
            for (int col = 0; col < 80; ++col) {
                const bool inside = row >= 5 && row <= 9 && col >= 10 && col <= 19;
                const int from = inside ? c.source[row - 5] : row;
                if (from < 0) {
                    ASSERT_EQ(cell_char(col, row), 0x20) << col << "," << row;
                    ASSERT_EQ(cell_attr(col, row), 0x5A) << col << "," << row;
                } else {
                    ASSERT_EQ(cell_char(col, row), 'A' + from) << col << "," << row;
                    ASSERT_EQ(cell_attr(col, row), col) << col << "," << row;
                }
            }
    }
}

TEST_F(VideoTest, ScrollWindowIsCutAtTheScreensEdges) {
    fill_pattern();
    bios(0x0601, 0x1700, 0x1646, 0xFFFF);  // rows 22..255, columns 70..255
    // The corner is cut to row 24, column 79, so row 22 now shows row 23, row 23 shows row 24 and
    // row 24 is blank.
    EXPECT_EQ(cell_char(70, 22), 'A' + 23);
    EXPECT_EQ(cell_char(79, 23), 'A' + 24);
    EXPECT_EQ(cell_char(79, 24), 0x20);
    EXPECT_EQ(cell_attr(79, 24), 0x17);
    EXPECT_EQ(cell_char(69, 22), 'A' + 22);
    EXPECT_EQ(pc_peekw(0xB800, 4000), 0x0720);  // nothing below the screen
    // An empty window (top below bottom, left right of right) does nothing.
    fill_pattern();
    // Top 10 lies below bottom 5. Had the edges been swapped, row 5 would be blank.
    bios(0x0600, 0x1700, 0x0A00, 0x054F);
    bios(0x0700, 0x1700, 0x0014, 0x184F - 0x0040);  // left 20, right 15
    EXPECT_EQ(cell_char(0, 5), 'A' + 5);
    // Column 18 lies between the right edge 15 and the left edge 20, so swapped edges would have
    // blanked it.
    EXPECT_EQ(cell_char(18, 3), 'A' + 3);
}

TEST_F(VideoTest, ScrollWorksOnTheActivePage) {
    bios(0x0501);
    pc_pokew(0xB800, 0x1000 + 160, 0x1E41);  // page 1, row 1
    bios(0x0601, 0x0700, 0x0000, 0x184F);
    EXPECT_EQ(pc_peekw(0xB800, 0x1000), 0x1E41);
    EXPECT_EQ(pc_peekw(0xB800, 0), 0x0720);
}

TEST_F(VideoTest, TeletypeWritesAdvancesAndScrolls) {
    cursor_to(0, 78, 24);
    pc_pokeb(0xB800, (24 * 80 + 78) * 2 + 1, 0x1F);
    pc_pokew(0xB800, 160, 0x0731);  // row 1 moves to row 0 when the screen scrolls
    bios(0x0E00 | 'a');
    EXPECT_EQ(cell_char(78, 24), 'a');
    EXPECT_EQ(cell_attr(78, 24), 0x1F);  // attribute kept
    // 0x184F is row 24, column 79: the cursor has moved one cell and nothing has scrolled yet.
    EXPECT_EQ(bios(0x0300).dx, 0x184F);
    bios(0x0E00 | 'b');  // the last cell: the screen scrolls up
    EXPECT_EQ(bios(0x0300).dx, 0x1800);
    EXPECT_EQ(cell_char(78, 23), 'a');
    EXPECT_EQ(cell_char(79, 23), 'b');
    EXPECT_EQ(cell_char(0, 0), '1');
    bios(0x0E08);  // backspace at column 0 stays
    EXPECT_EQ(bios(0x0300).dx, 0x1800);
    // The backspace moves back from column 1 without erasing, so 'c' is still there when the line
    // feed carries it up to row 23.
    bios(0x0E00 | 'c');
    bios(0x0E08);
    EXPECT_EQ(bios(0x0300).dx, 0x1800);
    bios(0x0E0D);
    bios(0x0E0A);
    EXPECT_EQ(bios(0x0300).dx, 0x1800);  // line feed on the last row scrolls
    EXPECT_EQ(cell_char(0, 23), 'c');
    bios(0x0E07);  // the bell writes nothing
    EXPECT_EQ(cell_char(0, 24), 0x20);
}

TEST_F(VideoTest, MonochromeAdapterShowsEveryTextModeAsMode7) {
    // SetUp has already booted the colour adapter, so it is shut down before the other one starts.
    pc_shutdown();
    boot(PcAdapter::Mono);
    EXPECT_EQ(bda_byte(0x49), 7);
    EXPECT_EQ(bda_word(0x63), 0x3B4);
    EXPECT_EQ(bda_word(0x10) & 0x30, 0x30);
    EXPECT_EQ(bda_byte(0x61), 11);
    EXPECT_EQ(bda_byte(0x60), 12);
    for (uint8_t mode : {0x00, 0x01, 0x02, 0x03, 0x07}) {
        SCOPED_TRACE(int(mode));
        set_mode(mode);
        EXPECT_EQ(bios(0x0F00).al(), 7);
        EXPECT_EQ(bios(0x0F00).ah(), 80);
        EXPECT_EQ(bda_word(0x63), 0x3B4);
    }
    // The marker at B800 shows that character output goes to B000 alone.
    pc_pokew(0xB800, 0, 0x1234);
    cursor_to(0, 0, 0);
    bios(0x0900 | 'M', 0x70, 1);
    EXPECT_EQ(pc_peekw(0xB000, 0), 0x704D);
    EXPECT_EQ(pc_peekw(0xB800, 0), 0x1234);
    PcScreen s = screen();
    EXPECT_TRUE(s.mono);
    EXPECT_EQ(s.cells, pc_mem(0xB000, 0));
    EXPECT_TRUE(s.cursor_visible);
    int first, last;
    ASSERT_TRUE(pc_video_cursor_rows(s, 14, first, last));
    EXPECT_EQ(first, 11);
    EXPECT_EQ(last, 12);
    // The graphics modes stay, in greys.
    set_mode(0x13);
    EXPECT_EQ(bios(0x0F00).al(), 0x13);
    s = screen();
    EXPECT_TRUE(s.mono);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(s.palette[i][0], s.palette[i][1]);
        EXPECT_EQ(s.palette[i][1], s.palette[i][2]);
    }
}

TEST_F(VideoTest, DisplayIdentification) {
    for (PcAdapter adapter : {PcAdapter::Color, PcAdapter::Mono}) {
        const bool mono = adapter == PcAdapter::Mono;
        SCOPED_TRACE(mono ? "mono" : "colour");
        pc_shutdown();
        boot(adapter);
        Regs r = bios(0x1A00);
        EXPECT_EQ(r.al(), 0x1A);
        // BL is the display code: 8 for a VGA with a colour display, 7 for one with a monochrome
        // display.
        EXPECT_EQ(r.bl(), mono ? 0x07 : 0x08);
        r = bios(0x1200, 0x0010);
        EXPECT_EQ(r.bh(), mono ? 1 : 0);
        EXPECT_EQ(r.bl(), 3);
    }
}

TEST_F(VideoTest, UnknownFunctionLeavesTheRegisters) {
    // 0x1A05 has a known function number with a subfunction that is not answered, so it too must
    // leave the registers as they were.
    for (uint16_t ax : {0x5500, 0xFF00, 0x2000, 0x1A05}) {
        Regs r = bios(ax, 0x1234, 0x5678, 0x9ABC);
        EXPECT_EQ(r.ax, ax);
        EXPECT_EQ(r.bx, 0x1234);
        EXPECT_EQ(r.cx, 0x5678);
        EXPECT_EQ(r.dx, 0x9ABC);
    }
}

TEST_F(VideoTest, GenerationChangesWithTheDisplay) {
    uint64_t g = screen().generation;
    EXPECT_EQ(screen().generation, g);  // nothing happened
    bios(0x0300);
    bios(0x0800);
    bios(0x0F00);
    EXPECT_EQ(screen().generation, g);  // reading changes nothing
    cursor_to(0, 1, 1);
    EXPECT_NE(screen().generation, g);
    g = screen().generation;
    // Memory is written without a BIOS call here, so the generation has to follow the contents of
    // the shown page, not just the calls.
    pc_pokeb(0xB800, 3998, 'z');  // a direct write to the shown page
    EXPECT_NE(screen().generation, g);
    g = screen().generation;
    pc_pokeb(0xB800, 0x1000, 'z');  // a page not shown
    EXPECT_EQ(screen().generation, g);
    set_mode(0x13);
    g = screen().generation;
    // The last pixel is byte 320 * 200 - 1 = 63999, so a change at the far end of the frame counts
    // too.
    pc_pokeb(0xA000, 63999, 9);
    EXPECT_NE(screen().generation, g);
    g = screen().generation;
    set_mode(0x12);
    EXPECT_NE(screen().generation, g);
    g = screen().generation;
    put_pixel(639, 479, 4);
    EXPECT_NE(screen().generation, g);
}

TEST_F(VideoTest, SnapshotLeavesTheMouseFieldsAlone) {
    PcScreen s;
    s.mouse_visible = true;
    s.mouse_col = 7;
    s.mouse_row = 8;
    s.mouse_x = 56;
    s.mouse_y = 64;
    // The snapshot goes into a structure whose mouse fields are already set, so overwriting them
    // with defaults would show.
    pc_video_screen(s);
    EXPECT_TRUE(s.mouse_visible);
    EXPECT_EQ(s.mouse_col, 7);
    EXPECT_EQ(s.mouse_row, 8);
    EXPECT_EQ(s.mouse_x, 56);
    EXPECT_EQ(s.mouse_y, 64);
}
