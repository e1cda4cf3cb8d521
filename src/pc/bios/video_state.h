// The video BIOS's state, shared by its files (video.cpp: modes, dispatch,
// display record; video_draw.cpp: scrolling and characters). Not for others.
#pragma once

#include <cstdint>

#include "pc/internal.h"
#include "pc/bios/video.h"

namespace frakt {

// Fields of the BIOS data area (segment 0040h) the video BIOS keeps.
enum : uint16_t {
    BDA_EQUIPMENT = 0x10,     // word: bits 4-5 the initial video mode
    BDA_MODE = 0x49,          // byte
    BDA_COLS = 0x4A,          // word
    BDA_PAGE_SIZE = 0x4C,     // word
    BDA_PAGE_OFFSET = 0x4E,   // word: offset of the active page
    BDA_CURSOR_POS = 0x50,    // 8 × (column byte, row byte)
    BDA_CURSOR_END = 0x60,    // byte
    BDA_CURSOR_START = 0x61,  // byte
    BDA_ACTIVE_PAGE = 0x62,   // byte
    BDA_CRTC = 0x63,          // word
    BDA_ROWS_MINUS_1 = 0x84,  // byte
    BDA_CHAR_HEIGHT = 0x85,   // word
};

constexpr int VIDEO_MAX_WIDTH = 640;
constexpr int VIDEO_MAX_HEIGHT = 480;

struct VideoState {
    const PcVideoMode* mode = nullptr;
    bool mono_adapter = false;
    uint8_t* bda = nullptr;      // 0040:0000
    uint8_t* pixels = nullptr;   // graphics: one colour index per pixel, row by row
    uint8_t color_mask = 0x0F;   // colours − 1
    bool pixel_xor = true;       // bit 7 of a colour XORs (all modes but 13h)
    uint64_t generation = 0;     // bumped by every 10h call that may change the display
    uint64_t content_hash = 0;   // of the visible memory when last looked at
};
extern VideoState g_video;

inline uint8_t video_active_page() {
    uint8_t p = g_video.bda[BDA_ACTIVE_PAGE];
    return p < g_video.mode->pages ? p : 0;
}
// The first cell of a text page.
inline uint8_t* video_page_cells(uint8_t page) {
    return pc_mem(g_video.mode->segment, static_cast<uint16_t>(page * g_video.mode->page_size));
}
inline uint8_t video_cursor_col(uint8_t page) { return g_video.bda[BDA_CURSOR_POS + 2 * (page & 7)]; }
inline uint8_t video_cursor_row(uint8_t page) { return g_video.bda[BDA_CURSOR_POS + 2 * (page & 7) + 1]; }
inline void video_set_cursor(uint8_t page, uint8_t col, uint8_t row) {
    g_video.bda[BDA_CURSOR_POS + 2 * (page & 7)] = col;
    g_video.bda[BDA_CURSOR_POS + 2 * (page & 7) + 1] = row;
}

// video_draw.cpp
void video_scroll(const Regs& r, bool up);
void video_read_char(Regs& r);
void video_write_char(const Regs& r, bool with_attr);
void video_teletype(const Regs& r);

}  // namespace frakt
