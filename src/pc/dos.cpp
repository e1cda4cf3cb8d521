// DOS (interrupt 21h). Placeholder until the DOS service is written.
#include "pc/internal.h"

// Passes three interrupt 21h functions, picked by AH, to the keyboard and exec services and
// answers others with carry set; the remaining entry points keep no state and give fixed answers.
void pc_dos_int(Regs& r) {
    switch (r.ah()) {
    case 0x07: pc_keyboard_dos_07(r); return;
    case 0x0B: pc_keyboard_dos_0b(r); return;
    case 0x4B: pc_exec_int(r); return;
    default: r.carry = true; return;
    }
}
bool pc_dos_init(const PcConfig&, std::string&) { return true; }
void pc_dos_shutdown() {}
void pc_set_crit_handler(PcCritHandler) {}
PcCritHandler pc_get_crit_handler() { return nullptr; }
void pc_dos_raise_crit_next(uint16_t, uint16_t) {}
struct PcFile {};
// Null here, zero items below and -1 from closing match stdio's failure results.
PcFile* pc_fopen(const char*, const char*) { return nullptr; }
std::size_t pc_fread(void*, std::size_t, std::size_t, PcFile*) { return 0; }
std::size_t pc_fwrite(const void*, std::size_t, std::size_t, PcFile*) { return 0; }
int pc_fclose(PcFile*) { return -1; }
// The count comes first: one '.', the process's own current directory.
bool pc_dos_current_host_dir(std::string& out) { out.assign(1, '.'); return true; }
