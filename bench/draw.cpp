// The "#Zeichnen " picture on the emulated PC: the command up to its key
// wait (mode 19, the block subdivision, the work file), the
// subdivision alone, its iteration steps alone, and a plain loop that
// iterates and sets every one of the 64000 pixels without subdivision; beside
// them mandel_iterate and the plain native loop of mandel_grid.h over the
// grid. Prints how much the subdivision saves, how close mandel_iterate comes
// to the native loop and how the whole command compares with the time its
// iteration steps take at mandel_iterate's rate. --benchmark_repetitions=N
// makes the summary take the fastest of N runs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/gfx.h"
#include "app/mandel.h"
#include "app/pic.h"
#include "bench_pc.h"
#include "fastest_reporter.h"
#include "mandel_grid.h"
#include "pc/host.h"
#include "pc/bios/keynames.h"
#include "frakt/pc/pc.h"
#include "pc/testing.h"

namespace {

using Clock = std::chrono::steady_clock;

// The picture's final wait finds a key: one is posted as the wait begins,
// and the time noted. Hooked to DOS calls only, so the picture's BIOS calls
// pass at full speed.
void key_at_wait(uint8_t vector, const Regs& in, void* context) {
    if (vector == 0x21 && in.ah() == 0x07) {
        *static_cast<Clock::time_point*>(context) = Clock::now();
        pc_post_input(pc_input_key(0x3920));
    }
}

// From entering mandel_draw to its key wait: mode 19, the picture and the
// work file.
void BM_DrawCommand(benchmark::State& state) {
    Clock::time_point wait_at;
    pc_set_call_hook(key_at_wait, &wait_at, 0x21);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        mandel_draw();
        state.SetIterationTime(std::chrono::duration<double>(wait_at - start).count());
    }
    pc_set_call_hook(nullptr, nullptr);
    state.SetItemsProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_DrawCommand)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SubdividedPixels(benchmark::State& state) {
    gfx_set_mode(19);
    mandel_setup_window();
    for (auto _ : state) mandel_draw_blocks();
    gfx_set_mode(3);
    state.SetItemsProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_SubdividedPixels)->Unit(benchmark::kMillisecond);

void BM_PlainPixels(benchmark::State& state) {
    gfx_set_mode(19);
    mandel_setup_window();
    for (auto _ : state)
        for (int16_t y = 0; y < 200; ++y)
            for (int16_t x = 0; x < 320; ++x)
                gfx_put_pixel(x, y, static_cast<int16_t>(mandel_iterate(mandel_point_x(x), mandel_point_y(y)) % 256));
    gfx_set_mode(3);
    state.SetItemsProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_PlainPixels)->Unit(benchmark::kMillisecond);

void BM_WriteWorkFile(benchmark::State& state) {
    gfx_set_mode(19);
    for (auto _ : state) pic_write_work();
    gfx_set_mode(3);
}
BENCHMARK(BM_WriteWorkFile)->Unit(benchmark::kMillisecond);

// The iteration steps of the drawing without its pixels: the corners each
// block of the subdivision iterates, block by block as mandel_block and
// mandel_draw_blocks visit them (no key stops it).
uint64_t block_steps(int x0, int x1, int y0, int y1) {
    if (x0 == x1 || x1 < x0 || y1 < y0) return 0;
    auto count = [](int x, int y) {
        return mandel_iterate(mandel_point_x(static_cast<int16_t>(x)), mandel_point_y(static_cast<int16_t>(y)));
    };
    const uint16_t c[4] = {count(x0, y0), count(x1, y0), count(x0, y1), count(x1, y1)};
    uint64_t steps = uint64_t{c[0]} + c[1] + c[2] + c[3];
    if (c[0] == c[1] && c[0] == c[2] && c[0] == c[3]) return steps;
    const int h = ((x1 - x0 + 1) >> 1) - 1;
    return steps + block_steps(x0, x0 + h, y0, y0 + h) + block_steps(x1 - h, x1, y0, y0 + h) +
           block_steps(x0, x0 + h, y1 - h, y1) + block_steps(x1 - h, x1, y1 - h, y1);
}

uint64_t draw_steps() {
    uint64_t steps = 0;
    for (int r = 0; r < 200 / 64; ++r)
        for (int c = 0; c < 320 / 64; ++c) steps += block_steps(64 * c, 64 * c + 63, 64 * r, 64 * r + 63);
    for (int k = 0; k < 320 / 8; ++k) steps += block_steps(8 * k, 8 * k + 7, 192, 199);
    return steps;
}

void BM_DrawSteps(benchmark::State& state) {
    gfx_set_mode(19);
    mandel_setup_window();
    uint64_t steps = 0;
    for (auto _ : state) {
        const uint64_t n = draw_steps();
        benchmark::DoNotOptimize(n);
        steps += n;
    }
    gfx_set_mode(3);
    mandel_grid::report_rate(state, steps);
}
BENCHMARK(BM_DrawSteps)->Unit(benchmark::kMillisecond);

void BM_MandelIterateGrid(benchmark::State& state) { mandel_grid::run_iterate(state, mandel_max_iter); }
BENCHMARK(BM_MandelIterateGrid)->Unit(benchmark::kMillisecond);

void BM_PlainNativeGrid(benchmark::State& state) { mandel_grid::run_plain(state, mandel_max_iter); }
BENCHMARK(BM_PlainNativeGrid)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!mandel_grid::plain_counts_the_same(mandel_max_iter)) return 1;
    bench_pc_boot(bench_scratch_dir("draw"));
    gfx_set_mode(19);
    mandel_setup_window();
    const uint64_t steps = draw_steps();
    gfx_set_mode(3);
    FastestReporter collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    pc_shutdown();
    const double sub = collector.get("BM_SubdividedPixels"), plain = collector.get("BM_PlainPixels");
    if (sub > 0 && plain > 0)
        std::printf("subdivision: %.2f ms, plain per-pixel loop: %.2f ms, plain / subdivision = %.2f\n", sub, plain,
                    plain / sub);
    const double ours = collector.get("BM_MandelIterateGrid"), native = collector.get("BM_PlainNativeGrid");
    const uint64_t grid_steps = mandel_grid::iterate_steps(mandel_max_iter);
    if (ours > 0 && native > 0)
        std::printf("mandel_iterate: %.1f M steps/s, plain native loop: %.1f M steps/s, ratio %.2f (goal 0.9)\n",
                    grid_steps / ours / 1e3, grid_steps / native / 1e3, native / ours);
    const double draw = collector.get("BM_DrawCommand/manual_time"), steps_alone = collector.get("BM_DrawSteps");
    if (ours > 0 && draw > 0) {
        const double at_rate = static_cast<double>(steps) / (grid_steps / ours);
        std::printf("draw command: %.3f ms; its %llu steps: %.3f ms at mandel_iterate's rate, %.3f ms measured; "
                    "command / steps = %.2f (goal 2)\n",
                    draw, static_cast<unsigned long long>(steps), at_rate, steps_alone, draw / at_rate);
    }
    return 0;
}
