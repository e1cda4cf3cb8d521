// Direct access to the 80 x 25 text screen: cells (character, then attribute)
// written straight into video memory, rows and rectangles saved and restored,
// and the hardware cursor through the BIOS video service (10h).
//
// A cell's address is scr_video + the active page's offset (BIOS data word
// 0040:004E, read again on every access) + row x 160 + column x 2, within the
// video segment. Only the low byte of a column, row, character or attribute
// argument counts. Nothing is clipped: writing past column 79 goes on in the
// next row, and rows past 24 are not refused. None of these hides or shows the
// mouse cursor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frakt/base/namespace.h"

namespace frakt {

// ----------------------------------------------------------------- geometry
inline constexpr int SCR_COLS = 80;
inline constexpr int SCR_ROWS = 25;
inline constexpr int SCR_ROW_BYTES = 160;        // 80 cells of 2 bytes
inline constexpr int SCR_LINE_BUF_BYTES = 161;   // a row image and its zero byte

// ------------------------------------------------------------ module state
// A real-mode far address.
struct ScrFarAddr {
    uint16_t segment;
    uint16_t offset;
};

// The text video memory: B000h:0000 on a monochrome adapter, else B800h:0000.
extern ScrFarAddr scr_video;
// 1 on a monochrome display adapter, 0 otherwise; selects the row of every
// ColorScheme.
extern int16_t scr_mono;
// 0 until scr_init has run; every cell operation runs scr_init first while 0.
extern uint8_t scr_ready;

// ------------------------------------------------------------- ScreenRect
// A saved rectangle in a caller-owned byte buffer: bytes 0..3 hold column,
// row, width and height, followed by width x height character/attribute pairs
// row by row from the top, each row from left to right.
enum : uint8_t {
    SCR_RECT_COL = 0,
    SCR_RECT_ROW = 1,
    SCR_RECT_WIDTH = 2,
    SCR_RECT_HEIGHT = 3,
    SCR_RECT_HEADER = 4,
};
// Bytes a ScreenRect of this size needs (sides taken as bytes, as saved).
inline constexpr std::size_t scr_rect_bytes(int width, int height) {
    return SCR_RECT_HEADER + 2u * static_cast<uint8_t>(width) * static_cast<uint8_t>(height);
}

// ------------------------------------------------------------ ColorScheme
// A module's table of text attributes: row 0 for colour adapters, row 1 for
// monochrome ones, N entries each, stored as 16-bit words of which the low
// byte is the attribute. Entry k in use is [scr_mono][k]. scr_init must have
// run before a colour is looked up (it sets scr_mono).
//
//     ColorScheme<3> msg_colors = {{0x70, 0x4F, 0x1F}, {0x70, 0x70, 0x07}};
//     scr_put_text(c, r, t, scr_pick(msg_colors, 1));
template <std::size_t N>
using ColorScheme = uint16_t[2][N];

// The row of the table that the display uses.
template <std::size_t N>
inline const uint16_t (&scr_pick(const uint16_t (&table)[2][N]))[N] {
    return table[scr_mono ? 1 : 0];
}
// Entry k of that row, as the attribute byte.
template <std::size_t N>
inline uint8_t scr_pick(const uint16_t (&table)[2][N], std::size_t k) {
    return static_cast<uint8_t>(table[scr_mono ? 1 : 0][k]);
}

// ------------------------------------------------------------- operations
// Detects the adapter from the BIOS data word 0040:0063 (3B4h: monochrome),
// sets scr_video, scr_mono and scr_ready; returns scr_mono. May be called
// again at any time.
int16_t scr_init();

// One cell: character ch and attribute attr (the low byte of each).
void scr_put_cell(int col, int row, int ch, int attr);
// Up to the terminator, at most 255 characters, each with attr.
void scr_put_text(int col, int row, const char* text, int attr);
void scr_put_attr(int col, int row, int attr);          // keeps the character
// Up to the terminator, at most 255 characters; keeps each cell's attribute.
void scr_put_chars(int col, int row, const char* text);

// What a cell holds: its character and attribute, the character alone, the
// attribute alone.
void scr_get_cell(int col, int row, uint8_t* ch_out, uint8_t* attr_out);
void scr_get_char(int col, int row, uint8_t* ch_out);
void scr_get_attr(int col, int row, uint8_t* attr_out);

// attribute := (attr & F8h) | (old attribute & 07h): the three low foreground
// bits stay, intensity, background and blink come from attr.
void scr_mix_attr(int col, int row, int attr);

// The 80 cells of the row as 160 bytes plus a zero byte (161 bytes in buf).
void scr_save_line(int row, uint8_t* buf);
// 160 bytes from buf into the 80 cells of the row.
void scr_restore_line(int row, const uint8_t* buf);
void scr_clear_line(int row, int attr);   // 80 blanks with attr
void scr_clear(int attr);                 // 25 x 80 blanks with attr

// Writes a ScreenRect of the rectangle with top-left cell (col, row) into buf
// (scr_rect_bytes(width, height) bytes); sides of at most 255.
void scr_save_rect(int col, int row, int width, int height, uint8_t* buf);
// Puts a ScreenRect back where its header says.
void scr_restore_rect(const uint8_t* buf);

// BIOS cursor and mode (10h); these do not need scr_init.
// Current video mode, text columns and active display page (0Fh).
void scr_get_mode(int* mode_out, int* cols_out, int* page_out);
// Cursor type (01h): start and end scan line; start with bit 5 set hides it.
void scr_cursor_shape(int start, int end);
// Cursor position on the active page (02h); rows 25 and above hide it.
void scr_cursor_to(int col, int row);
// The cursor's start and end scan lines on the active page (03h).
void scr_cursor_get_shape(uint8_t* start_out, uint8_t* end_out);

}  // namespace frakt
