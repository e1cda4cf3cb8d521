// The 320 x 200 grid of the drawing window (real part -2.0 to 1.2, imaginary
// part -1.2 to 1.2) and, as the yardstick for mandel_iterate, the same
// recurrence written as plainly as the host allows: one 64-bit multiplication
// per product and nothing else. Shared by the benchmarks that compare the two.
#pragma once

#include <cstdint>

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

}  // namespace mandel_grid
