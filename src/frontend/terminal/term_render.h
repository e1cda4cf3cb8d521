// The terminal's output: the PC's text screen as terminal cells (code-page-437
// glyphs in Unicode, attributes as colours), and the bytes that bring the
// terminal from what it shows to a new frame: only the cells that changed,
// with the shortest cursor moves and colour changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/terminal/term_caps.h"
#include "pc/host.h"

namespace frakt {

// A colour: TERM_RGB | 0xRRGGBB, or an index of the terminal's palette.
constexpr uint32_t TERM_RGB = 0x1000000;
// The foreground of a blank cell does not show: any colour will do.
constexpr uint32_t TERM_ANY = 0xFFFFFFFF;

enum : uint8_t { TERM_UNDERLINE = 1, TERM_BLINK = 2 };

struct TermCell {
    uint8_t ch = ' ';   // code-page-437 byte (00h shows as a blank)
    uint8_t flags = 0;  // TERM_UNDERLINE, TERM_BLINK
    uint32_t fg = 7, bg = 0;
    bool operator==(const TermCell&) const = default;
};

// A cell with its colours; blanks without an underline get TERM_ANY as
// foreground and never blink, so that only visible changes count.
TermCell term_cell(uint8_t ch, uint32_t fg, uint32_t bg, uint8_t flags);

// The CGA/EGA colours of the 16 attribute colours (brown is AA5500).
extern const uint32_t TERM_CGA_RGB[16];

// The ANSI index (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta,
// 6 cyan, 7 white, +8 bright) of a PC colour (1 blue, 2 green, 4 red, ...).
int term_pc_to_ansi(int pc);

// The bytes that set the terminal's 16 colours to the CGA colours, each at
// the ANSI index the PC colour is shown with (OSC 4; the Linux console's own
// sequence when linux_console).
std::string term_palette_set(bool linux_console);

// A PC colour (0-15) as a terminal colour.
uint32_t term_pc_color(int pc, TermColorMode mode);

// The cells of a text screen: attributes as the colour adapter shows them
// (bit 7 blinks the foreground over the dark background) or as a monochrome
// display does (normal, intense, underline, reverse, invisible), and the
// mouse cursor as the driver's default text cursor (attribute XOR 77h).
void term_text_cells(const PcScreen& s, TermColorMode mode, std::vector<TermCell>& out);

// The UTF-8 glyph of a code-page-437 byte.
const std::string& term_glyph(uint8_t ch);

// The hardware cursor: its cell and DECSCUSR shape (1 blinking block,
// 3 blinking underline).
struct TermCursor {
    bool visible = false;
    int col = 0, row = 0;
    int shape = 3;
};
TermCursor term_text_cursor(const PcScreen& s);

// What the terminal is set to before the first frame: the alternate screen,
// no cursor, no autowrap (so that the last column never scrolls).
extern const char TERM_SETUP[];

// What the terminal shows, as far as we know it.
struct TermRenderer {
    bool sync = false;                // wrap frames in synchronized output
    int term_cols = 80, term_rows = 25;
    std::vector<TermCell> shown;      // cols × rows of the PC's area
    int cols = 0, rows = 0;
    bool valid = false;               // false: the next frame repaints everything
    int cur_col = 0, cur_row = 0;
    bool col_known = false, row_known = false;
    TermCell pen;                     // the colours and flags in effect
    bool pen_known = false;
    bool cursor_on = false;           // the terminal's cursor is shown
    int cursor_shape = 0;             // last DECSCUSR sent; 0 none
};

// Appends the bytes for one frame (nothing when nothing changed).
void term_render_frame(TermRenderer& r, const TermCell* cells, int cols, int rows, const TermCursor& cursor,
                       std::string& out);

// Forget what the terminal shows: the next frame repaints it all.
void term_render_invalidate(TermRenderer& r);

// The next frame writes every cell again, over what is shown (no clearing):
// for a change in how cells are written (their colours).
void term_render_rewrite(TermRenderer& r);

// Writes one row of cells at the start of that terminal row, with a pen of
// its own (not the renderer's: what it writes is not tracked).
void term_render_row(const TermCell* cells, int cols, int row, std::string& out);

// Clears the terminal and shows a message (UTF-8) in its default colours,
// wrapped at word boundaries to its width.
void term_render_message(TermRenderer& r, const std::string& utf8, std::string& out);

// The message for a terminal smaller than the screen shown, naming the
// program (empty: "The program").
std::string term_too_small_message(const std::string& program, int need_cols, int need_rows, int cols, int rows);

}  // namespace frakt
