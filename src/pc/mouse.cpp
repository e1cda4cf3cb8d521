// Mouse driver (interrupt 33h). Placeholder: no driver.
#include "pc/internal.h"

void pc_mouse_int(Regs& r) { if (r.ax == 0) r.ax = 0; }
bool pc_mouse_init(const PcConfig&, std::string&) { return true; }
void pc_mouse_host_update(int16_t, int16_t, uint8_t) {}
bool pc_mouse_present() { return false; }
