// Clock (interrupt 1Ah): timer ticks since local midnight at 1193180 / 65536
// (about 18.2) per second, from the host's clock, or in tests from a clock
// that moves only when the test says.
#include <sys/time.h>

#include <chrono>
#include <ctime>

#include "pc/internal.h"
#include "pc/testing.h"

namespace frakt {

namespace {

constexpr uint32_t TICKS_PER_DAY = 0x1800B0;

bool g_manual = false;
uint32_t g_manual_ticks = 0;     // manual clock: ticks since midnight
uint64_t g_manual_total = 0;     // manual clock: ticks it moved forward in all
int64_t g_host_offset = 0;       // host clock: set by 1Ah 01h
uint32_t g_last_ticks = 0;       // for the midnight flag of the host clock
bool g_midnight = false;
std::chrono::steady_clock::time_point g_start = std::chrono::steady_clock::now();

uint32_t host_ticks() {
    struct timeval tv;
    ::gettimeofday(&tv, nullptr);
    std::time_t secs = tv.tv_sec;
    struct tm local;
    ::localtime_r(&secs, &local);
    uint64_t us = (uint64_t(local.tm_hour) * 3600 + uint64_t(local.tm_min) * 60 + uint64_t(local.tm_sec)) * 1000000 +
                  uint64_t(tv.tv_usec);
    int64_t ticks = int64_t(us * 1193180 / (65536ull * 1000000)) + g_host_offset;
    ticks %= TICKS_PER_DAY;
    if (ticks < 0) ticks += TICKS_PER_DAY;
    return uint32_t(ticks);
}

uint32_t current_ticks() {
    if (g_manual) return g_manual_ticks;
    uint32_t t = host_ticks();
    if (t < g_last_ticks) g_midnight = true;
    g_last_ticks = t;
    return t;
}

void store_bda(uint32_t ticks) {
    pc_pokew(0x40, 0x6C, uint16_t(ticks));
    pc_pokew(0x40, 0x6E, uint16_t(ticks >> 16));
    pc_pokeb(0x40, 0x70, g_midnight ? 1 : 0);
}

}  // namespace

void pc_clock_int(Regs& r) {
    switch (r.ah()) {
    case 0x00: {  // read ticks: CX:DX, AL = midnight passed since the last read
        pc_input_sync(PcPoll::ClockRead);
        uint32_t t = current_ticks();
        r.cx = uint16_t(t >> 16);
        r.dx = uint16_t(t);
        r.set_al(g_midnight ? 1 : 0);
        g_midnight = false;
        store_bda(t);
        pc_poll(PcPoll::ClockRead, true);
        break;
    }
    case 0x01: {  // set ticks from CX:DX
        uint32_t t = ((uint32_t(r.cx) << 16) | r.dx) % TICKS_PER_DAY;
        if (g_manual) g_manual_ticks = t;
        else g_host_offset += int64_t(t) - int64_t(host_ticks());
        g_midnight = false;
        g_last_ticks = t;
        store_bda(t);
        break;
    }
    default:
        break;
    }
}

bool pc_clock_init(const PcConfig& config, std::string&) {
    g_manual = config.manual_clock;
    g_manual_ticks = 0;
    g_manual_total = 0;
    g_host_offset = 0;
    g_midnight = false;
    g_last_ticks = g_manual ? 0 : host_ticks();
    g_start = std::chrono::steady_clock::now();
    store_bda(g_last_ticks);
    return true;
}

void pc_clock_set_ticks(uint32_t ticks) {
    ticks %= TICKS_PER_DAY;
    if (g_manual) {
        if (ticks > g_manual_ticks) g_manual_total += ticks - g_manual_ticks;
        g_manual_ticks = ticks;
    } else {
        g_host_offset += int64_t(ticks) - int64_t(host_ticks());
        g_last_ticks = ticks;
    }
    store_bda(ticks);
}

void pc_clock_advance_ticks(uint32_t ticks) {
    if (g_manual) {
        uint64_t t = uint64_t(g_manual_ticks) + ticks;
        if (t >= TICKS_PER_DAY) g_midnight = true;
        g_manual_ticks = uint32_t(t % TICKS_PER_DAY);
        g_manual_total += ticks;
        store_bda(g_manual_ticks);
    } else {
        g_host_offset += ticks;
    }
}

uint32_t pc_clock_ticks() { return g_manual ? g_manual_ticks : host_ticks(); }

uint64_t pc_host_ms() {
    if (g_manual) return g_manual_total * 65536000ull / 1193180ull;
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now() - g_start).count());
}

}  // namespace frakt
