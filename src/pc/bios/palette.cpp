// The colours the adapter shows: the VGA's default DAC table for mode 13h, the
// 16 CGA/EGA colours of the text and 16-colour modes, the CGA's four-colour
// palette, black and white for the two-colour modes, and the grey of each on a
// monochrome monitor.
#include <initializer_list>

#include "pc/bios/video.h"

namespace frakt {

namespace {

// One palette in colour and its greys.
struct Palette {
    PcRgb rgb[256];
    PcRgb grey[256];
};

struct Palettes {
    PcRgb dac[256];   // 6-bit VGA default
    Palette vga256;   // mode 13h
    Palette ega16;    // text modes, 0Dh, 0Eh, 10h, 12h
    Palette cga4;     // 04h, 05h
    Palette bw2;      // 06h, 11h
    Palette mono4;    // 0Fh: black, normal, blinking (shown normal), intense
};

uint8_t scale6(uint8_t v) { return static_cast<uint8_t>(v * 255 / 63); }

void set6(PcRgb& e, uint8_t r, uint8_t g, uint8_t b) {
    e[0] = r;
    e[1] = g;
    e[2] = b;
}

// The 16 CGA colours in 6-bit DAC values: low intensity 2Ah, bright adds 15h,
// and colour 6 is brown (its green halved) rather than dark yellow.
void cga_color6(int i, PcRgb& e) {
    uint8_t base = (i & 8) ? 0x15 : 0;
    uint8_t r = (i & 4) ? 0x2A : 0, g = (i & 2) ? 0x2A : 0, b = (i & 1) ? 0x2A : 0;
    if (i == 6) g = 0x15;
    set6(e, static_cast<uint8_t>(r + base), static_cast<uint8_t>(g + base), static_cast<uint8_t>(b + base));
}

// The default DAC: 16 CGA colours, 16 greys, nine rings of 24 hues (three
// intensities × three saturations, each ring going blue, magenta, red, yellow,
// green, cyan and back towards blue), and 8 black entries.
void build_dac(PcRgb* dac) {
    for (int i = 0; i < 16; ++i) cga_color6(i, dac[i]);
    static const uint8_t greys[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                      0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
    for (int i = 0; i < 16; ++i) set6(dac[16 + i], greys[i], greys[i], greys[i]);
    // Each ring steps between its low and high value through five levels.
    static const uint8_t levels[9][5] = {
        {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F}, {0x2D, 0x31, 0x36, 0x3A, 0x3F},
        {0x00, 0x07, 0x0E, 0x15, 0x1C}, {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
        {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10}, {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
    };
    int n = 32;
    for (const auto& L : levels) {
        const uint8_t lo = L[0], hi = L[4];
        for (int i = 0; i <= 4; ++i) set6(dac[n++], L[i], lo, hi);      // red rises: blue → magenta
        for (int i = 1; i <= 4; ++i) set6(dac[n++], hi, lo, L[4 - i]);  // blue falls: → red
        for (int i = 1; i <= 4; ++i) set6(dac[n++], hi, L[i], lo);      // green rises: → yellow
        for (int i = 1; i <= 4; ++i) set6(dac[n++], L[4 - i], hi, lo);  // red falls: → green
        for (int i = 1; i <= 4; ++i) set6(dac[n++], lo, hi, L[i]);      // blue rises: → cyan
        for (int i = 1; i <= 3; ++i) set6(dac[n++], lo, L[4 - i], hi);  // green falls: towards blue
    }
    for (; n < 256; ++n) set6(dac[n], 0, 0, 0);
}

// Luminance as a monochrome monitor (and the VGA's grey summing) shows it.
uint8_t luminance(const PcRgb& e) {
    return static_cast<uint8_t>((30 * e[0] + 59 * e[1] + 11 * e[2] + 50) / 100);
}

void finish(Palette& p) {
    for (int i = 0; i < 256; ++i) {
        uint8_t y = luminance(p.rgb[i]);
        set6(p.grey[i], y, y, y);
    }
}

// A palette of n colours taken from the 16 CGA colours by index.
void from_cga(Palette& p, std::initializer_list<int> indexes) {
    for (auto& e : p.rgb) set6(e, 0, 0, 0);
    int n = 0;
    for (int i : indexes) {
        PcRgb c6;
        cga_color6(i, c6);
        set6(p.rgb[n++], scale6(c6[0]), scale6(c6[1]), scale6(c6[2]));
    }
    finish(p);
}

Palettes* build() {
    static Palettes pal;
    build_dac(pal.dac);
    for (int i = 0; i < 256; ++i)
        set6(pal.vga256.rgb[i], scale6(pal.dac[i][0]), scale6(pal.dac[i][1]), scale6(pal.dac[i][2]));
    finish(pal.vga256);
    from_cga(pal.ega16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    from_cga(pal.cga4, {0, 11, 13, 15});
    from_cga(pal.bw2, {0, 15});
    from_cga(pal.mono4, {0, 7, 7, 15});
    return &pal;
}

// Built once, on first use (thread-safe: a function-local static).
const Palettes& palettes() {
    static const Palettes* pal = build();
    return *pal;
}

}  // namespace

const PcRgb* pc_palette_vga_dac() { return palettes().dac; }

const PcRgb* pc_palette_for_mode(uint8_t mode, bool mono) {
    const PcVideoMode* m = pc_video_mode_info(mode);
    if (!m) return nullptr;
    const Palettes& pal = palettes();
    const Palette* p = &pal.ega16;
    switch (m->number) {
    case 0x04: case 0x05: p = &pal.cga4; break;
    case 0x06: case 0x11: p = &pal.bw2; break;
    case 0x0F: p = &pal.mono4; break;
    case 0x13: p = &pal.vga256; break;
    default: break;
    }
    return mono ? p->grey : p->rgb;
}

}  // namespace frakt
