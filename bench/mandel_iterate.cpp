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

void report_steps(benchmark::State& state, uint64_t steps) {
    state.SetItemsProcessed(state.iterations() * mandel_grid::WIDTH * mandel_grid::HEIGHT);
    state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

void BM_MandelIterateGrid(benchmark::State& state) {
    const uint16_t saved = mandel_max_iter;
    mandel_max_iter = static_cast<uint16_t>(state.range(0));
    uint64_t steps = 0;
    for (auto _ : state) {
        const uint64_t sum = mandel_grid::steps([](int32_t cx, int32_t cy) { return mandel_iterate(cx, cy); });
        benchmark::DoNotOptimize(sum);
        steps += sum;
    }
    mandel_max_iter = saved;
    report_steps(state, steps);
}
BENCHMARK(BM_MandelIterateGrid)->Arg(50)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_PlainNativeGrid(benchmark::State& state) {
    // Through a volatile, so that the limit is not a constant the compiler
    // could build into the loop when mandel_iterate cannot have it either.
    volatile uint16_t limit_source = static_cast<uint16_t>(state.range(0));
    const uint16_t limit = limit_source;
    uint64_t steps = 0;
    for (auto _ : state) {
        const uint64_t sum =
            mandel_grid::steps([limit](int32_t cx, int32_t cy) { return mandel_grid::plain_iterate(cx, cy, limit); });
        benchmark::DoNotOptimize(sum);
        steps += sum;
    }
    report_steps(state, steps);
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
    // The yardstick only counts if it counts the same.
    for (uint16_t limit : {uint16_t{50}, uint16_t{256}}) {
        const uint16_t saved = mandel_max_iter;
        mandel_max_iter = limit;
        const uint64_t ours = mandel_grid::steps([](int32_t cx, int32_t cy) { return mandel_iterate(cx, cy); });
        mandel_max_iter = saved;
        const uint64_t plain = mandel_grid::steps(
            [limit](int32_t cx, int32_t cy) { return mandel_grid::plain_iterate(cx, cy, limit); });
        if (ours != plain) {
            std::fprintf(stderr, "limit %u: mandel_iterate takes %llu steps, the plain loop %llu\n", limit,
                         static_cast<unsigned long long>(ours), static_cast<unsigned long long>(plain));
            return 1;
        }
    }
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
