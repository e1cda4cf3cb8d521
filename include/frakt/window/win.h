// Framed text windows: a small record describes a rectangle of the 80 x 25
// screen (position, size, frame set, title and its alignment, shadow, the
// hardware cursor shape that belongs to it); the operations draw it, clear and
// scroll its interior, write into it in window-relative coordinates, move the
// hardware cursor for it, show scroll marks in its top frame line, and save and
// restore the screen under it on a stack.
//
// Geometry: the frame covers columns col .. col + width and rows
// row .. row + height; the interior is one cell in from the frame. A
// window-relative position is (relative row, relative column) - row first -
// and (0, 0) is the top-left interior cell: screen column col + 1 + relative
// column, screen row row + 1 + relative row. The shadow takes the two columns
// right of the frame (rows row + 1 .. row + height) and the row below it
// (columns col + 2 .. col + width + 2).
//
// Nothing is ever written outside the screen: frame, title, shadow, marks,
// text, scrolling and the saved and restored areas are cut at column 79 and
// row 24 (a window reaching past the edge loses what lies beyond it; nothing
// wraps into the next row). Cells outside the screen read as 0 / 0.
//
// Drawing convention: every operation that writes cells hides the mouse
// cursor first and shows it again afterwards only if it had been shown. The
// operations that only read cells, move the hardware cursor or scroll
// (win_get_*, win_cursor_*, win_scroll_*, win_clear) and win_hline leave the
// mouse cursor alone; their callers hide it.
//
// Usual order in a dialog: win_define, win_set_shadow, win_push, win_draw,
// win_clear, contents, interaction, win_pop (only if win_push returned 1),
// win_release.
#pragma once

#include <array>
#include <cstdint>

#include "frakt/screen/scr.h"
#include "frakt/base/cp437.h"

namespace frakt {

// ------------------------------------------------------------- the record
struct Window {
    uint8_t col;           // column of the left frame edge
    uint8_t row;           // row of the top frame edge
    uint8_t width;         // the right edge is at col + width
    uint8_t height;        // the bottom edge is at row + height
    uint8_t cursor_start;  // hardware cursor shape remembered for the window
    uint8_t cursor_end;
    char* title;           // heap copy, or null; freed by win_release
    uint8_t flags;         // WIN_ bits below
};

// Bits of Window::flags.
enum : uint8_t {
    WIN_FRAME_STYLE_MASK = 0x03,   // bits 0-1: frame set 1, 2 or 3
    WIN_SHADOW_BIT = 0x04,         // bit 2: win_draw draws a shadow
    WIN_TITLE_ALIGN_MASK = 0x38,   // bits 3-5: 0 left, 1 centred, else right
    WIN_TITLE_ALIGN_SHIFT = 3,
    WIN_UP_MARK_BIT = 0x40,        // the up mark is shown
    WIN_DOWN_MARK_BIT = 0x80,      // the down mark is shown
};

inline int win_frame_style(const Window* w) { return w->flags & WIN_FRAME_STYLE_MASK; }
inline int win_title_align(const Window* w) {
    return (w->flags & WIN_TITLE_ALIGN_MASK) >> WIN_TITLE_ALIGN_SHIFT;
}
inline bool win_has_shadow(const Window* w) { return (w->flags & WIN_SHADOW_BIT) != 0; }
inline bool win_up_marked(const Window* w) { return (w->flags & WIN_UP_MARK_BIT) != 0; }
inline bool win_down_marked(const Window* w) { return (w->flags & WIN_DOWN_MARK_BIT) != 0; }

// ------------------------------------------------------- frame characters
// Four sets of eleven characters: 1 single, 2 double, 3 single horizontal with
// double vertical, 4 double horizontal with single vertical (no frame style
// selects set 4). The menus take their box characters from set 1.
inline constexpr std::array<char, 45> WIN_FRAME_CHARS =
    CP437_ARRAY("─│┌┬┐├┼┤└┴┘"
                "═║╔╦╗╠╬╣╚╩╝"
                "─║╓╥╖╟╫╢╙╨╜"
                "═│╒╤╕╞╪╡╘╧╛");

// Position of each character within a set.
enum : uint8_t {
    WIN_FC_HLINE = 0,
    WIN_FC_VLINE = 1,
    WIN_FC_TOP_LEFT = 2,
    WIN_FC_TOP_TEE = 3,
    WIN_FC_TOP_RIGHT = 4,
    WIN_FC_LEFT_TEE = 5,
    WIN_FC_CROSS = 6,
    WIN_FC_RIGHT_TEE = 7,
    WIN_FC_BOTTOM_LEFT = 8,
    WIN_FC_BOTTOM_TEE = 9,
    WIN_FC_BOTTOM_RIGHT = 10,
    WIN_FC_SET_SIZE = 11,
};

// Character `which` of set 1..4 as an unsigned byte. A set number outside
// 1..4 (a frame style of 0) takes set 1.
inline uint8_t win_frame_char(int set, int which) {
    if (set < 1 || set > 4) set = 1;
    return static_cast<uint8_t>(WIN_FRAME_CHARS[(set - 1) * WIN_FC_SET_SIZE + which]);
}

// ----------------------------------------------------------------- colours
// The window module's ColorScheme: row 0 colour, row 1 monochrome.
enum : uint8_t {
    WIN_COLOR_TITLE = 0,     // title text in the top frame line
    WIN_COLOR_FRAME = 1,     // frame, corners, the tees of the marks, dividers
    WIN_COLOR_INTERIOR = 2,  // fill of clear and scroll; input fields
    WIN_COLOR_BAR = 3,       // title bar of the message box
    WIN_COLOR_MARK = 4,      // the arrows of the marks
};
extern ColorScheme<5> win_colors;
inline constexpr uint8_t WIN_SHADOW_ATTR = 0x07;
inline constexpr uint8_t WIN_SHADOW_MONO_CHAR = 0xB1;  // on colour displays a blank

// ---------------------------------------------------------- the stack
// One saved screen area: a heap ScreenRect of the window and its shadow margin.
struct SavedBackground {
    SavedBackground* next;  // the node below, or null
    uint8_t* rect;          // heap ScreenRect
};
// The top of the stack of saved areas; null when empty.
extern SavedBackground* win_stack;

// -------------------------------------------------------------- operations
// Stores position and size, sets single frame, no shadow, centred title, no
// marks, copies a non-empty title to the heap and reads the current cursor
// shape into the record. Null when the title copy cannot be allocated (the
// record then has its position, size and flags, a null title and an unread
// cursor shape).
Window* win_define(Window* w, int col, int row, int width, int height, const char* title);
void win_set_frame(Window* w, int style);        // frame_style := style & 3
void win_set_title_align(Window* w, int align);  // title_align := align & 7
void win_set_shadow(Window* w, int on);          // shadow := on & 1

// Frame, title and shadow; the interior stays.
void win_draw(const Window* w);
// Blanks the interior in the interior attribute (win_scroll_up by 0 lines).
void win_clear(const Window* w);
// Moves the interior's contents up (down) by n lines through the BIOS and
// blanks the freed lines in the interior attribute; n = 0 blanks it all. A
// caller may lower `height` after drawing to scroll fewer rows.
void win_scroll_up(const Window* w, int n);
void win_scroll_down(const Window* w, int n);
// Sets the attribute of every interior cell, keeping the characters.
void win_fill_attr(const Window* w, int attr);

// Window-relative cell operations (relative row first).
void win_print(const Window* w, int rel_row, int rel_col, const char* text);  // keeps attributes
void win_put_cell(const Window* w, int rel_row, int rel_col, int ch, int attr);
void win_put_attr(const Window* w, int rel_row, int rel_col, int attr);
uint8_t win_get_attr(const Window* w, int rel_row, int rel_col);
uint8_t win_get_char(const Window* w, int rel_row, int rel_col);
void win_get_cell(const Window* w, int rel_row, int rel_col, uint8_t* ch_out, uint8_t* attr_out);
// Writes text with one attribute at a window-relative position, cut at the
// screen's edge. Leaves the mouse cursor alone (for the dialogs' writers).
void win_write_text(const Window* w, int rel_row, int rel_col, const char* text, int attr);

// The hardware cursor (BIOS 10h) on the active display page.
void win_cursor_to(const Window* w, int rel_row, int rel_col);
// Position relative to the window and shape of the cursor; returns the active
// page. Any output may be null.
int win_cursor_get(const Window* w, int16_t* rel_row_out, int16_t* rel_col_out, uint8_t* start_out,
                   uint8_t* end_out);
// Sets the window's remembered shape and puts the cursor at (0, 0).
void win_cursor_on(const Window* w);
// Remembers the current shape in the record, then hides the cursor.
void win_cursor_off(Window* w);

// Scroll marks in the top frame line near its right end ("┤↑├" at
// col + width - 5 .. - 3, "┤↓├" at col + width - 8 .. - 6); they need a width
// of at least 9. Drawn without looking at the flags.
void win_mark_up(Window* w);
void win_mark_down(Window* w);
void win_unmark_up(Window* w);
void win_unmark_down(Window* w);
// A divider of width - 1 horizontal lines from (col + 1, row + line): line 1
// is the first interior row, 0 the top frame line. No tees.
void win_hline(const Window* w, int line);

// Saves the screen under the window and its shadow margin (width + 3 columns
// by height + 2 rows, as far as they lie on the screen): 1 saved, 0 out of
// memory (nothing pushed, screen unchanged).
int16_t win_push(const Window* w);
// Restores and drops the most recently saved area, wherever it came from;
// the window is not consulted. Nothing happens on an empty stack.
void win_pop(const Window* w);
// Frees the title copy (and forgets it). The record belongs to the caller.
void win_release(Window* w);

// A one-line notice box: show = 1 saves the area of a single-frame box with
// its top-left corner at (col, row), length + 4 columns by 3 rows, and shows
// the text in it from column col + 2 of row row + 1; any other value puts the
// saved area back (nothing when no notice is shown). Showing a notice while
// one is shown removes the first one before. Ends the program through
// err_fatal when the save buffer cannot be allocated. Does not hide the mouse
// cursor over the saved area: callers do.
void win_notice(int col, int row, const char* text, int show);

}  // namespace frakt
