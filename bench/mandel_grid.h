// The 320 x 200 grid of the drawing window (real part -2.0 to 1.2, imaginary
// part -1.2 to 1.2) and, as the yardstick for mandel_iterate, the same
// recurrence written as plainly as the host allows: one 64-bit multiplication
// per product and nothing else, with the benchmark bodies that run both over
// the grid. Shared by the benchmarks that compare the two.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>

#include "app/fix.h"

namespace mandel_grid {

constexpr int32_t ORIGIN_X = -67108864, ORIGIN_Y = -40265318;
constexpr int32_t STEP_X = 335544, STEP_Y = 402653;  // 320 x 200
constexpr int WIDTH = 320, HEIGHT = 200;

// The escape count of c by the same steps as mandel_iterate; within the
// window no product is large enough for the forced sign bit to matter.
inline uint16_t plain_iterate(int32_t cx, int32_t cy, uint16_t limit) {
    uint32_t x = 0, y = 0, xx = 0, yy = 0;
    uint16_t n = 0;
    for (;;) {
        y = static_cast<uint32_t>((int64_t{static_cast<int32_t>(x)} * static_cast<int32_t>(y)) >> 24) +
            static_cast<uint32_t>(cy);
        x = xx - yy + static_cast<uint32_t>(cx);
        xx = static_cast<uint32_t>((int64_t{static_cast<int32_t>(x)} * static_cast<int32_t>(x)) >> 25);
        yy = static_cast<uint32_t>((int64_t{static_cast<int32_t>(y)} * static_cast<int32_t>(y)) >> 25);
        ++n;
        if (static_cast<int32_t>(xx + yy) > 0x08000000) break;
        if (n >= limit) break;
    }
    return n;
}

// The sum of the counts over the grid: the number of iteration steps.
template <typename Iterate>
uint64_t steps(Iterate iterate) {
    uint64_t sum = 0;
    for (int j = 0; j < HEIGHT; ++j) {
        const int32_t cy = ORIGIN_Y + j * STEP_Y;
        for (int i = 0; i < WIDTH; ++i) sum += iterate(ORIGIN_X + i * STEP_X, cy);
    }
    return sum;
}

// The steps over the grid by mandel_iterate with its limit set to `limit`.
inline uint64_t iterate_steps(uint16_t limit) {
    const uint16_t saved = mandel_max_iter;
    mandel_max_iter = limit;
    const uint64_t n = steps([](int32_t cx, int32_t cy) { return mandel_iterate(cx, cy); });
    mandel_max_iter = saved;
    return n;
}

// The yardstick only counts if it counts the same; false, said on stderr,
// when it does not.
inline bool plain_counts_the_same(uint16_t limit) {
    const uint64_t ours = iterate_steps(limit);
    const uint64_t plain = steps([limit](int32_t cx, int32_t cy) { return plain_iterate(cx, cy, limit); });
    if (ours == plain) return true;
    std::fprintf(stderr, "limit %u: mandel_iterate takes %llu steps, the plain loop %llu\n", limit,
                 static_cast<unsigned long long>(ours), static_cast<unsigned long long>(plain));
    return false;
}

// Iteration steps per second, beside the benchmark's time.
inline void report_rate(benchmark::State& state, uint64_t steps) {
    state.counters["steps_per_s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

// The benchmark bodies: the grid, again and again, by mandel_iterate and by
// the plain loop, with the limit `limit`.
inline void run_iterate(benchmark::State& state, uint16_t limit) {
    const uint16_t saved = mandel_max_iter;
    mandel_max_iter = limit;
    uint64_t total = 0;
    for (auto _ : state) {
        const uint64_t n = steps([](int32_t cx, int32_t cy) { return mandel_iterate(cx, cy); });
        benchmark::DoNotOptimize(n);
        total += n;
    }
    mandel_max_iter = saved;
    state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
    report_rate(state, total);
}

inline void run_plain(benchmark::State& state, uint16_t limit) {
    // Through a volatile, so that the limit is not a constant the compiler
    // could build into the loop when mandel_iterate cannot have it either.
    volatile uint16_t limit_source = limit;
    const uint16_t hidden = limit_source;
    uint64_t total = 0;
    for (auto _ : state) {
        const uint64_t n = steps([hidden](int32_t cx, int32_t cy) { return plain_iterate(cx, cy, hidden); });
        benchmark::DoNotOptimize(n);
        total += n;
    }
    state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
    report_rate(state, total);
}

}  // namespace mandel_grid
