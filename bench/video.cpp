// The video BIOS at the rate the program uses it: a whole mode-13h picture set
// pixel by pixel through interrupt 10h and read back the same way, the cursor
// and character calls of a text-mode pixel, and the display record a front
// end takes each frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "pc/host.h"
#include "frakt/pc/pc.h"

namespace {

void boot() {
    PcConfig config;
    config.manual_clock = true;
    config.getenv = [](const char*) -> const char* { return nullptr; };
    std::string error;
    if (!pc_init(config, error)) {
        std::fprintf(stderr, "pc_init: %s\n", error.c_str());
        std::exit(1);
    }
}

Regs call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) { return pc_call(0x10, ax, bx, cx, dx); }

void Mode19PictureWriteAndReadBack(benchmark::State& state) {
    boot();
    call(0x0013);
    unsigned sum = 0;
    for (auto _ : state) {
        for (uint16_t y = 0; y < 200; ++y)
            for (uint16_t x = 0; x < 320; ++x) call(static_cast<uint16_t>(0x0C00 | ((x + y) & 0xFF)), 0, x, y);
        for (uint16_t y = 0; y < 200; ++y)
            for (uint16_t x = 0; x < 320; ++x) sum += call(0x0D00, 0, x, y).al();
    }
    benchmark::DoNotOptimize(sum);
    state.counters["pixels/s"] = benchmark::Counter(128000.0 * state.iterations(), benchmark::Counter::kIsRate);
    pc_shutdown();
}
BENCHMARK(Mode19PictureWriteAndReadBack)->Unit(benchmark::kMillisecond);

// One text-mode pixel as the program draws it: read the cursor, move it,
// write a block character, move it back.
void TextModePixel(benchmark::State& state) {
    boot();
    uint16_t i = 0;
    for (auto _ : state) {
        Regs saved = call(0x0300);
        call(0x0200, 0, 0, static_cast<uint16_t>((i % 25) << 8 | (i % 80)));
        call(0x09DB, static_cast<uint16_t>(i & 0x0F), 1);
        call(0x0200, 0, 0, saved.dx);
        ++i;
    }
    pc_shutdown();
}
BENCHMARK(TextModePixel);

void ScreenSnapshot(benchmark::State& state) {
    boot();
    call(static_cast<uint16_t>(state.range(0)));
    uint64_t g = 0;
    for (auto _ : state) {
        pc_pokeb(0xA000, 100, static_cast<uint8_t>(g));  // something changed each frame
        pc_pokeb(0xB800, 100, static_cast<uint8_t>(g));
        PcScreen s;
        pc_screen_snapshot(s);
        g += s.generation;
    }
    benchmark::DoNotOptimize(g);
    pc_shutdown();
}
BENCHMARK(ScreenSnapshot)->Arg(0x03)->Arg(0x13)->Arg(0x12);

}  // namespace

BENCHMARK_MAIN();
