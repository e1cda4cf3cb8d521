// Keyboard BIOS (interrupt 16h). Placeholder.
#include "pc/internal.h"

// Answers every request at once as if no key were there: reads give 0, the status says none, ring
// puts are refused.
void pc_keyboard_int(Regs&) {}
void pc_keyboard_dos_07(Regs& r) { r.set_al(0); }
void pc_keyboard_dos_0b(Regs& r) { r.set_al(0); }
bool pc_keyboard_init(const PcConfig&, std::string&) { return true; }
bool pc_kbd_ring_put(uint8_t, uint8_t) { return false; }
int pc_kbd_ring_count() { return 0; }
void pc_kbd_set_shift(uint8_t) {}
uint8_t pc_kbd_shift() { return 0; }
