// mandel_iterate over every point of the 320 x 200 picture of the drawing
// window (real part -2.0 to 1.2, imaginary part -1.2 to 1.2), with and
// without the iteration limit raised.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/fix.h"

namespace {

constexpr int32_t ORIGIN_X = -67108864, ORIGIN_Y = -40265318;
constexpr int32_t STEP_X = 335544, STEP_Y = 402653;  // 320 x 200

void BM_MandelIterateGrid(benchmark::State& state) {
    const uint16_t saved = mandel_max_iter;
    mandel_max_iter = static_cast<uint16_t>(state.range(0));
    uint64_t iterations = 0;
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int j = 0; j < 200; ++j) {
            const int32_t cy = ORIGIN_Y + j * STEP_Y;
            for (int i = 0; i < 320; ++i) sum += mandel_iterate(ORIGIN_X + i * STEP_X, cy);
        }
        benchmark::DoNotOptimize(sum);
        iterations += sum;
    }
    mandel_max_iter = saved;
    state.SetItemsProcessed(state.iterations() * 320 * 200);
    state.counters["steps_per_s"] =
        benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MandelIterateGrid)->Arg(50)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_FixMul(benchmark::State& state) {
    int32_t a = 0x01234567, b = -0x00765432;
    for (auto _ : state) {
        a = fix_mul(a, b, 25) ^ 0x5A5A5A;
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_FixMul);

}  // namespace

BENCHMARK_MAIN();
