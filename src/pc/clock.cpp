// Clock (interrupt 1Ah). Placeholder.
#include "pc/internal.h"

void pc_clock_int(Regs&) {}
bool pc_clock_init(const PcConfig&, std::string&) { return true; }
