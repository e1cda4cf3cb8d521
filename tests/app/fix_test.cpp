// Fixed-point products and the Mandelbrot iteration count.
#include "app/fix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int32_t ONE = 0x02000000;

constexpr int32_t fix(double v) { return static_cast<int32_t>(v * ONE); }

// Sets the iteration limit for one test and puts the old one back.
struct IterLimit {
    uint16_t saved = mandel_max_iter;
    explicit IterLimit(uint16_t limit) { mandel_max_iter = limit; }
    ~IterLimit() { mandel_max_iter = saved; }
};

// Values around the 16-bit word boundaries and the ends of the range, where
// a lost carry or a wrong negation shows.
std::vector<int32_t> edge_values() {
    std::vector<int32_t> v = {0, 1, -1, 2, -2, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x10001,
                              -0x8000, -0xFFFF, -0x10000, -0x10001, 0x7FFFFFFF,
                              INT32_MIN, INT32_MIN + 1, 0x7FFF0000, 0x0000FFFF, 0x00010000,
                              ONE, -ONE, 2 * ONE, -2 * ONE, fix(1.5), fix(-1.5), 0x5A5AA5A5,
                              static_cast<int32_t>(0xA5A55A5Au), static_cast<int32_t>(0xFFFF0000u)};
    return v;
}

// The product rule written with the host's 64-bit arithmetic.
int32_t reference_mul(int32_t a, int32_t b, unsigned shift) {
    const int64_t p = static_cast<int64_t>(a) * b;
    uint32_t r = static_cast<uint32_t>(static_cast<uint64_t>(p >> shift));
    if (p < 0) r |= 0x80000000u;
    return static_cast<int32_t>(r);
}

TEST(FixMul64, MatchesTheHostProductOnEdgesAndRandomValues) {
    const std::vector<int32_t> edges = edge_values();
    for (int32_t a : edges)
        for (int32_t b : edges)
            ASSERT_EQ(fix_mul64(a, b), static_cast<int64_t>(a) * b) << a << " * " << b;

    std::mt19937 rng(12345);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    for (int i = 0; i < 200000; ++i) {
        const int32_t a = any(rng), b = any(rng);
        ASSERT_EQ(fix_mul64(a, b), static_cast<int64_t>(a) * b) << a << " * " << b;
    }
}

TEST(FixMul, ShiftsTheProductAndKeepsTheSignOfNegativeProducts) {
    const std::vector<int32_t> edges = edge_values();
    std::mt19937 rng(777);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int32_t> small(-8 * ONE, 8 * ONE);
    for (unsigned shift = 17; shift <= 31; ++shift) {
        for (int32_t a : edges)
            for (int32_t b : edges)
                ASSERT_EQ(fix_mul(a, b, static_cast<uint16_t>(shift)), reference_mul(a, b, shift))
                    << a << " * " << b << " >> " << shift;
        for (int i = 0; i < 20000; ++i) {
            const int32_t a = i % 2 ? any(rng) : small(rng), b = i % 2 ? any(rng) : small(rng);
            ASSERT_EQ(fix_mul(a, b, static_cast<uint16_t>(shift)), reference_mul(a, b, shift))
                << a << " * " << b << " >> " << shift;
        }
    }
}

TEST(FixMul, KnownValues) {
    struct Case {
        int32_t a, b;
        uint16_t shift;
        int32_t expected;
    };
    const Case cases[] = {
        {fix(-2.0), fix(-2.0), 25, 0x08000000},                      // 4.0; low words zero
        {fix(-2.0), fix(1.5), 25, static_cast<int32_t>(0xFA000000)},  // -3.0
        {-1, 0x01000000, 25, -1},                                    // floor, not toward zero
        {1, 0x01000000, 25, 0},
        {fix(0.5), fix(0.75), 24, fix(0.75)},                        // twice the product
        {fix(0.5), fix(0.75), 25, fix(0.375)},
        {fix(3.0), fix(-3.0), 25, fix(-9.0)},
        // A negative product too large for 32 bits still comes out negative.
        {INT32_MIN, INT32_MIN, 17, 0},  // 2^62 >> 17: high bits lost, positive
        {INT32_MIN, 0x7FFFFFFF, 17, static_cast<int32_t>(0x80000000u | 0x00004000u)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fix_mul(c.a, c.b, c.shift), c.expected) << c.a << " * " << c.b << " >> " << c.shift;
}

TEST(FixShr64, TakesBitsShiftToShiftPlus31) {
    struct Case {
        int64_t p;
        uint16_t shift;
        int32_t expected;
    };
    const Case cases[] = {
        {-1, 25, -1},
        {-(int64_t{1} << 25), 25, -1},
        {-(int64_t{1} << 25) - 1, 25, -2},  // rounds toward minus infinity
        {(int64_t{1} << 25) - 1, 25, 0},    // truncates
        {int64_t{0x123456789ABCDEF0}, 24, static_cast<int32_t>(0x3456789Au)},
        {INT64_MIN, 31, 0},
        {INT64_MIN, 63, -1},
        {INT64_MIN, 200, -1},  // past 63: only sign bits
    };
    for (const Case& c : cases) EXPECT_EQ(fix_shr64(c.p, c.shift), c.expected) << c.p << " >> " << c.shift;
}

TEST(MandelIterate, CountsAsTheRecurrenceEscapes) {
    struct Case {
        const char* what;
        int32_t cx, cy;
        uint16_t expected;
    };
    const Case cases[] = {
        {"origin stays", 0, 0, 50},
        {"-1 cycles", static_cast<int32_t>(0xFE000000u), 0, 50},
        {"-2 reaches exactly 4.0, which stays", fix(-2.0), 0, 50},
        {"2.5 escapes at once", fix(2.5), 0, 1},
        {"1+i escapes at the second step", fix(1.0), fix(1.0), 2},
        {"2i: 4.0 stays, then escapes", 0, fix(2.0), 2},
        {"0.25 is the cusp", 8388608, 0, 50},
        {"just right of the cusp", 8724152, 0, 30},
        {"near the neck", -25165824, 3355443, 33},
        {"-3 escapes at once", fix(-3.0), 0, 1},
    };
    ASSERT_EQ(mandel_max_iter, 50);
    for (const Case& c : cases) EXPECT_EQ(mandel_iterate(c.cx, c.cy), c.expected) << c.what;
}

TEST(MandelIterate, FollowsTheLimit) {
    {
        IterLimit limit(0);  // the body runs once
        EXPECT_EQ(mandel_iterate(0, 0), 1);
        EXPECT_EQ(mandel_iterate(fix(2.5), 0), 1);
    }
    {
        IterLimit limit(1000);
        EXPECT_EQ(mandel_iterate(0, 0), 1000);
        EXPECT_EQ(mandel_iterate(fix(1.0), fix(1.0)), 2);
    }
    {
        // An unsigned limit above 32767 is not a negative one.
        IterLimit limit(40000);
        EXPECT_EQ(mandel_iterate(fix(-1.0), 0), 40000);
    }
}

TEST(MandelIterate, ASumWrappedNegativeDoesNotEscape) {
    // x = y = sqrt(32): each square is just over 32.0, the 32-bit sum wraps
    // to a negative value and so does not count as above 4.0.
    const int32_t v = static_cast<int32_t>(std::ceil(std::sqrt(32.0) * ONE));
    ASSERT_LT(static_cast<int32_t>(static_cast<uint32_t>(fix_mul(v, v, 25)) * 2u), 0);
    IterLimit limit(2);
    EXPECT_EQ(mandel_iterate(v, v), 2);
    EXPECT_EQ(mandel_iterate(fix(5.0), 0), 1);  // 25.0: no wrap, escapes
}

}  // namespace
