// Printer BIOS (interrupt 17h). Placeholder: every port times out.
#include "pc/internal.h"

void pc_printer_int(Regs& r) { r.set_ah(0x01); }
bool pc_printer_init(const PcConfig&, std::string&) { return true; }
