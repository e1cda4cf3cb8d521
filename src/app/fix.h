// Fixed-point arithmetic for the Mandelbrot iteration.
//
// Fix25 is a 32-bit two's-complement number standing for value / 2^25: 1.0 is
// 0x02000000, the range is -64.0 up to just below 64.0. Sums and differences
// are plain 32-bit operations that wrap. Products go through fix_mul, which is
// built from 16 x 16 -> 32-bit partial products only.
#pragma once

#include <cstdint>

using Fix25 = int32_t;

// The iteration limit of mandel_iterate; 50 at start.
extern uint16_t mandel_max_iter;

// The exact 64-bit product of two signed 32-bit numbers, computed by sign and
// magnitude from four 16 x 16-bit partial products.
int64_t fix_mul64(int32_t a, int32_t b);

// Bits shift .. shift+31 of p: an arithmetic shift right keeping the low 32
// bits (negative values round toward minus infinity). Counts of 64 and more
// act like 63.
int32_t fix_shr64(int64_t p, uint16_t shift);

// (a x b) >> shift, with bit 31 of the result set whenever the product is
// negative. Shift 25 multiplies two Fix25 values; shift 24 gives twice the
// product. Meant for counts 17 to 31.
int32_t fix_mul(int32_t a, int32_t b, uint16_t shift);

// The index of the first iterate of z <- z^2 + c (z0 = 0) with |z|^2 > 4.0,
// or mandel_max_iter when none of the first mandel_max_iter escapes; at
// least 1.
uint16_t mandel_iterate(Fix25 cx, Fix25 cy);
