// The PC's real-mode memory (1 MiB, segment:offset) and the parts of the BIOS
// data area at 0040h that the core owns. The video BIOS sets its own fields
// (mode, columns, page size, cursor) when it initialises.
#include <cstring>

#include "pc/internal.h"

namespace frakt {

namespace {

constexpr uint32_t MEMORY_SIZE = 0x100000;
uint8_t g_memory[MEMORY_SIZE];

uint32_t linear(uint16_t seg, uint16_t off) { return ((uint32_t(seg) << 4) + off) & (MEMORY_SIZE - 1); }

}  // namespace

uint8_t* pc_mem(uint16_t seg, uint16_t off) { return &g_memory[linear(seg, off)]; }
uint8_t pc_peekb(uint16_t seg, uint16_t off) { return g_memory[linear(seg, off)]; }
uint16_t pc_peekw(uint16_t seg, uint16_t off) {
    return uint16_t(g_memory[linear(seg, off)] | (g_memory[linear(seg, uint16_t(off + 1))] << 8));
}
void pc_pokeb(uint16_t seg, uint16_t off, uint8_t v) { g_memory[linear(seg, off)] = v; }
void pc_pokew(uint16_t seg, uint16_t off, uint16_t v) {
    g_memory[linear(seg, off)] = uint8_t(v);
    g_memory[linear(seg, uint16_t(off + 1))] = uint8_t(v >> 8);
}

void pc_memory_reset(const PcConfig& config) {
    std::memset(g_memory, 0, sizeof g_memory);
    bool mono = config.adapter == PcAdapter::Mono;
    // Equipment word: a boot diskette drive, the initial video mode (bits 4-5:
    // 10b colour 80 columns, 11b monochrome) and one printer port.
    pc_pokew(0x40, 0x10, uint16_t(0x4001 | (mono ? 0x30 : 0x20)));
    pc_pokew(0x40, 0x13, 640);                    // conventional memory in KiB
    pc_pokeb(0x40, 0x17, 0);                      // shift flags
    pc_pokeb(0x40, 0x18, 0);                      // extended shift flags
    pc_pokew(0x40, 0x1A, 0x1E);                   // keyboard buffer head
    pc_pokew(0x40, 0x1C, 0x1E);                   // keyboard buffer tail
    pc_pokew(0x40, 0x80, 0x1E);                   // buffer start
    pc_pokew(0x40, 0x82, 0x3E);                   // buffer end
    pc_pokew(0x40, 0x4E, 0);                      // offset of the active page
    pc_pokew(0x40, 0x63, mono ? 0x3B4 : 0x3D4);   // CRT controller port
    pc_pokew(0x40, 0x6C, 0);                      // timer ticks since midnight
    pc_pokew(0x40, 0x6E, 0);
    pc_pokeb(0x40, 0x70, 0);                      // midnight passed
}

}  // namespace frakt
