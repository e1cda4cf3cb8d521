// The video adapter of the emulated PC as a host program sees it: the BIOS
// modes it has (sizes, colours), the colours each mode shows, and a picture
// file (a mode byte, then the pixels) decoded as the adapter shows it. For
// programs that turn what the PC drew into images on the host (frakt-png,
// the web page's PNG); a program on the PC itself uses interrupt 10h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frakt/base/namespace.h"

namespace frakt {

// One BIOS video mode as the adapter implements it.
struct PcVideoMode {
    uint8_t number;
    bool text;
    uint8_t cols, rows;      // character cells (graphics modes too: cells of 09h)
    uint16_t width, height;  // graphics: pixels; text: 0
    uint16_t colors;         // text: 16
    uint8_t char_height;     // scan lines of a character cell
    uint16_t page_size;      // bytes of one display page (BIOS data 0040:004C)
    uint8_t pages;           // display pages 02h/05h accept
    uint16_t segment;        // text memory (B800h / B000h); A000h for mode 13h; 0 otherwise
    uint16_t crtc;           // I/O port of the CRT controller (3D4h / 3B4h)
};

// The mode with this number (bit 7 ignored), or null when the adapter has no
// such mode. Covers 00h–07h and 0Dh–13h.
const PcVideoMode* pc_video_mode_info(uint8_t mode);

// ------------------------------------------------------------ palettes
// The palette of a mode after it was set: 256 entries of 8-bit R, G, B (the
// entries past the mode's colours are black). For text modes the 16 colours of
// the attributes. With mono set, the grey a monochrome monitor shows for each
// entry (its luminance). Null for a mode the adapter does not have.
using PcRgb = uint8_t[3];
const PcRgb* pc_palette_for_mode(uint8_t mode, bool mono);

// The standard VGA default DAC table (6-bit values per component), which mode
// 13h starts with; the 8-bit palettes above scale it by v * 255 / 63.
const PcRgb* pc_palette_vga_dac();

// ------------------------------------------------------------ picture files
// A picture file of frakt (one mode byte, then one colour byte per pixel, row
// by row) as the adapter shows it, for the tools and front ends that turn one
// into an image.

// The largest picture file: the mode byte and 640 × 480 pixels.
constexpr std::size_t PC_PICTURE_MAX_BYTES = 1 + 640 * 480;
// The graphics modes pictures are drawn and loaded in, for messages.
inline constexpr const char* PC_PICTURE_MODE_LIST = "13, 14, 16, 18 or 19";

struct PcPicture {
    const PcVideoMode* info = nullptr;  // the mode: its size and colours
    const PcRgb* palette = nullptr;     // the mode's palette as it is set
    std::vector<uint8_t> indexes;       // width × height colour indexes
    std::size_t pixel_bytes = 0;        // pixel bytes in the file, more or fewer than the picture's
};

// True for the modes of PC_PICTURE_MODE_LIST.
bool pc_picture_mode(uint8_t mode);
// Decodes a picture file of any content: false when it is empty or its mode
// is no picture mode. A short file is black (index 0) where it ends, a longer
// one is cut; in the 16-colour modes a colour keeps its low four bits, as the
// adapter does.
bool pc_picture_decode(const uint8_t* file, std::size_t size, PcPicture& out);

}  // namespace frakt
