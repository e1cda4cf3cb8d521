// Video BIOS (interrupt 10h) of a VGA, with a colour or a monochrome monitor:
// the mode table, setting a mode, the cursor, pixels, and the record the
// front ends show. Scrolling and character output are in video_draw.cpp.
//
// Text pages live in the PC's memory at B800h (B000h for mode 7), mode 13h at
// A000h, one byte per pixel. The other graphics modes keep their pixels in a
// buffer of the adapter's own, one colour index per pixel: the program reaches
// them only through 0Ch/0Dh, and a planar or interleaved layout would only
// make every pixel slower.
#include <cstring>

#include "pc/bios/video_state.h"

namespace frakt {

VideoState g_video;

namespace {

uint8_t g_planes[VIDEO_MAX_WIDTH * VIDEO_MAX_HEIGHT];

constexpr uint16_t COLOR_TEXT = 0xB800, MONO_TEXT = 0xB000, GRAPHICS = 0xA000;
constexpr uint16_t CRTC_COLOR = 0x3D4, CRTC_MONO = 0x3B4;

// number, text, cols, rows, width, height, colors, char height, page size, pages, segment, crtc
const PcVideoMode MODES[] = {
    {0x00, true, 40, 25, 0, 0, 16, 16, 0x0800, 8, COLOR_TEXT, CRTC_COLOR},
    {0x01, true, 40, 25, 0, 0, 16, 16, 0x0800, 8, COLOR_TEXT, CRTC_COLOR},
    {0x02, true, 80, 25, 0, 0, 16, 16, 0x1000, 8, COLOR_TEXT, CRTC_COLOR},
    {0x03, true, 80, 25, 0, 0, 16, 16, 0x1000, 8, COLOR_TEXT, CRTC_COLOR},
    {0x04, false, 40, 25, 320, 200, 4, 8, 0x4000, 1, 0, CRTC_COLOR},
    {0x05, false, 40, 25, 320, 200, 4, 8, 0x4000, 1, 0, CRTC_COLOR},
    {0x06, false, 80, 25, 640, 200, 2, 8, 0x4000, 1, 0, CRTC_COLOR},
    {0x07, true, 80, 25, 0, 0, 16, 14, 0x1000, 8, MONO_TEXT, CRTC_MONO},
    {0x0D, false, 40, 25, 320, 200, 16, 8, 0x2000, 1, 0, CRTC_COLOR},
    {0x0E, false, 80, 25, 640, 200, 16, 8, 0x4000, 1, 0, CRTC_COLOR},
    {0x0F, false, 80, 25, 640, 350, 4, 14, 0x8000, 1, 0, CRTC_MONO},
    {0x10, false, 80, 25, 640, 350, 16, 14, 0x8000, 1, 0, CRTC_COLOR},
    {0x11, false, 80, 30, 640, 480, 2, 16, 0xA000, 1, 0, CRTC_COLOR},
    {0x12, false, 80, 30, 640, 480, 16, 16, 0xA000, 1, 0, CRTC_COLOR},
    {0x13, false, 40, 25, 320, 200, 256, 8, 0xFA00, 1, GRAPHICS, CRTC_COLOR},
};

void put_word(uint16_t off, uint16_t v) {
    g_video.bda[off] = static_cast<uint8_t>(v);
    g_video.bda[off + 1] = static_cast<uint8_t>(v >> 8);
}

void clear_display() {
    const PcVideoMode* m = g_video.mode;
    if (m->text) {
        // Every page of the mode: blanks in light grey on black.
        uint8_t* cells = pc_mem(m->segment, 0);
        for (int i = 0; i < m->page_size * m->pages; i += 2) {
            cells[i] = 0x20;
            cells[i + 1] = 0x07;
        }
    } else {
        std::memset(g_video.pixels, 0, static_cast<std::size_t>(m->width) * m->height);
    }
}

// 00h. An unknown mode leaves everything as it was.
void set_mode(uint8_t request, bool clear) {
    uint8_t number = request;
    // A monochrome monitor shows every text mode as mode 7.
    if (g_video.mono_adapter && (number <= 0x03 || number == 0x07)) number = 0x07;
    const PcVideoMode* m = pc_video_mode_info(number);
    if (!m) return;
    g_video.mode = m;
    g_video.pixels = m->text ? nullptr : m->segment ? pc_mem(m->segment, 0) : g_planes;
    g_video.color_mask = static_cast<uint8_t>(m->colors - 1);
    g_video.pixel_xor = m->colors < 256;
    // The same for the pixel calls pc_int answers itself.
    pc_detail::VideoPixels& direct = pc_detail::g_video_pixels;
    direct.data = g_video.pixels;
    direct.width = m->text ? 0 : m->width;
    direct.height = m->text ? 0 : m->height;
    direct.color_mask = g_video.color_mask;
    direct.bit7_xor = g_video.pixel_xor;

    uint8_t* bda = g_video.bda;
    bda[BDA_MODE] = m->number;
    put_word(BDA_COLS, m->cols);
    put_word(BDA_PAGE_SIZE, m->page_size);
    put_word(BDA_PAGE_OFFSET, 0);
    std::memset(bda + BDA_CURSOR_POS, 0, 16);
    const bool mono_text = m->number == 0x07;
    bda[BDA_CURSOR_START] = mono_text ? 11 : 6;
    bda[BDA_CURSOR_END] = mono_text ? 12 : 7;
    bda[BDA_ACTIVE_PAGE] = 0;
    put_word(BDA_CRTC, m->crtc);
    bda[BDA_ROWS_MINUS_1] = static_cast<uint8_t>(m->rows - 1);
    put_word(BDA_CHAR_HEIGHT, m->char_height);
    if (clear) clear_display();
}

void select_page(uint8_t page) {
    if (page >= g_video.mode->pages) return;
    g_video.bda[BDA_ACTIVE_PAGE] = page;
    put_word(BDA_PAGE_OFFSET, static_cast<uint16_t>(page * g_video.mode->page_size));
}

// A cheap hash of the memory the program may write directly: the visible
// cells of the active text page, or the pixels of mode 13h.
uint64_t visible_memory_hash() {
    const PcVideoMode* m = g_video.mode;
    const uint8_t* p;
    std::size_t n;
    if (m->text) {
        p = video_page_cells(video_active_page());
        n = static_cast<std::size_t>(m->cols) * m->rows * 2;
    } else if (m->segment) {
        p = g_video.pixels;
        n = static_cast<std::size_t>(m->width) * m->height;
    } else {
        return 0;  // reached only through 10h calls, which bump the generation
    }
    // Four independent lanes, so that the multiplications overlap.
    constexpr uint64_t K = 0x9E3779B97F4A7C15ull;
    uint64_t lane[4] = {K ^ n, K + 1, K + 2, K + 3};
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32)
        for (int k = 0; k < 4; ++k) {
            uint64_t w;
            std::memcpy(&w, p + i + 8 * k, 8);
            lane[k] = (lane[k] ^ w) * K;
            lane[k] ^= lane[k] >> 29;
        }
    uint64_t h = lane[0] ^ (lane[1] * 3) ^ (lane[2] * 5) ^ (lane[3] * 7);
    for (; i < n; ++i) h = (h ^ p[i]) * K;
    return h;
}

bool cursor_shown(const PcVideoMode* m, uint8_t start, uint8_t end, int col, int row) {
    if (!m->text || (start & 0x20)) return false;
    const int s = start & 0x1F, e = end & 0x1F;
    if (s > e || s >= pc_video_cursor_lines(m->number)) return false;
    return col < m->cols && row < m->rows;
}

}  // namespace

const PcVideoMode* pc_video_mode_info(uint8_t mode) {
    mode &= 0x7F;
    for (const auto& m : MODES)
        if (m.number == mode) return &m;
    return nullptr;
}

bool pc_video_init(const PcConfig& config, std::string& error) {
    // A fresh adapter; the generation goes on counting so that a front end
    // that outlives the machine still sees the new screen.
    const uint64_t generation = g_video.generation + 1;
    g_video = VideoState{};
    pc_detail::g_video_pixels.data = nullptr;
    g_video.generation = generation;
    g_video.bda = pc_mem(0x40, 0);
    g_video.mono_adapter = config.adapter == PcAdapter::Mono;
    std::memset(g_planes, 0, sizeof g_planes);
    if (!pc_font_load(error)) return false;
    uint16_t equipment = static_cast<uint16_t>(g_video.bda[BDA_EQUIPMENT] | (g_video.bda[BDA_EQUIPMENT + 1] << 8));
    equipment = static_cast<uint16_t>((equipment & ~0x30) | (g_video.mono_adapter ? 0x30 : 0x20));
    put_word(BDA_EQUIPMENT, equipment);
    set_mode(g_video.mono_adapter ? 0x07 : 0x03, true);
    return true;
}

void pc_video_int(Regs& r) {
    const PcVideoMode* m = g_video.mode;
    if (!m) return;  // before pc_init
    // The pixels first and out of the switch: a picture makes tens of
    // thousands of these calls for every one of the others.
    const uint8_t function = r.ah();
    if (function == 0x0C || function == 0x0D) return pc_detail::video_pixel(function, r);
    switch (function) {
    case 0x00:
        set_mode(r.al() & 0x7F, !(r.al() & 0x80));
        break;
    case 0x01:
        g_video.bda[BDA_CURSOR_START] = r.ch();
        g_video.bda[BDA_CURSOR_END] = r.cl();
        break;
    case 0x02:
        if (r.bh() < 8) video_set_cursor(r.bh(), r.dl(), r.dh());
        break;
    case 0x03:
        if (r.bh() < 8) {
            r.set_dl(video_cursor_col(r.bh()));
            r.set_dh(video_cursor_row(r.bh()));
        }
        r.set_ch(g_video.bda[BDA_CURSOR_START]);
        r.set_cl(g_video.bda[BDA_CURSOR_END]);
        return;
    case 0x05:
        select_page(r.al());
        break;
    case 0x06:
    case 0x07:
        video_scroll(r, r.ah() == 0x06);
        break;
    case 0x08:
        video_read_char(r);
        return;
    case 0x09:
    case 0x0A:
        video_write_char(r, r.ah() == 0x09);
        break;
    case 0x0E:
        video_teletype(r);
        break;
    case 0x0F:
        r.set_al(m->number);
        r.set_ah(m->cols);
        r.set_bh(g_video.bda[BDA_ACTIVE_PAGE]);
        return;
    case 0x12:
        // Alternate select, "return EGA information": 256 KiB, colour or
        // monochrome addressing, the switch setting of the attached display.
        if (r.bl() == 0x10) {
            const bool mono_io = m->crtc == CRTC_MONO;
            r.set_bh(mono_io ? 1 : 0);
            r.set_bl(3);
            r.cx = g_video.mono_adapter ? 0x000B : 0x0009;
        }
        return;
    case 0x1A:
        // Display combination: a VGA with a colour or a monochrome monitor.
        if (r.al() == 0x00) {
            r.set_al(0x1A);
            r.set_bl(g_video.mono_adapter ? 0x07 : 0x08);
            r.set_bh(0x00);
        }
        return;
    default:
        return;
    }
    ++g_video.generation;
}

void pc_video_screen(PcScreen& s) {
    const PcVideoMode* m = g_video.mode;
    if (!m) return;  // before pc_init: the record's defaults
    const uint64_t h = visible_memory_hash();
    // A written pixel is folded in here: a store that no pixel after it waits
    // for, where a count would be.
    if (h != g_video.content_hash || pc_detail::g_video_pixels.changed) {
        g_video.content_hash = h;
        pc_detail::g_video_pixels.changed = false;
        ++g_video.generation;
    }
    s.mode = m->number;
    s.mono = g_video.mono_adapter || m->number == 0x07;
    s.text = m->text;
    s.cols = m->cols;
    s.rows = m->rows;
    const uint8_t page = video_active_page();
    s.cells = m->text ? video_page_cells(page) : nullptr;
    s.cursor_col = video_cursor_col(page);
    s.cursor_row = video_cursor_row(page);
    s.cursor_start = g_video.bda[BDA_CURSOR_START];
    s.cursor_end = g_video.bda[BDA_CURSOR_END];
    s.cursor_visible = cursor_shown(m, s.cursor_start, s.cursor_end, s.cursor_col, s.cursor_row);
    s.width = m->width;
    s.height = m->height;
    s.pixels = g_video.pixels;
    s.colors = m->colors;
    s.palette = pc_palette_for_mode(m->number, s.mono);
    s.generation = g_video.generation;
}

bool pc_video_is_text() { return !g_video.mode || g_video.mode->text; }
uint8_t pc_video_mode() { return g_video.mode ? g_video.mode->number : 0x03; }

void pc_screen_snapshot(PcScreen& s) {
    pc_video_screen(s);
    pc_mouse_screen(s);
}

int pc_video_cursor_lines(uint8_t mode) { return (mode & 0x7F) == 0x07 ? 14 : 8; }

bool pc_video_cursor_rows(const PcScreen& s, int cell_height, int& first, int& last) {
    const PcVideoMode* m = pc_video_mode_info(s.mode);
    if (!m || !s.cursor_visible || cell_height <= 0) return false;
    const int lines = pc_video_cursor_lines(s.mode);
    if (!cursor_shown(m, s.cursor_start, s.cursor_end, s.cursor_col, s.cursor_row)) return false;
    const int start = s.cursor_start & 0x1F;
    const int end = (s.cursor_end & 0x1F) < lines ? (s.cursor_end & 0x1F) : lines - 1;
    first = start * cell_height / lines;
    last = (end + 1) * cell_height / lines - 1;
    if (last < first) last = first;
    return true;
}

}  // namespace frakt
