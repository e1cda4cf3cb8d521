// The emulated PC as the program sees it: software interrupts with a register
// record, real-mode memory by segment:offset, the C library's heap, buffered
// binary file streams on the DOS drives, the command-processor call, the DOS
// environment, the critical-error vector and the process exit.
//
// This is the only header of the PC that the program's layers and programs
// of the library include (besides frakt/pc/adapter.h for the host's images).
//
// pc_int is inline: the graphics pixel functions (10h 0Ch/0Dh, tens of
// thousands of calls for a picture) are answered here on the video BIOS's
// pixel record, without a call into the library. pc_detail is that record;
// it is an implementation detail a program neither reads nor writes, and it
// may change with any release.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "frakt/base/namespace.h"

namespace frakt {

// The registers of one software-interrupt call. DS and ES are host pointers
// that stand for the segment registers, so that DS:DX, DS:SI, ES:DI, ES:BX, ES:DX
// name host buffers: the address is (uint8_t*)ds + dx. A caller passing a
// buffer sets the segment pointer to the buffer and the offset register to 0.
struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0;
    bool carry = false;
    void* ds = nullptr;
    void* es = nullptr;

    // The 8-bit halves: ah() is the high byte of AX, al() the low one, and
    // set_ah/set_al change one half and keep the other (likewise BX, CX, DX).
    uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
    uint8_t al() const { return static_cast<uint8_t>(ax); }
    uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
    uint8_t bl() const { return static_cast<uint8_t>(bx); }
    uint8_t ch() const { return static_cast<uint8_t>(cx >> 8); }
    uint8_t cl() const { return static_cast<uint8_t>(cx); }
    uint8_t dh() const { return static_cast<uint8_t>(dx >> 8); }
    uint8_t dl() const { return static_cast<uint8_t>(dx); }
    void set_ah(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
    void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
    void set_bh(uint8_t v) { bx = static_cast<uint16_t>((bx & 0x00FF) | (v << 8)); }
    void set_bl(uint8_t v) { bx = static_cast<uint16_t>((bx & 0xFF00) | v); }
    void set_ch(uint8_t v) { cx = static_cast<uint16_t>((cx & 0x00FF) | (v << 8)); }
    void set_cl(uint8_t v) { cx = static_cast<uint16_t>((cx & 0xFF00) | v); }
    void set_dh(uint8_t v) { dx = static_cast<uint16_t>((dx & 0x00FF) | (v << 8)); }
    void set_dl(uint8_t v) { dx = static_cast<uint16_t>((dx & 0xFF00) | v); }
};

// Software interrupt `vector` (10h video, 16h keyboard, 17h printer, 1Ah clock,
// 21h DOS, 33h mouse) with the registers in r; the service's answer is left in
// r. An unknown vector or function leaves r unchanged.
//
// Flags other than carry do not exist in Regs. Where a service answers in the
// zero flag, carry stands for it: keyboard 16h 01h (test for a key) returns
// carry set (= ZF set) and AX = 0 when no key is waiting, else carry clear and
// AX = the key word (scan code in AH, character in AL), which stays in the
// keyboard buffer.
inline void pc_int(uint8_t vector, Regs& r);
// The same for a call that needs only AX..DX: returns the answer.
Regs pc_call(uint8_t vector, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0);

namespace pc_detail {

// The graphics pixels of the video BIOS, so that its pixel functions (0Ch
// write, 0Dh read: tens of thousands of calls for a picture) are answered in
// the call itself. data is null in a text mode; video_direct is clear while
// the call record or a hook watches 10h. Those calls, and every 1024th pixel
// call (the front end's chance to show a picture in the making), take the
// whole way.
struct VideoPixels {
    uint8_t* data = nullptr;
    uint16_t width = 0, height = 0;
    uint8_t color_mask = 0;
    bool bit7_xor = false;  // bit 7 of a colour written XORs it in
    bool changed = false;   // a pixel written since the display was looked at
    uint16_t calls = 0;     // the program's video calls, counted for presenting
};
extern VideoPixels g_video_pixels;
extern std::atomic<bool> g_video_direct;
void int_whole_way(uint8_t vector, Regs& r);

// 0Ch (write AL) or 0Dh (read into AL) on the pixels; outside the screen, as
// everywhere in a text mode, nothing is written and 0 is read.
inline void video_pixel(uint8_t function, Regs& r) {
    VideoPixels& v = g_video_pixels;
    const bool inside = r.cx < v.width && r.dx < v.height;
    if (function == 0x0D) {
        r.set_al(inside ? v.data[std::size_t{r.dx} * v.width + r.cx] : 0);
        return;
    }
    if (!inside) return;
    uint8_t& p = v.data[std::size_t{r.dx} * v.width + r.cx];
    const uint8_t c = r.al();
    p = (c & 0x80) && v.bit7_xor ? static_cast<uint8_t>(p ^ (c & v.color_mask)) : static_cast<uint8_t>(c & v.color_mask);
    v.changed = true;
}

}  // namespace pc_detail

inline void pc_int(uint8_t vector, Regs& r) {
    using pc_detail::g_video_pixels;
    const uint8_t function = r.ah();
    if (vector == 0x10 && (function == 0x0C || function == 0x0D) && g_video_pixels.data &&
        ((g_video_pixels.calls + 1) & 0x3FF) != 0 && pc_detail::g_video_direct.load(std::memory_order_acquire)) {
        ++g_video_pixels.calls;
        pc_detail::video_pixel(function, r);
        return;
    }
    pc_detail::int_whole_way(vector, r);
}

// Real-mode memory: 1 MiB, addressed as segment:offset (linear address
// segment × 16 + offset, wrapping at 1 MiB). pc_mem returns a host pointer to
// the byte; consecutive bytes up to the end of the 1 MiB are contiguous.
uint8_t* pc_mem(uint16_t segment, uint16_t offset);
uint8_t pc_peekb(uint16_t segment, uint16_t offset);
uint16_t pc_peekw(uint16_t segment, uint16_t offset);
void pc_pokeb(uint16_t segment, uint16_t offset, uint8_t value);
void pc_pokew(uint16_t segment, uint16_t offset, uint16_t value);

// The C library's heap. Every heap allocation of the program goes through
// these, so that a test can limit the heap or make the n-th allocation fail.
void* pc_malloc(std::size_t size);
void* pc_calloc(std::size_t count, std::size_t size);
void pc_free(void* block);

// The standard library's buffered binary streams on the DOS drives. Names are
// DOS names (drive, backslashes, 8.3), resolved against the current DOS drive
// and directory. Modes as in C: "rb", "wb", "ab", "r+b", "w+b", "a+b".
struct PcFile;
PcFile* pc_fopen(const char* name, const char* mode);
std::size_t pc_fread(void* buffer, std::size_t size, std::size_t count, PcFile* file);
std::size_t pc_fwrite(const void* buffer, std::size_t size, std::size_t count, PcFile* file);
int pc_fclose(PcFile* file);  // 0, or -1 when flushing failed
// A stream like "w+b" on a new file that takes the place of `name` in one
// step when it is closed: until then `name` stays as it was (or missing), so
// that nobody ever finds a part of the new file there. When the new file
// cannot be made or written in full, neither it nor the old file remains
// (pc_freplace returns null, or pc_fclose -1). A file or a link under the
// name is replaced (a link is never written through); a folder, a device or
// anything else makes pc_freplace fail and stays as it is.
PcFile* pc_freplace(const char* name);
// The standard library's rename for a file alone: the plain file `from` gets
// the name `to`, which must be free and on the same drive (a file that
// exists there is never replaced). A folder, a device or anything else
// under `from`, also one swapped in while the rename runs, is never renamed:
// the file is given its new name through a descriptor of its own. 0 when
// renamed, -1 when not.
int pc_frename(const char* from, const char* to);

// The DOS environment of the program (COMSPEC and the like); null when unset.
const char* pc_getenv(const char* name);

// The standard library's command-processor call: runs `line` through the
// program named by COMSPEC ("COMSPEC /c line" by DOS function 4Bh). Returns
// the command processor's exit code, or -1 when it could not be started.
int pc_system(const char* line);

// The critical-error vector (interrupt 24h). The handler receives AX (bit 7 of
// AH clear for a disk error, AL the drive, 0 = A:), DI (the error code in its
// low byte), BP and SI, and answers 1 (retry) or 3 (fail: the interrupted DOS
// call fails with carry set). Null restores the PC's own handling, which fails
// the call.
using PcCritHandler = uint8_t (*)(uint16_t ax, uint16_t di, uint16_t bp, uint16_t si);
void pc_set_crit_handler(PcCritHandler handler);
PcCritHandler pc_get_crit_handler();

// Ends the program through the normal exit path with the given status: the
// program's stack unwinds to the PC's entry, open files are flushed and closed
// and the front end gives the terminal or window back.
[[noreturn]] void pc_exit(int status);

}  // namespace frakt
