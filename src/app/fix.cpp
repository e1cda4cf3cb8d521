// Fixed-point multiplication from 16-bit pieces and the Mandelbrot loop.
#include "app/fix.h"

uint16_t mandel_max_iter = 50;

namespace {

// Adds a 32-bit partial product into the 64-bit sum held as four 16-bit
// words (w[0] lowest), starting at word `at`, carrying upwards.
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

}  // namespace

int64_t fix_mul64(int32_t a, int32_t b) {
    const bool negative = (a < 0) != (b < 0);
    // Two's-complement magnitude as an unsigned number: |-2^31| is 2^31.
    const uint32_t ma = a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
    const uint32_t mb = b < 0 ? 0u - static_cast<uint32_t>(b) : static_cast<uint32_t>(b);
    const uint16_t al = static_cast<uint16_t>(ma), ah = static_cast<uint16_t>(ma >> 16);
    const uint16_t bl = static_cast<uint16_t>(mb), bh = static_cast<uint16_t>(mb >> 16);

    uint16_t w[4] = {0, 0, 0, 0};
    add_partial(w, 0, static_cast<uint32_t>(al) * bl);
    add_partial(w, 1, static_cast<uint32_t>(al) * bh);
    add_partial(w, 1, static_cast<uint32_t>(ah) * bl);
    add_partial(w, 2, static_cast<uint32_t>(ah) * bh);

    if (negative) {
        // Two's complement over the four words: invert, then add one.
        uint32_t carry = 1;
        for (auto& word : w) {
            const uint32_t sum = static_cast<uint32_t>(static_cast<uint16_t>(~word)) + carry;
            word = static_cast<uint16_t>(sum);
            carry = sum >> 16;
        }
    }
    const uint64_t bits = static_cast<uint64_t>(w[0]) | (static_cast<uint64_t>(w[1]) << 16) |
                          (static_cast<uint64_t>(w[2]) << 32) | (static_cast<uint64_t>(w[3]) << 48);
    return static_cast<int64_t>(bits);
}

int32_t fix_shr64(int64_t p, uint16_t shift) {
    if (shift > 63) shift = 63;
    // >> on a negative signed value is arithmetic in C++20.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(p >> shift)));
}

int32_t fix_mul(int32_t a, int32_t b, uint16_t shift) {
    const int64_t p = fix_mul64(a, b);
    uint32_t r = static_cast<uint32_t>(fix_shr64(p, shift));
    if (p < 0) r |= 0x80000000u;
    return static_cast<int32_t>(r);
}

namespace {

inline int32_t wrap_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrap_sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

uint16_t mandel_iterate(Fix25 cx, Fix25 cy) {
    constexpr int32_t four = 0x08000000;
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
        if (n >= mandel_max_iter) break;
    }
    return n;
}
