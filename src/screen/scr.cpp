// The text screen: cells straight in video memory, the cursor through the BIOS.
#include "frakt/screen/scr.h"

#include "frakt/pc/pc.h"

namespace frakt {

// Draws text by writing character and attribute byte pairs straight into emulated video memory,
// while the mode and the cursor go through interrupt 10h. Every cell routine gets its address from
// cell_offset, which picks the segment through scr_init on first use and adds the active page's
// offset from the BIOS data area. scr_video and scr_ready keep that choice for later calls.
// Coordinates and sizes are cut to bytes, not clipped to the screen.
ScrFarAddr scr_video = {0xB800, 0x0000};
int16_t scr_mono = 0;
uint8_t scr_ready = 0;

namespace {

constexpr uint16_t BIOS_DATA = 0x0040;
constexpr uint16_t BIOS_PAGE_OFFSET = 0x004E;  // offset of the active page
constexpr uint16_t BIOS_CRTC_PORT = 0x0063;    // 3B4h monochrome, 3D4h colour
constexpr uint8_t BLANK = 0x20;

// scr_ready stays 1 after the first call, so a later change of adapter is noticed only when
// scr_init is called again.
void ensure_ready() {
    if (scr_ready == 0) scr_init();
}

// Offset of cell (col, row) within the video segment; only the low bytes of
// the coordinates count, and the arithmetic wraps at 64 KiB like the
// offset register it stands for.
uint16_t cell_offset(int col, int row) {
    ensure_ready();
    // Read anew on each call, so drawing follows a page switch. With page 1000h, column 5 of row 0
    // gives 100Ah.
    const uint16_t page = pc_peekw(BIOS_DATA, BIOS_PAGE_OFFSET);
    return static_cast<uint16_t>(scr_video.offset + page + static_cast<uint8_t>(row) * SCR_ROW_BYTES +
                                 static_cast<uint8_t>(col) * 2);
}

uint8_t* byte_at(uint16_t offset) { return pc_mem(scr_video.segment, offset); }

void put_byte(uint16_t offset, uint8_t value) { *byte_at(offset) = value; }
uint8_t get_byte(uint16_t offset) { return *byte_at(offset); }

// Copies `cells` cells from video memory at offset to buf, or back.
void copy_out(uint16_t offset, uint8_t* buf, unsigned cells) {
    // Casting each sum back to 16 bits wraps it to the start of the segment instead of running on
    // past it.
    for (unsigned i = 0; i < 2 * cells; ++i) buf[i] = get_byte(static_cast<uint16_t>(offset + i));
}
void copy_in(uint16_t offset, const uint8_t* buf, unsigned cells) {
    for (unsigned i = 0; i < 2 * cells; ++i) put_byte(static_cast<uint16_t>(offset + i), buf[i]);
}

void fill_cells(uint16_t offset, unsigned cells, uint8_t attr) {
    for (unsigned i = 0; i < cells; ++i) {
        put_byte(static_cast<uint16_t>(offset + 2 * i), BLANK);
        put_byte(static_cast<uint16_t>(offset + 2 * i + 1), attr);
    }
}

int active_page() {
    int mode = 0, cols = 0, page = 0;
    scr_get_mode(&mode, &cols, &page);
    return page;
}

}  // namespace

int16_t scr_init() {
    // pc_memory_reset stores this port, so the PC has to be reset before this choice is made; any
    // other value counts as colour.
    if (pc_peekw(BIOS_DATA, BIOS_CRTC_PORT) == 0x03B4) {
        scr_video = {0xB000, 0x0000};
        scr_mono = 1;
    } else {
        scr_video = {0xB800, 0x0000};
        scr_mono = 0;
    }
    scr_ready = 1;
    return scr_mono;
}

void scr_put_cell(int col, int row, int ch, int attr) {
    const uint16_t off = cell_offset(col, row);
    put_byte(off, static_cast<uint8_t>(ch));
    put_byte(static_cast<uint16_t>(off + 1), static_cast<uint8_t>(attr));
}

// Text past the right edge runs on into the following cells in memory, and control characters are
// stored as plain cells.
void scr_put_text(int col, int row, const char* text, int attr) {
    uint16_t off = cell_offset(col, row);
    // The counter is a byte: at most 255 characters.
    for (uint8_t i = 0; i < 255 && text[i] != 0; ++i, off = static_cast<uint16_t>(off + 2)) {
        put_byte(off, static_cast<uint8_t>(text[i]));
        put_byte(static_cast<uint16_t>(off + 1), static_cast<uint8_t>(attr));
    }
}

void scr_put_attr(int col, int row, int attr) {
    put_byte(static_cast<uint16_t>(cell_offset(col, row) + 1), static_cast<uint8_t>(attr));
}

void scr_put_chars(int col, int row, const char* text) {
    uint16_t off = cell_offset(col, row);
    for (uint8_t i = 0; i < 255 && text[i] != 0; ++i, off = static_cast<uint16_t>(off + 2))
        put_byte(off, static_cast<uint8_t>(text[i]));
}

void scr_get_cell(int col, int row, uint8_t* ch_out, uint8_t* attr_out) {
    const uint16_t off = cell_offset(col, row);
    *ch_out = get_byte(off);
    *attr_out = get_byte(static_cast<uint16_t>(off + 1));
}

void scr_get_char(int col, int row, uint8_t* ch_out) {
    *ch_out = get_byte(cell_offset(col, row));
}

void scr_get_attr(int col, int row, uint8_t* attr_out) {
    *attr_out = get_byte(static_cast<uint16_t>(cell_offset(col, row) + 1));
}

void scr_mix_attr(int col, int row, int attr) {
    const uint16_t off = static_cast<uint16_t>(cell_offset(col, row) + 1);
    // Background and intensity bits come from attr, the low three foreground bits stay: attr 1Fh
    // over 74h gives 18h | 04h = 1Ch.
    put_byte(off, static_cast<uint8_t>((attr & 0xF8) | (get_byte(off) & 0x07)));
}

void scr_save_line(int row, uint8_t* buf) {
    copy_out(cell_offset(0, row), buf, SCR_COLS);
    // For this closing zero buf needs SCR_ROW_BYTES + 1 bytes; scr_restore_line does not use it.
    buf[SCR_ROW_BYTES] = 0;
}

void scr_restore_line(int row, const uint8_t* buf) {
    copy_in(cell_offset(0, row), buf, SCR_COLS);
}

void scr_clear_line(int row, int attr) {
    fill_cells(cell_offset(0, row), SCR_COLS, static_cast<uint8_t>(attr));
}

void scr_clear(int attr) {
    fill_cells(cell_offset(0, 0), SCR_COLS * SCR_ROWS, static_cast<uint8_t>(attr));
}

// buf must hold SCR_RECT_HEADER + 2 * w * h bytes, with w and h as cut to a byte: a width of 300
// is stored and copied as 44. A zero width or height leaves only the header.
void scr_save_rect(int col, int row, int width, int height, uint8_t* buf) {
    const uint8_t c = static_cast<uint8_t>(col), r = static_cast<uint8_t>(row);
    const uint8_t w = static_cast<uint8_t>(width), h = static_cast<uint8_t>(height);
    buf[SCR_RECT_COL] = c;
    buf[SCR_RECT_ROW] = r;
    buf[SCR_RECT_WIDTH] = w;
    buf[SCR_RECT_HEIGHT] = h;
    uint8_t* out = buf + SCR_RECT_HEADER;
    // Each row's address is computed anew from (row + i); the row is a byte.
    for (uint8_t i = 0; i < h; ++i, out += 2 * w) copy_out(cell_offset(c, r + i), out, w);
}

// Position and size come from the header, so the block returns to where it was saved, but on the
// page active now.
void scr_restore_rect(const uint8_t* buf) {
    const uint8_t c = buf[SCR_RECT_COL], r = buf[SCR_RECT_ROW];
    const uint8_t w = buf[SCR_RECT_WIDTH], h = buf[SCR_RECT_HEIGHT];
    const uint8_t* in = buf + SCR_RECT_HEADER;
    for (uint8_t i = 0; i < h; ++i, in += 2 * w) copy_in(cell_offset(c, r + i), in, w);
}

void scr_get_mode(int* mode_out, int* cols_out, int* page_out) {
    Regs r;
    r.set_ah(0x0F);
    pc_int(0x10, r);
    *mode_out = r.al();
    *cols_out = r.ah();
    *page_out = r.bh();
}

void scr_cursor_shape(int start, int end) {
    Regs r;
    r.set_ah(0x01);
    r.set_ch(static_cast<uint8_t>(start));
    r.set_cl(static_cast<uint8_t>(end));
    pc_int(0x10, r);
}

void scr_cursor_to(int col, int row) {
    // The BIOS keeps a cursor position for each page, so the move has to name the page on display.
    const int page = active_page();
    Regs r;
    r.set_ah(0x02);
    r.set_bh(static_cast<uint8_t>(page));
    r.set_dl(static_cast<uint8_t>(col));
    r.set_dh(static_cast<uint8_t>(row));
    pc_int(0x10, r);
}

void scr_cursor_get_shape(uint8_t* start_out, uint8_t* end_out) {
    const int page = active_page();
    Regs r;
    r.set_ah(0x03);
    r.set_bh(static_cast<uint8_t>(page));
    pc_int(0x10, r);
    *start_out = r.ch();
    *end_out = r.cl();
}

}  // namespace frakt
