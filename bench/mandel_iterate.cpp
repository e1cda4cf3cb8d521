// mandel_iterate over every point of the 320 x 200 picture of the drawing
// window, with and without the iteration limit raised, side by side with the
// plain native loop of mandel_grid.h over the same points; fix_mul alone.
// Prints mandel_iterate's rate as a share of the plain loop's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/fix.h"
#include "fastest_reporter.h"
#include "mandel_grid.h"

namespace {

void BM_MandelIterateGrid(benchmark::State& state) {
    mandel_grid::run_iterate(state, static_cast<uint16_t>(state.range(0)));
}
BENCHMARK(BM_MandelIterateGrid)->Arg(50)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_PlainNativeGrid(benchmark::State& state) {
    mandel_grid::run_plain(state, static_cast<uint16_t>(state.range(0)));
}
BENCHMARK(BM_PlainNativeGrid)->Arg(50)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_FixMul(benchmark::State& state) {
    int32_t a = 0x01234567, b = -0x00765432;
    for (auto _ : state) {
        a = fix_mul(a, b, 25) ^ 0x5A5A5A;
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_FixMul);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    for (uint16_t limit : {uint16_t{50}, uint16_t{256}})
        if (!mandel_grid::plain_counts_the_same(limit)) return 1;
    FastestReporter collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    for (const char* arg : {"50", "256"}) {
        const double ours = collector.get(std::string("BM_MandelIterateGrid/") + arg);
        const double plain = collector.get(std::string("BM_PlainNativeGrid/") + arg);
        if (ours > 0 && plain > 0)
            std::printf("limit %s: mandel_iterate %.3f ms, plain native loop %.3f ms, speed ratio %.2f\n", arg, ours,
                        plain, plain / ours);
    }
    return 0;
}
