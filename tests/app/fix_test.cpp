// Fixed-point products and the Mandelbrot iteration count.
#include "app/fix.h"

#include <gtest/gtest.h>

#include <array>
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

// The product as an 8086 builds it: sign and magnitude, four 16 x 16 -> 32-bit
// partial products added into four 16-bit words with every carry, and the
// two's complement of the whole when exactly one factor is negative.
namespace oracle {

void add_partial(uint16_t w[4], int at, uint32_t value) {
    uint32_t sum = static_cast<uint32_t>(w[at]) + (value & 0xFFFFu);
    w[at] = static_cast<uint16_t>(sum);
    uint32_t carry = (sum >> 16) + (value >> 16);
    for (int k = at + 1; k < 4 && carry != 0; ++k) {
        sum = static_cast<uint32_t>(w[k]) + carry;
        w[k] = static_cast<uint16_t>(sum);
        carry = sum >> 16;
    }
}

// The 64-bit product as four 16-bit words, lowest first.
std::array<uint16_t, 4> mul64(int32_t a, int32_t b) {
    const bool negative = (a < 0) != (b < 0);
    const uint32_t ma = a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
    const uint32_t mb = b < 0 ? 0u - static_cast<uint32_t>(b) : static_cast<uint32_t>(b);
    const uint16_t al = static_cast<uint16_t>(ma), ah = static_cast<uint16_t>(ma >> 16);
    const uint16_t bl = static_cast<uint16_t>(mb), bh = static_cast<uint16_t>(mb >> 16);
    std::array<uint16_t, 4> w = {0, 0, 0, 0};
    add_partial(w.data(), 0, static_cast<uint32_t>(al) * bl);
    add_partial(w.data(), 1, static_cast<uint32_t>(al) * bh);
    add_partial(w.data(), 1, static_cast<uint32_t>(ah) * bl);
    add_partial(w.data(), 2, static_cast<uint32_t>(ah) * bh);
    if (negative) {
        uint32_t carry = 1;
        for (auto& word : w) {
            const uint32_t sum = static_cast<uint32_t>(static_cast<uint16_t>(~word)) + carry;
            word = static_cast<uint16_t>(sum);
            carry = sum >> 16;
        }
    }
    return w;
}

int64_t as_int64(const std::array<uint16_t, 4>& w) {
    uint64_t bits = 0;
    for (int k = 3; k >= 0; --k) bits = (bits << 16) | w[k];
    return static_cast<int64_t>(bits);
}

// Bits shift .. shift+31 from the words they touch; above word 3 the sign
// word repeats, and counts past 63 give the sign.
uint32_t shr64(const std::array<uint16_t, 4>& w, unsigned shift) {
    const uint16_t sign = (w[3] & 0x8000u) ? 0xFFFFu : 0u;
    if (shift > 63) return sign ? 0xFFFFFFFFu : 0u;
    auto word = [&](unsigned k) -> uint32_t { return k < 4 ? w[k] : sign; };
    const unsigned q = shift / 16, b = shift % 16;
    uint64_t window = word(q) | (static_cast<uint64_t>(word(q + 1)) << 16) | (static_cast<uint64_t>(word(q + 2)) << 32);
    return static_cast<uint32_t>(window >> b);
}

int32_t mul(int32_t a, int32_t b, unsigned shift) {
    const std::array<uint16_t, 4> w = mul64(a, b);
    uint32_t r = shr64(w, shift);
    if (w[3] & 0x8000u) r |= 0x80000000u;
    return static_cast<int32_t>(r);
}

// The recurrence step by step on the oracle's products.
uint16_t iterate(int32_t cx, int32_t cy, uint16_t limit) {
    uint32_t x = 0, y = 0, xx = 0, yy = 0;
    uint16_t n = 0;
    do {
        y = static_cast<uint32_t>(mul(static_cast<int32_t>(x), static_cast<int32_t>(y), 24)) + static_cast<uint32_t>(cy);
        x = xx - yy + static_cast<uint32_t>(cx);
        xx = static_cast<uint32_t>(mul(static_cast<int32_t>(x), static_cast<int32_t>(x), 25));
        yy = static_cast<uint32_t>(mul(static_cast<int32_t>(y), static_cast<int32_t>(y), 25));
        ++n;
        if (static_cast<int32_t>(xx + yy) > 0x08000000) break;
    } while (n < limit);
    return n;
}

}  // namespace oracle

TEST(FixMul64, MatchesThe16BitConstructionOnEdgesAndRandomValues) {
    // The largest magnitude, whose factors have no positive counterpart.
    EXPECT_EQ(fix_mul64(INT32_MIN, INT32_MIN), int64_t{1} << 62);
    EXPECT_EQ(fix_mul64(INT32_MIN, INT32_MAX), -(int64_t{1} << 62) + (int64_t{1} << 31));
    const std::vector<int32_t> edges = edge_values();
    for (int32_t a : edges)
        for (int32_t b : edges)
            ASSERT_EQ(fix_mul64(a, b), oracle::as_int64(oracle::mul64(a, b))) << a << " * " << b;

    std::mt19937 rng(12345);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    for (int i = 0; i < 1000000; ++i) {
        const int32_t a = any(rng), b = any(rng);
        ASSERT_EQ(fix_mul64(a, b), oracle::as_int64(oracle::mul64(a, b))) << a << " * " << b;
    }
}

TEST(FixMul, MatchesThe16BitConstructionForEveryShift) {
    // Past the counts the program uses too: the shift of 64 and more acts
    // like 63, so 70 covers every distinct case.
    const std::vector<int32_t> edges = edge_values();
    for (unsigned shift = 0; shift <= 70; ++shift)
        for (int32_t a : edges)
            for (int32_t b : edges)
                ASSERT_EQ(fix_mul(a, b, static_cast<uint16_t>(shift)), oracle::mul(a, b, shift))
                    << a << " * " << b << " >> " << shift;
    EXPECT_EQ(fix_mul(-1, 1, 1000), -1);
    EXPECT_EQ(fix_mul(INT32_MIN, INT32_MIN, 65535), 0);
}

TEST(FixMul, MatchesThe16BitConstructionOnRandomPairs) {
    // Full-range factors, where bit 31 is forced and high bits are lost, and
    // factors of the size the drawing multiplies; the two counts it uses get
    // the most.
    std::mt19937 rng(777);
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int32_t> small(-8 * ONE, 8 * ONE);
    auto check = [&](unsigned shift, int pairs) {
        for (int i = 0; i < pairs; ++i) {
            const int32_t a = i % 2 ? any(rng) : small(rng), b = i % 2 ? any(rng) : small(rng);
            ASSERT_EQ(fix_mul(a, b, static_cast<uint16_t>(shift)), oracle::mul(a, b, shift))
                << a << " * " << b << " >> " << shift;
        }
    };
    for (unsigned shift = 17; shift <= 31; ++shift) check(shift, 50000);
    check(24, 1000000);
    check(25, 1000000);
}

TEST(FixMul, BitThirtyOneFollowsTheSignOfTheProductWhenTheShiftedValueOverflows) {
    // Shifted values past 31 bits: a negative product gets bit 31 from its
    // sign, a positive one keeps the shifted bits.
    struct Case {
        int32_t a, b;
        uint16_t shift;
    };
    const Case cases[] = {
        {INT32_MIN, 0x7FFFFFFF, 17},
        {INT32_MIN, 0x7FFFFFFF, 24},
        {INT32_MIN, 0x7FFFFFFF, 25},
        {-0x7FFFFFFF, 0x7FFFFFFF, 25},
        {-8 * ONE, 9 * ONE, 25},   // -72.0, just past the range
        {-3 * ONE, 40 * ONE, 25},  // -120.0
        {-ONE, 48 * ONE, 24},      // twice -48.0
        {INT32_MIN, -0x7FFFFFFF, 31},  // positive: stays as shifted
    };
    for (const Case& c : cases) {
        const int64_t p = fix_mul64(c.a, c.b);
        const int32_t shifted = fix_shr64(p, c.shift);
        // Each case has bit 31 of the shifted bits clear.
        ASSERT_GE(shifted, 0) << c.a << " * " << c.b << " >> " << c.shift;
        const int32_t r = fix_mul(c.a, c.b, c.shift);
        EXPECT_EQ(r < 0, p < 0) << c.a << " * " << c.b << " >> " << c.shift;
        EXPECT_EQ(r, oracle::mul(c.a, c.b, c.shift)) << c.a << " * " << c.b << " >> " << c.shift;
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
    // Usable where a constant is needed.
    static_assert(fix_mul(fix(-2.0), fix(1.5), 25) == static_cast<int32_t>(0xFA000000));
    static_assert(fix_mul(-1, 0x01000000, 25) == -1);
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

TEST(MandelIterate, MatchesTheRecurrenceOnThe16BitProducts) {
    // The drawing's window and a wider one where values leave the Fix25
    // range and sums wrap, at the start limit and a raised one.
    struct Area {
        int32_t x0, y0, step_x, step_y;
        uint16_t limit;
    };
    const Area areas[] = {
        {-67108864, -40265318, 335544, 402653, 50},
        {-67108864, -40265318, 335544 * 2, 402653 * 2, 200},
        {-8 * ONE, -8 * ONE, ONE / 10, ONE / 9, 50},
    };
    for (const Area& a : areas) {
        IterLimit limit(a.limit);
        for (int j = 0; j < 120; ++j)
            for (int i = 0; i < 120; ++i) {
                const int32_t cx = a.x0 + i * a.step_x, cy = a.y0 + j * a.step_y;
                ASSERT_EQ(mandel_iterate(cx, cy), oracle::iterate(cx, cy, a.limit)) << cx << ", " << cy;
            }
    }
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
