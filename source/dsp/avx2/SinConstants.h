#pragma once

// sinf's reduction and polynomials as the C library (glibc) has them, for the kernels that
// reproduce it (see SinMath.h). Include it inside the kernel's anonymous namespace, after
// <stdint.h>, Kernels.h and `using drum::vecmath::avx2::SinReduction`.

constexpr double kHalfPiInverse = 0x1.45F306DC9C883p+23; // 2/pi, scaled by 2^24 to keep the quadrant
constexpr double kHalfPi = 0x1.921FB54442D18p0;
// kHalfPi = kHalfPiHigh + kHalfPiLow, with 25 and 24 significant bits: for |n| <= 76 both products
// with n are exact, and so is x - n*kHalfPiHigh (n is 0 below pi/4; above, the difference is a
// multiple of 2^-24 below 2^8).
constexpr double kHalfPiHigh = 0x1.921FB5p0;
constexpr double kHalfPiLow = kHalfPi - kHalfPiHigh;

constexpr double kS1 = -0x1.555545995a603p-3;
constexpr double kS2 = 0x1.1107605230bc4p-7;
constexpr double kS3 = -0x1.994eb3774cf24p-13;
constexpr double kC0 = 1.0;
constexpr double kC1 = -0x1.ffffffd0c621cp-2;
constexpr double kC2 = 0x1.55553e1068f19p-5;
constexpr double kC3 = -0x1.6c087e89a359dp-10;
constexpr double kC4 = 0x1.99343027bf8c3p-16;

// A normal float result is rounded from the low 29 bits of the double's significand, half way at
// 2^28. Fused or not, the polynomials' results lie within 10 units of each other, so a lane counts
// as unsure within 2^12 units of half way: a wide margin, and one lane in 2^16 for the library.
constexpr int64_t kUnsure = int64_t { 1 } << 12;

// |x| below which glibc returns x, and from which it reduces with 4/pi to 192 bits.
constexpr float kFirstComputed = 0x1p-12f;
constexpr float kFirstOutside = 120.0f;

// pi/2 as two addends (see SinReduction), rounded once as with FMA or twice as without.
constexpr SinReduction kRoundedOnce { kHalfPiHigh, kHalfPiLow };
constexpr SinReduction kRoundedTwice { kHalfPi, 0.0 };
