// Keyboard BIOS (interrupt 16h) and the DOS console input functions that read
// it (21h 07h, 0Bh). The keystrokes wait in the BIOS data area's ring buffer
// of 16 words at 0040:001E..003D, head at 001A and tail at 001C, as on a real
// PC: head = tail is empty, so the ring holds 15 keys; the core's input queue
// keeps the rest.
#include "pc/internal.h"

namespace frakt {

namespace {

constexpr uint16_t BDA = 0x40;
constexpr uint16_t RING_START = 0x1E, RING_END = 0x3E;
constexpr uint16_t HEAD = 0x1A, TAIL = 0x1C, SHIFT = 0x17;

uint8_t g_last_shift_seen = 0;

bool valid_slot(uint16_t p) { return p >= RING_START && p < RING_END && (p - RING_START) % 2 == 0; }

uint16_t next_slot(uint16_t p) { return uint16_t(p + 2 >= RING_END ? RING_START : p + 2); }

// Head and tail as stored; a program that scribbled over them gets an empty ring
// rather than keys read from outside it.
void ring_pointers(uint16_t& head, uint16_t& tail) {
    head = pc_peekw(BDA, HEAD);
    tail = pc_peekw(BDA, TAIL);
    if (!valid_slot(head) || !valid_slot(tail)) {
        head = tail = RING_START;
        pc_pokew(BDA, HEAD, head);
        pc_pokew(BDA, TAIL, tail);
    }
}

// Waits for a key and removes it (16h 00h, 21h 07h).
uint16_t read_key() {
    for (;;) {
        pc_input_sync(PcPoll::KeyWait);
        uint16_t word;
        if (pc_kbd_ring_get(word, true)) {
            pc_input_key_removed();
            pc_poll(PcPoll::KeyWait, false);
            return word;
        }
        pc_poll(PcPoll::KeyWait, true);
    }
}

}  // namespace

bool pc_kbd_ring_put(uint8_t scan, uint8_t ch) {
    uint16_t head, tail;
    ring_pointers(head, tail);
    uint16_t next = next_slot(tail);
    if (next == head) return false;
    pc_pokew(BDA, tail, uint16_t((scan << 8) | ch));
    pc_pokew(BDA, TAIL, next);
    return true;
}

bool pc_kbd_ring_get(uint16_t& word, bool remove) {
    uint16_t head, tail;
    ring_pointers(head, tail);
    if (head == tail) return false;
    word = pc_peekw(BDA, head);
    if (remove) pc_pokew(BDA, HEAD, next_slot(head));
    return true;
}

int pc_kbd_ring_count() {
    uint16_t head, tail;
    ring_pointers(head, tail);
    return ((tail - head + (RING_END - RING_START)) % (RING_END - RING_START)) / 2;
}

void pc_kbd_set_shift(uint8_t flags) { pc_pokeb(BDA, SHIFT, flags); }
uint8_t pc_kbd_shift() { return pc_peekb(BDA, SHIFT); }

void pc_keyboard_int(Regs& r) {
    switch (r.ah()) {
    case 0x00:
    case 0x10:  // read a key, waiting for one
        r.ax = read_key();
        break;
    case 0x01:
    case 0x11: {  // test for a key; carry stands for ZF (set: none)
        pc_input_sync(PcPoll::KeyTest);
        uint16_t word = 0;
        bool have = pc_kbd_ring_get(word, false);
        r.ax = have ? word : 0;
        r.carry = !have;
        pc_poll(PcPoll::KeyTest, !have);
        break;
    }
    case 0x02:
    case 0x12: {  // shift flags
        pc_input_sync(PcPoll::ShiftRead);
        uint8_t flags = pc_kbd_shift();
        r.set_al(flags);
        if (r.ah() == 0x12) r.set_ah(0);
        bool changed = flags != g_last_shift_seen;
        g_last_shift_seen = flags;
        pc_poll(PcPoll::ShiftRead, !changed);
        break;
    }
    case 0x05:  // store a keystroke (CH scan code, CL character): AL 0 stored, 1 full
        r.set_al(pc_kbd_ring_put(r.ch(), r.cl()) ? 0 : 1);
        break;
    default:
        break;
    }
}

void pc_keyboard_dos_07(Regs& r) {
    // Removes the whole keystroke: an extended key gives AL = 0 and does not
    // leave its scan code behind for a second call.
    r.set_al(uint8_t(read_key()));
}

void pc_keyboard_dos_0b(Regs& r) {
    pc_input_sync(PcPoll::KeyStatus);
    bool have = pc_kbd_ring_count() > 0;
    r.set_al(have ? 0xFF : 0x00);
    pc_poll(PcPoll::KeyStatus, !have);
}

bool pc_keyboard_init(const PcConfig&, std::string&) {
    g_last_shift_seen = 0;
    return true;
}

}  // namespace frakt
