// Fixed-point arithmetic for the Mandelbrot iteration.
//
// Fix25 is a 32-bit two's-complement number standing for value / 2^25: 1.0 is
// 0x02000000, the range is -64.0 up to just below 64.0. Sums and differences
// are plain 32-bit operations that wrap. Products go through fix_mul.
//
// Everything here is inline: the drawing calls mandel_iterate once per point
// and the loop is only as fast as the compiler can make it when it sees the
// products, the shift counts and the limit at once. The product is the one
// 32 x 32 -> 64-bit multiplication of the host; it gives the same bits as
// building it from 16 x 16-bit partial products by sign and magnitude, which
// the tests check against such a construction.
#pragma once

#include <cstdint>

using Fix25 = int32_t;

// The iteration limit of mandel_iterate; 50 at start.
inline uint16_t mandel_max_iter = 50;

// The exact 64-bit product of two signed 32-bit numbers (it always fits:
// -2^31 x -2^31 is 2^62).
constexpr int64_t fix_mul64(int32_t a, int32_t b) { return static_cast<int64_t>(a) * b; }

// Bits shift .. shift+31 of p: an arithmetic shift right keeping the low 32
// bits (negative values round toward minus infinity). Counts of 64 and more
// act like 63.
constexpr int32_t fix_shr64(int64_t p, uint16_t shift) {
    // >> on a negative signed value is arithmetic in C++20.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(p >> (shift > 63 ? 63 : shift))));
}

// (a x b) >> shift, with bit 31 of the result set whenever the product is
// negative. Shift 25 multiplies two Fix25 values; shift 24 gives twice the
// product. Meant for counts 17 to 31.
constexpr int32_t fix_mul(int32_t a, int32_t b, uint16_t shift) {
    const int64_t p = fix_mul64(a, b);
    const int32_t r = fix_shr64(p, shift);
    // Only a negative product whose shifted value overflows has bit 31 clear,
    // which never happens in the drawing's window. So the test is one branch
    // on "high word negative, result not" that the processor predicts, not a
    // select every product waits for; the test of p itself comes second so
    // that the compiler still sees a square can never take it.
    const int32_t high = static_cast<int32_t>(static_cast<uint64_t>(p) >> 32);
    if ((high & ~r) < 0 && p < 0) [[unlikely]]
        return static_cast<int32_t>(static_cast<uint32_t>(r) | 0x80000000u);
    return r;
}

namespace fix_detail {

constexpr int32_t wrap_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t wrap_sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace fix_detail

// The index of the first iterate of z <- z^2 + c (z0 = 0) with |z|^2 > 4.0,
// or mandel_max_iter when none of the first mandel_max_iter escapes; at
// least 1.
inline uint16_t mandel_iterate(Fix25 cx, Fix25 cy) {
    using fix_detail::wrap_add;
    using fix_detail::wrap_sub;
    constexpr int32_t four = 0x08000000;
    // Read once: nothing the loop does can change it.
    const uint16_t limit = mandel_max_iter;
    int32_t x = 0, y = 0, xx = 0, yy = 0;
    uint16_t n = 0;
    for (;;) {
        // 2xy from the old x and y; the doubling is folded into the shift.
        y = wrap_add(fix_mul(x, y, 24), cy);
        // The squares of the last step are reused.
        x = wrap_add(wrap_sub(xx, yy), cx);
        xx = fix_mul(x, x, 25);
        yy = fix_mul(y, y, 25);
        ++n;
        // Strict and signed: exactly 4.0 stays, a sum wrapped negative stays.
        if (wrap_add(xx, yy) > four) break;
        if (n >= limit) break;
    }
    return n;
}
