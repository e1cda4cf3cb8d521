// The terminal renderer's output, fed through a terminal emulator and
// compared cell by cell with the PC screen it stands for.
#include <gtest/gtest.h>

#include <ostream>

#include <random>

#include "frontend/terminal/term_render.h"
#include "frakt/base/cp437.h"
#include "term_vterm.h"

using namespace term_test;

namespace {

// Paints PC text screens through the renderer, replays the bytes in the emulator and reads the
// result back. frame() is the common path: screen to coloured cells, then cells and cursor to
// escape sequences, which the caller feeds. The renderer remembers what it last sent and answers
// with differences, so all the output of one TermRenderer has to reach one Emulator, in order.
// expect_screen() works out the wanted colours from the raw attribute bytes, independently of the
// renderer's own cell conversion.
const uint32_t CGA[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                          0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// How a colour adapter shows a cell: bit 7 blinks, the background is dark.
struct Expect {
    uint32_t ch, fg, bg;
    bool blink, underline;
};

// Bits 0-3 choose the foreground and bits 4-6 the background: 9Eh is CGA[14] on CGA[1], blinking.
// Code 0 is expected as a space, whatever the table holds for it.
Expect colour_cell(uint8_t ch, uint8_t attr) {
    return {ch == 0 ? U' ' : CP437_TO_UNICODE[ch], CGA[attr & 15], CGA[(attr >> 4) & 7], (attr & 0x80) != 0, false};
}

bool blank(uint32_t ch) { return ch == ' '; }

// Compares the emulator with the screen; a blank cell's foreground and blink
// do not show and are not compared (an underline does show).
void expect_screen(const Emulator& emu, const PcScreen& s, const char* when) {
    // Counts every wrong cell, but only the first five are described, so a wholly wrong screen
    // stays readable.
    int bad = 0;
    for (int row = 0; row < s.rows; ++row)
        for (int col = 0; col < s.cols; ++col) {
            // Two bytes a cell, character then attribute, row by row: column 3 of row 2 on 80
            // columns is at 2 * 163 = 326, its attribute at 327.
            uint8_t ch = s.cells[2 * (row * s.cols + col)], attr = s.cells[2 * (row * s.cols + col) + 1];
            // The mouse cursor is not in the cells. The XOR flips the three low bits of both
            // colours and keeps intensity and blink: 1Eh becomes 69h.
            if (s.mouse_visible && col == s.mouse_col && row == s.mouse_row) attr ^= 0x77;
            const Expect e = colour_cell(ch, attr);
            const Shown got = emu.cell(col, row);
            const bool visible_fg = !blank(e.ch) || e.underline;
            // A character in its background colour shows as a blank.
            const bool invisible = e.fg == e.bg && !e.underline;
            // The background has to match even for an invisible character; the renderer may send
            // that one as a space or as the glyph in its background colour.
            bool ok = got.bg == e.bg && (invisible ? (blank(got.ch) || got.fg == got.bg) : got.ch == e.ch);
            if (visible_fg && !invisible) ok = ok && got.fg == e.fg && got.blink == e.blink;
            if (!ok && ++bad <= 5)
                ADD_FAILURE() << when << ": cell " << col << "," << row << " char " << std::hex << int(ch) << " attr "
                              << int(attr) << ": shows U+" << got.ch << " fg " << got.fg << " bg " << got.bg
                              << " blink " << got.blink << ", expected U+" << e.ch << " fg " << e.fg << " bg "
                              << e.bg << " blink " << e.blink;
        }
    EXPECT_EQ(bad, 0) << when;
}

struct ModeCase {
    const char* name;
    TermColorMode mode;
    bool palette;  // 16 colours with the palette set to the CGA colours
};
// Printed by its name, so that the listed tests stay the same from run to run.
static void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
// The 16-colour case needs the palette, as expect_screen() compares RGB values and the emulator's
// own 16 colours need not be the CGA ones.
const ModeCase MODES[] = {
    {"direct", TermColorMode::Direct, false},
    {"ansi16_palette", TermColorMode::Ansi16, true},
};

// Returns only what changed since the last frame of r, and nothing when the screen is the same.
// The call also updates r, so bytes that are not fed leave the emulator behind.
std::string frame(TermRenderer& r, const PcScreen& s, TermColorMode mode) {
    std::vector<TermCell> cells;
    term_text_cells(s, mode, cells);
    std::string out;
    term_render_frame(r, cells.data(), s.cols, s.rows, term_text_cursor(s), out);
    return out;
}

// A terminal set up for the case, a PC screen and the renderer between them.
class RenderModes : public ::testing::TestWithParam<ModeCase> {
protected:
    void SetUp() override {
        if (GetParam().palette) emu.feed(term_palette_set(false));
    }
    // The bytes of the next frame of the screen as it is now.
    std::string next_frame() { return frame(r, t.sync(), GetParam().mode); }
    void show() { emu.feed(next_frame()); }

    Emulator emu;
    TextScreen t;
    TermRenderer r;
};

}  // namespace

TEST_P(RenderModes, FullPaintShowsEveryCharacterAndAttribute) {
    // 13 is odd, so each run of 256 cells goes through all characters and all attributes once:
    // cell 20 gets character 20 and attribute 265 mod 256 = 9.
    for (int i = 0; i < 80 * 25; ++i) t.put(i % 80, i / 80, uint8_t(i), uint8_t(i * 13 + 5));
    show();
    expect_screen(emu, t.s, "full paint");
}

TEST_P(RenderModes, DiffsKeepTheScreenEqual) {
    t.fill(0, 0, 80, 25, 0xB0, 0x70);
    show();
    // A fixed seed, so that a failing step number comes up again when the same build is run again.
    std::mt19937 rng(1234);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int step = 0; step < 300; ++step) {
        switch (pick(4)) {
        case 0:  // scattered cells
            // Runs down to and including 0, so 1 to 8 cells are written.
            for (int k = pick(8); k >= 0; --k) t.put(pick(80), pick(25), uint8_t(rng()), uint8_t(rng()));
            break;
        case 1: {  // a box, as a window or pull-down
            const int w = 1 + pick(40), h = 1 + pick(10);
            // fill() does not clip, so the place depends on the size: with w = 40, pick(41) gives
            // columns 0 to 40 and the box ends at column 79 at the latest.
            t.fill(pick(80 - w + 1), pick(25 - h + 1), w, h, pick(2) ? ' ' : uint8_t(rng()), uint8_t(rng()));
            break;
        }
        case 2:  // a line of text in one colour
            // The 22 characters start at column 59 at most; there the last one would land on
            // column 80, and text() drops it. 18h and 19h are control codes elsewhere but must
            // arrive as glyphs.
            t.text(pick(60), pick(25), "Datei laden \x18\x19\xFE\xFB\xB1 \x84\x94\x81\xE1", uint8_t(rng()));
            break;
        default:  // cursor and mouse cursor
            t.s.cursor_visible = pick(2);
            t.s.cursor_col = pick(80);
            t.s.cursor_row = pick(25);
            t.s.mouse_visible = pick(2);
            t.s.mouse_col = pick(80);
            t.s.mouse_row = pick(25);
            break;
        }
        show();
        expect_screen(emu, t.s, ("step " + std::to_string(step)).c_str());
        // Each frame builds on the one before, so after a failure the later steps would only
        // repeat it.
        if (HasFailure()) return;
        if (t.s.cursor_visible) {
            int col, row;
            emu.cursor(col, row);
            EXPECT_EQ(col, t.s.cursor_col);
            EXPECT_EQ(row, t.s.cursor_row);
        }
        EXPECT_EQ(emu.cursor_visible, t.s.cursor_visible);
        // Safe to leave unfed because it is expected to be empty. It also shows that the renderer
        // took note of the cursor it sent, not just of the cells.
        EXPECT_EQ(next_frame(), "") << "an unchanged screen sends nothing";
    }
}

TEST_P(RenderModes, RepaintAfterInvalidateRestoresAScreenTheTerminalLost) {
    t.fill(0, 0, 80, 25, 0xB1, 0x1E);
    show();
    emu.feed("\x1b[0m\x1b[2J");  // what a resize may do to the terminal's contents
    // The PC screen has not changed, so without this the next frame would be empty and the
    // emulator would stay blank.
    term_render_invalidate(r);
    show();
    expect_screen(emu, t.s, "after the repaint");
}

// The case name ends the test name, as in Term/RenderModes.DiffsKeepTheScreenEqual/direct;
// googletest accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Term, RenderModes, ::testing::ValuesIn(MODES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TermRender, SixteenColoursUseThePcOrderOfTheAnsiColours) {
    // PC 1 blue = ANSI 4, 3 cyan = 6, 4 red = 1, 6 brown = 3; bright adds 8.
    const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    Emulator emu;
    TextScreen t;
    for (int pc = 0; pc < 16; ++pc) t.put(pc, 0, 'X', uint8_t(pc));
    TermRenderer r;
    emu.feed(frame(r, t.sync(), TermColorMode::Ansi16));
    // Starts at 1: black on black shows nothing, so the index sent for colour 0 is left open.
    for (int pc = 1; pc < 16; ++pc) EXPECT_EQ(emu.fg_index(pc, 0), expected[pc]) << "PC colour " << pc;
}

TEST(TermRender, PaletteSetsTheCgaColoursAtTheirAnsiIndexes) {
    Emulator emu;
    emu.feed(term_palette_set(false));
    // One count for each colour that on_osc() could read, whether they come in one sequence or in
    // several.
    EXPECT_EQ(emu.osc4_count, 16);
    TextScreen t;
    t.put(0, 0, 'B', 0x06);  // brown on black
    TermRenderer r;
    emu.feed(frame(r, t.sync(), TermColorMode::Ansi16));
    EXPECT_EQ(emu.cell(0, 0).fg, 0xAA5500u);
}

TEST(TermRender, MonochromeAttributes) {
    struct Case {
        uint8_t attr;
        uint32_t fg, bg;
        bool underline, blink, invisible;
    };
    // Foreground 1 means underlined, not blue, and 17h shows as normal because its background is
    // not a reverse one. The colours of the invisible rows are not read.
    const Case cases[] = {
        {0x07, 0xAAAAAA, 0x000000, false, false, false},  // normal
        {0x0F, 0xFFFFFF, 0x000000, false, false, false},  // intense
        {0x01, 0xAAAAAA, 0x000000, true, false, false},   // underline
        {0x09, 0xFFFFFF, 0x000000, true, false, false},   // intense underline
        {0x70, 0x000000, 0xAAAAAA, false, false, false},  // reverse
        {0x87, 0xAAAAAA, 0x000000, false, true, false},   // blinking
        {0x00, 0, 0, false, false, true},                 // invisible
        {0x08, 0, 0, false, false, true},
        {0x80, 0, 0, false, false, true},
        {0x88, 0, 0, false, false, true},
        {0x17, 0xAAAAAA, 0x000000, false, false, false},  // other colours: normal
    };
    for (const Case& c : cases) {
        // A new emulator and renderer for each attribute, so that no colour or underline is left
        // over from the case before.
        Emulator emu;
        TextScreen t;
        t.s.mono = true;
        t.s.mode = 7;
        t.put(3, 2, 'M', c.attr);
        TermRenderer r;
        emu.feed(frame(r, t.sync(), TermColorMode::Direct));
        const Shown got = emu.cell(3, 2);
        SCOPED_TRACE(testing::Message() << "attribute " << std::hex << int(c.attr));
        if (c.invisible) {
            // Either way of hiding the character passes, but the cell must stay black.
            EXPECT_TRUE(got.ch == ' ' || got.fg == got.bg);
            EXPECT_EQ(got.bg, 0u);
            continue;
        }
        EXPECT_EQ(got.ch, uint32_t('M'));
        EXPECT_EQ(got.fg, c.fg);
        EXPECT_EQ(got.bg, c.bg);
        EXPECT_EQ(got.underline, c.underline);
        EXPECT_EQ(got.blink, c.blink);
    }
}

TEST(TermRender, HardwareCursorShapeAndPlace) {
    struct Case {
        uint8_t start, end;
        bool visible;
        int shape;  // libvterm's
    };
    const Case cases[] = {
        {6, 7, true, VTERM_PROP_CURSORSHAPE_UNDERLINE},
        {0, 7, true, VTERM_PROP_CURSORSHAPE_BLOCK},
        {4, 7, true, VTERM_PROP_CURSORSHAPE_BLOCK},
        {6, 7, false, 0},
    };
    for (const Case& c : cases) {
        Emulator emu;
        TextScreen t;
        t.s.cursor_start = c.start;
        t.s.cursor_end = c.end;
        t.s.cursor_visible = c.visible;
        t.s.cursor_col = 17;
        t.s.cursor_row = 9;
        TermRenderer r;
        emu.feed(frame(r, t.sync(), TermColorMode::Ansi16));
        SCOPED_TRACE(testing::Message() << int(c.start) << "-" << int(c.end));
        EXPECT_EQ(emu.cursor_visible, c.visible);
        if (!c.visible) continue;
        int col, row;
        emu.cursor(col, row);
        EXPECT_EQ(col, 17);
        EXPECT_EQ(row, 9);
        EXPECT_EQ(emu.cursor_shape, c.shape);
        EXPECT_TRUE(emu.cursor_blink);
    }
}

TEST(TermRender, MouseCursorIsTheDriversInvertedCell) {
    Emulator emu;
    TextScreen t;
    t.fill(0, 0, 80, 25, 'a', 0x17);
    t.s.mouse_visible = true;
    t.s.mouse_col = 10;
    t.s.mouse_row = 5;
    TermRenderer r;
    emu.feed(frame(r, t.sync(), TermColorMode::Direct));
    const Shown got = emu.cell(10, 5);
    EXPECT_EQ(got.ch, uint32_t('a'));   // the character stays
    EXPECT_EQ(got.fg, CGA[0]);          // 17h XOR 77h = 60h
    EXPECT_EQ(got.bg, CGA[6]);
    EXPECT_EQ(emu.cell(11, 5).bg, CGA[1]);
    t.s.mouse_col = 11;  // moves: the old cell comes back
    // Only the mouse position changed, no cell was written; the renderer still has to send both
    // the cell left and the cell entered.
    emu.feed(frame(r, t.sync(), TermColorMode::Direct));
    EXPECT_EQ(emu.cell(10, 5).bg, CGA[1]);
    EXPECT_EQ(emu.cell(11, 5).bg, CGA[6]);
}

TEST(TermRender, OneChangedCellSendsLittle) {
    Emulator emu;
    TextScreen t;
    t.fill(0, 0, 80, 25, ' ', 0x70);
    TermRenderer r;
    emu.feed(frame(r, t.sync(), TermColorMode::Direct));
    t.put(40, 12, 'x', 0x70);
    const std::string out = frame(r, t.sync(), TermColorMode::Direct);
    emu.feed(out);
    expect_screen(emu, t.s, "one cell");
    // Writing out the 80 characters of the row again would already exceed this, so the unchanged
    // neighbours must be left out.
    EXPECT_LT(out.size(), 40u) << out;
}

TEST(TermRender, FramesAreSynchronizedWhereTheTerminalKnowsIt) {
    TextScreen t;
    TermRenderer r;
    r.sync = true;
    const std::string out = frame(r, t.sync(), TermColorMode::Ansi16);
    // The opening and closing marks are 8 bytes each, so more than 16 means there is a picture
    // between them. It also keeps size() - 8 below from wrapping around.
    ASSERT_GT(out.size(), 16u);
    EXPECT_EQ(out.rfind("\x1b[?2026h", 0), 0u);
    EXPECT_EQ(out.substr(out.size() - 8), "\x1b[?2026l");
    // An unchanged screen must not send even an empty pair of marks.
    EXPECT_EQ(frame(r, t.sync(), TermColorMode::Ansi16), "");
}

TEST(TermRender, TooSmallMessageWrapsInTheTerminal) {
    Emulator emu(30, 10);
    TermRenderer r;
    r.term_cols = 30;
    r.term_rows = 10;
    std::string out;
    term_render_message(r, term_too_small_message("hello", 80, 25, 30, 10), out);
    emu.feed(out);
    EXPECT_EQ(emu.row_text(0).substr(0, 12), "hello needs ") << "the program's name";
    std::string all;
    // The line breaks keep find() from matching across two rows, so each size has to stand
    // unbroken on one row.
    for (int row = 0; row < 10; ++row) all += emu.row_text(row) + "\n";
    EXPECT_NE(all.find("80 ? 25"), std::string::npos) << all;  // × is not ASCII
    EXPECT_NE(all.find("30 ? 10"), std::string::npos) << all;
    EXPECT_FALSE(r.valid);  // the screen is repainted in full afterwards
}

TEST(TermRender, MovingAPullDownHighlightSendsLittle) {
    // The "Datei" pull-down over columns 0..22, rows 1..7 on the desktop; the
    // highlight goes from row 2 to row 3 and the status line changes with it.
    auto menu = [](int lit) {
        TextScreen t;
        t.fill(0, 0, 80, 25, ' ', 0x70);
        t.text(1, 0, " Datei ", 0x5F);
        t.fill(0, 1, 23, 7, ' ', 0x17);
        t.fill(0, 1, 23, 1, 0xC4, 0x17);
        t.fill(0, 7, 23, 1, 0xC4, 0x17);
        const char* entries[] = {" Datei laden", " Datei speichern", " DOS-Kommandoebene", " Programmende"};
        for (int i = 0; i < 4; ++i) {
            const int row = 2 + i;
            // Columns 1 to 21 only, so the highlight leaves the box's edge columns 0 and 22 in the
            // menu colour.
            t.fill(1, row, 21, 1, ' ', row == lit ? 0x5F : 0x17);
            t.text(1, row, entries[i], row == lit ? 0x5F : 0x17);
            // The entry starts with a space, so its first letter is entries[i][1] and lands on
            // column 2. The lit row keeps one colour throughout.
            if (row != lit) t.put(2, row, uint8_t(entries[i][1]), 0x1E);
        }
        t.fill(0, 24, 80, 1, ' ', 0x30);
        // The literal is split because "d" is a hex digit and would otherwise become part of the
        // \x84 escape.
        t.text(1, 24, lit == 2 ? "L\x84" "dt eine Grafikdatei von Platte" : "Speichert die letzte Grafik", 0x30);
        return t;
    };
    struct Case {
        TermColorMode mode;
        std::size_t budget;
    };
    // Direct gets the larger budget, as a colour spelled out in RGB takes more bytes than an
    // index.
    for (const Case& c : {Case{TermColorMode::Ansi16, 300}, Case{TermColorMode::Direct, 450}}) {
        TextScreen a = menu(2), b = menu(3);
        Emulator emu;
        if (c.mode == TermColorMode::Ansi16) emu.feed(term_palette_set(false));
        TermRenderer r;
        // The 16 bytes of the synchronizing marks count towards the budget too.
        r.sync = true;
        emu.feed(frame(r, a.sync(), c.mode));
        // The same renderer has already painted a, so this holds only the move: rows 2 and 3 and
        // the status line.
        const std::string diff = frame(r, b.sync(), c.mode);
        emu.feed(diff);
        expect_screen(emu, b.s, "after the move");
        EXPECT_LT(diff.size(), c.budget);
    }
}
