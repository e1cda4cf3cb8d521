// Core of the emulated PC: the software-interrupt entry with its call record,
// setting the machine up, running the program and ending it.
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "pc/exec.h"
#include "pc/internal.h"
#include "pc/testing.h"

namespace {

PcConfig g_config;
FrontEnd* g_frontend = nullptr;

// Thrown by pc_exit and caught by pc_run only.
struct PcExitSignal {
    int status;
};

// Only the program's own calls (not those services make of each other) are
// recorded and hooked.
thread_local int g_depth = 0;
struct DepthGuard {
    DepthGuard() { ++g_depth; }
    ~DepthGuard() { --g_depth; }
};

std::mutex g_record_mutex;
bool g_recording = false;
std::vector<PcCall> g_calls;
PcCallHook g_hook = nullptr;
void* g_hook_context = nullptr;

// The first signal that asked the program to end.
std::atomic<int> g_quit_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Presents now and then while the program draws through the video BIOS, so a
// long picture shows its progress.
unsigned g_video_calls = 0;

bool same_word(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

}  // namespace

Regs pc_call(uint8_t vector, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    pc_int(vector, r);
    return r;
}

void pc_int(uint8_t vector, Regs& r) {
    bool outer = g_depth == 0;
    DepthGuard guard;
    std::size_t slot = SIZE_MAX;
    if (outer) {
        if (g_hook) g_hook(vector, r, g_hook_context);
        std::lock_guard<std::mutex> lock(g_record_mutex);
        if (g_recording) {
            slot = g_calls.size();
            g_calls.push_back(PcCall{vector, r, r});
        }
    }
    switch (vector) {
    case 0x10:
        pc_video_int(r);
        if (outer && (++g_video_calls & 0x3FF) == 0) pc_present_if_due();
        break;
    case 0x16: pc_keyboard_int(r); break;
    case 0x17: pc_printer_int(r); break;
    case 0x1A: pc_clock_int(r); break;
    case 0x21: pc_dos_int(r); break;
    case 0x33: pc_mouse_int(r); break;
    default: break;
    }
    if (slot != SIZE_MAX) {
        std::lock_guard<std::mutex> lock(g_record_mutex);
        if (slot < g_calls.size()) g_calls[slot].out = r;
    }
}

void pc_record_calls(bool on) {
    std::lock_guard<std::mutex> lock(g_record_mutex);
    if (on) g_calls.clear();
    g_recording = on;
}

std::vector<PcCall> pc_recorded_calls() {
    std::lock_guard<std::mutex> lock(g_record_mutex);
    return g_calls;
}

void pc_clear_calls() {
    std::lock_guard<std::mutex> lock(g_record_mutex);
    g_calls.clear();
}

void pc_set_call_hook(PcCallHook hook, void* context) {
    g_hook = hook;
    g_hook_context = context;
}

void pc_exit(int status) { throw PcExitSignal{status}; }

int pc_run(const std::function<void()>& program) {
    pc_input_run_state(true);
    int status = 0;
    try {
        program();
    } catch (const PcExitSignal& e) {
        status = e.status;
    } catch (...) {
        pc_input_run_state(false);
        throw;
    }
    pc_input_run_state(false);
    return status;
}

void pc_request_quit_for_signal(int sig) {
    int none = 0;
    g_quit_signal.compare_exchange_strong(none, sig);
    pc_request_quit();
}

int pc_quit_signal() { return g_quit_signal.load(); }

const PcConfig& pc_config() { return g_config; }

const char* pc_config_getenv(const char* name) {
    if (g_config.getenv) return g_config.getenv(name);
    return std::getenv(name);
}

bool pc_config_from_env(PcConfig& config, std::string& error) {
    auto get = [&](const char* name) -> const char* {
        const char* v = config.getenv ? config.getenv(name) : std::getenv(name);
        return v && *v ? v : nullptr;
    };
    if (const char* v = get("FRAKT_ADAPTER")) {
        if (same_word(v, "color") || same_word(v, "colour")) config.adapter = PcAdapter::Color;
        else if (same_word(v, "mono")) config.adapter = PcAdapter::Mono;
        else {
            error = std::string("FRAKT_ADAPTER=") + v + ": unknown display adapter (use color or mono)";
            return false;
        }
    }
    if (const char* v = get("FRAKT_MOUSE")) {
        if (same_word(v, "on")) config.mouse = true;
        else if (same_word(v, "off")) config.mouse = false;
        else {
            error = std::string("FRAKT_MOUSE=") + v + ": unknown value (use on or off)";
            return false;
        }
    }
    return true;
}

bool pc_init(const PcConfig& config, std::string& error) {
    g_config = config;
    pc_memory_reset(config);
    pc_heap_reset();
    pc_input_reset();
    {
        std::lock_guard<std::mutex> lock(g_record_mutex);
        g_recording = false;
        g_calls.clear();
    }
    g_hook = nullptr;
    g_hook_context = nullptr;
    g_video_calls = 0;
    g_quit_signal = 0;
    return pc_video_init(config, error) && pc_keyboard_init(config, error) && pc_clock_init(config, error) &&
           pc_mouse_init(config, error) && pc_dos_init(config, error) && pc_env_init(config, error) &&
           pc_printer_init(config, error);
}

void pc_shutdown() {
    pc_dos_shutdown();
    pc_sessions_finish();
}

void pc_set_frontend(FrontEnd* frontend) { g_frontend = frontend; }
FrontEnd* pc_get_frontend() { return g_frontend; }
