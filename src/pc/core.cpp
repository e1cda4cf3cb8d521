// Core of the PC: placeholder until the core is written.
#include <cstdlib>
#include <cstring>

#include "pc/internal.h"
#include "pc/testing.h"

namespace {
uint8_t g_memory[0x100000];
PcConfig g_config;
FrontEnd* g_frontend = nullptr;
struct PcExitSignal { int status; };
}  // namespace

uint8_t* pc_mem(uint16_t seg, uint16_t off) { return &g_memory[((uint32_t(seg) << 4) + off) & 0xFFFFF]; }
uint8_t pc_peekb(uint16_t s, uint16_t o) { return *pc_mem(s, o); }
uint16_t pc_peekw(uint16_t s, uint16_t o) { return uint16_t(pc_peekb(s, o) | (pc_peekb(s, uint16_t(o + 1)) << 8)); }
void pc_pokeb(uint16_t s, uint16_t o, uint8_t v) { *pc_mem(s, o) = v; }
void pc_pokew(uint16_t s, uint16_t o, uint16_t v) { pc_pokeb(s, o, uint8_t(v)); pc_pokeb(s, uint16_t(o + 1), uint8_t(v >> 8)); }

void pc_int(uint8_t vector, Regs& r) {
    switch (vector) {
    case 0x10: pc_video_int(r); break;
    case 0x16: pc_keyboard_int(r); break;
    case 0x17: pc_printer_int(r); break;
    case 0x1A: pc_clock_int(r); break;
    case 0x21: pc_dos_int(r); break;
    case 0x33: pc_mouse_int(r); break;
    default: break;
    }
}

void* pc_malloc(std::size_t n) { return std::malloc(n ? n : 1); }
void* pc_calloc(std::size_t c, std::size_t s) { return std::calloc(c ? c : 1, s ? s : 1); }
void pc_free(void* p) { std::free(p); }

void pc_exit(int status) { throw PcExitSignal{status}; }

int pc_run(const std::function<void()>& program) {
    try { program(); } catch (const PcExitSignal& e) { return e.status; }
    return 0;
}

bool pc_config_from_env(PcConfig&, std::string&) { return true; }
bool pc_init(const PcConfig& c, std::string& e) {
    g_config = c;
    std::memset(g_memory, 0, sizeof g_memory);
    return pc_video_init(c, e) && pc_keyboard_init(c, e) && pc_clock_init(c, e) && pc_mouse_init(c, e) &&
           pc_dos_init(c, e) && pc_env_init(c, e) && pc_printer_init(c, e);
}
void pc_shutdown() { pc_dos_shutdown(); }
const PcConfig& pc_config() { return g_config; }
void pc_set_frontend(FrontEnd* f) { g_frontend = f; }
FrontEnd* pc_get_frontend() { return g_frontend; }
void pc_post_input(const HostInput&) {}
void pc_poll(PcPoll, bool) {}
void pc_wait_host(int, const int*, int, short*) {}
bool pc_take_host_key(uint8_t&, uint8_t&, uint8_t&) { return false; }
void pc_present_if_due() {}
uint64_t pc_host_ms() { return 0; }
