// Core of the emulated PC: the software-interrupt entry with its call record,
// setting the machine up, running the program and ending it.
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "pc/exec/exec.h"
#include "pc/internal.h"
#include "pc/testing.h"

namespace frakt {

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

// The record and the hook are set from the test's thread and looked at on
// every call in the program's. g_watched says, per vector, whether either
// wants the call, so that the usual call costs one load; the rest is kept
// under the mutex.
std::mutex g_record_mutex;
std::atomic<bool> g_watched[256];
std::atomic<bool> g_recording{false};
std::vector<PcCall> g_calls;
std::atomic<PcCallHook> g_hook{nullptr};
std::atomic<void*> g_hook_context{nullptr};
std::atomic<int> g_hook_vector{-1};

// With g_record_mutex held.
void update_watched() {
    const bool recording = g_recording.load(std::memory_order_relaxed);
    const bool hooked = g_hook.load(std::memory_order_relaxed) != nullptr;
    const int only = g_hook_vector.load(std::memory_order_relaxed);
    for (int v = 0; v < 256; ++v)
        g_watched[v].store(recording || (hooked && (only < 0 || only == v)), std::memory_order_release);
    pc_detail::g_video_direct.store(!g_watched[0x10].load(std::memory_order_relaxed), std::memory_order_release);
}

// Appends a call to the record; its index, or SIZE_MAX when recording is off.
std::size_t record_call(uint8_t vector, const Regs& r) {
    std::lock_guard<std::mutex> lock(g_record_mutex);
    if (!g_recording.load(std::memory_order_relaxed)) return SIZE_MAX;
    g_calls.push_back(PcCall{vector, r, r});
    return g_calls.size() - 1;
}

void record_answer(std::size_t slot, const Regs& r) {
    std::lock_guard<std::mutex> lock(g_record_mutex);
    if (slot < g_calls.size()) g_calls[slot].out = r;
}

// The first signal that asked the program to end.
std::atomic<int> g_quit_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

bool same_word(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

// The services but video, by vector.
void dispatch(uint8_t vector, Regs& r) {
    switch (vector) {
    case 0x16: pc_keyboard_int(r); break;
    case 0x17: pc_printer_int(r); break;
    case 0x1A: pc_clock_int(r); break;
    case 0x21: pc_dos_int(r); break;
    case 0x33: pc_mouse_int(r); break;
    default: break;
    }
}

// A call answered by its service; outer when the program made it.
inline void serve(uint8_t vector, Regs& r, bool outer) {
    // Video next to the pixels that pc_int answers itself. The video BIOS
    // calls no other service and throws nothing, so it needs no depth count.
    // Every 1024th call of the program's presents, so a long picture shows
    // its progress; the service is the call's last step (a jump, not a call),
    // so the presenting comes before the call that is due for it.
    if (vector == 0x10) {
        if (outer && (++pc_detail::g_video_pixels.calls & 0x3FF) == 0 && g_frontend) [[unlikely]] {
            DepthGuard guard;
            pc_present_if_due();
        }
        return pc_video_int(r);
    }
    DepthGuard guard;
    dispatch(vector, r);
}

// A call of the program's while the hook or the record is on. Whatever the
// hook itself calls counts as a service's call.
[[gnu::noinline]] void serve_watched(uint8_t vector, Regs& r) {
    std::size_t slot = SIZE_MAX;
    {
        DepthGuard guard;
        const PcCallHook hook = g_hook.load(std::memory_order_acquire);
        const int only = g_hook_vector.load(std::memory_order_relaxed);
        if (hook && (only < 0 || only == vector))
            hook(vector, r, g_hook_context.load(std::memory_order_relaxed));
        if (g_recording.load(std::memory_order_acquire)) slot = record_call(vector, r);
    }
    serve(vector, r, true);
    if (slot != SIZE_MAX) record_answer(slot, r);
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

pc_detail::VideoPixels pc_detail::g_video_pixels;
std::atomic<bool> pc_detail::g_video_direct{true};

void pc_detail::int_whole_way(uint8_t vector, Regs& r) {
    const bool outer = g_depth == 0;
    if (outer && g_watched[vector].load(std::memory_order_acquire))
        serve_watched(vector, r);
    else
        serve(vector, r, outer);
}

void pc_record_calls(bool on) {
    std::lock_guard<std::mutex> lock(g_record_mutex);
    if (on) g_calls.clear();
    g_recording.store(on, std::memory_order_release);
    update_watched();
}

std::vector<PcCall> pc_recorded_calls() {
    std::lock_guard<std::mutex> lock(g_record_mutex);
    return g_calls;
}

void pc_clear_calls() {
    std::lock_guard<std::mutex> lock(g_record_mutex);
    g_calls.clear();
}

void pc_set_call_hook(PcCallHook hook, void* context, int vector) {
    std::lock_guard<std::mutex> lock(g_record_mutex);
    g_hook_context.store(context, std::memory_order_relaxed);
    g_hook_vector.store(vector >= 0 && vector < 256 ? vector : -1, std::memory_order_relaxed);
    g_hook.store(hook, std::memory_order_release);
    update_watched();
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
    pc_record_calls(false);
    pc_clear_calls();
    pc_set_call_hook(nullptr, nullptr);
    pc_detail::g_video_pixels.calls = 0;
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

}  // namespace frakt
