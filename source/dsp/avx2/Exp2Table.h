#pragma once

// exp2f's table and cubic as the C library (glibc) has them, for the kernels that reproduce it (see
// avx2/Exp2.cpp). Include it inside the kernel's anonymous namespace, after <stdint.h>.

// Bits of 2^(i/32), less i << 47, which the integer k puts back together with the exponent.
alignas(32) const int64_t kTable[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51, 0x3fef72b83c7d517b,
    0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1, 0x3fef06fe0a31b715, 0x3feef1a7373aa9cb,
    0x3feedea64c123422, 0x3feece086061892d, 0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429,
    0x3feea47eb03a5585, 0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d, 0x3feee89f995ad3ad,
    0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069, 0x3fef5818dcfba487, 0x3fef7c97337b9b5f,
    0x3fefa4afa2a490da, 0x3fefd0765b6e4540,
};

// Adding it rounds x to a multiple of 1/32 and leaves k in the low bits of the sum.
constexpr double kShift = 0x1.8p+52 / 32;
constexpr double kC0 = 0x1.c6af84b912394p-5;
constexpr double kC1 = 0x1.ebfce50fac4f3p-3;
constexpr double kC2 = 0x1.62e42ff0c52d6p-1;

// A normal float result is rounded from the low 29 bits of the double's significand, half way at
// 2^28. Fused or not, the two double results lie within 10 units of each other, so a lane counts
// as unsure within 2^12 units of half way: a wide margin, and one lane in 2^16 for the library.
constexpr int64_t kUnsure = int64_t { 1 } << 12;
