// DOS program execution (21h 4Bh). Placeholder until the command processor is written.
#include "pc/internal.h"

void pc_exec_int(Regs& r) { r.carry = true; r.ax = 2; }
int pc_system(const char*) { return -1; }
