// exp2f over arrays, bit for bit as the C library (glibc) gives it. glibc works in double: x = k/32 + r
// with |r| <= 1/64, 2^(k/32) from a table of 32 entries and 2^r from a cubic, rounded to float once at
// the end. The same double operations, four lanes at a time, give the same bits. glibc's build for
// processors with FMA fuses the cubic's multiply-adds, which can move its double result by a few
// units in the last place; a lane whose result lies that close to a point where the rounding to float
// changes is computed by the library itself, as are x <= -125 (results near and below the smallest
// normal float), x >= 128, infinities and NaN.
#include "dsp/avx2/Kernels.h"
#include "dsp/avx2/Lanes.h"

#include <immintrin.h>
#include <math.h>
#include <stdint.h>

namespace drum::vecmath::avx2
{
namespace
{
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

// 2^x in four lanes with -125 < x < 128, rounded to float; `unsure` gets all ones in a lane whose
// rounding is in doubt.
[[gnu::always_inline]] inline __m128 exp2Lanes(__m128 x, __m256i& unsure) noexcept
{
    const __m256d shift = _mm256_set1_pd(kShift);
    const __m256d xd = _mm256_cvtps_pd(x);
    const __m256d kd = _mm256_add_pd(xd, shift);
    const __m256i ki = _mm256_castpd_si256(kd);
    const __m256d r = _mm256_sub_pd(xd, _mm256_sub_pd(kd, shift));

    // The four table entries by plain loads: a gather is slower on some processors.
    alignas(32) int64_t k[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(k), ki);
    const __m256i entries = _mm256_set_epi64x(kTable[k[3] & 31], kTable[k[2] & 31], kTable[k[1] & 31],
                                              kTable[k[0] & 31]);
    const __m256i t = _mm256_add_epi64(entries, _mm256_slli_epi64(ki, 47));
    const __m256d s = _mm256_castsi256_pd(t);

    const __m256d z = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(kC0), r), _mm256_set1_pd(kC1));
    const __m256d r2 = _mm256_mul_pd(r, r);
    __m256d y = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(kC2), r), _mm256_set1_pd(1.0));
    y = _mm256_add_pd(_mm256_mul_pd(z, r2), y);
    y = _mm256_mul_pd(y, s);
    return roundChecked<kUnsure>(y, unsure);
}

// Eight elements; `out` may be `in`.
[[gnu::always_inline]] inline void exp2Block(const float* in, float* out) noexcept
{
    const __m256 x = _mm256_loadu_ps(in);
    // Ordered comparisons: NaN is outside too.
    const __m256 inside = _mm256_and_ps(_mm256_cmp_ps(x, _mm256_set1_ps(-125.0f), _CMP_GT_OQ),
                                        _mm256_cmp_ps(x, _mm256_set1_ps(128.0f), _CMP_LT_OQ));

    __m256i unsureLow, unsureHigh;
    const __m128 low = exp2Lanes(_mm256_castps256_ps128(x), unsureLow);
    const __m128 high = exp2Lanes(_mm256_extractf128_ps(x, 1), unsureHigh);
    _mm256_storeu_ps(out, _mm256_set_m128(high, low));

    const unsigned lanes = (static_cast<unsigned>(_mm256_movemask_ps(inside)) ^ 0xffu)
                         | static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(unsureLow)))
                         | static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(unsureHigh))) << 4;
    if (lanes != 0)
    {
        float saved[8]; // `out` may be `in`
        _mm256_storeu_ps(saved, x);
        byLibrary<exp2f>(saved, out, lanes);
    }
}
} // namespace

void exp2(const float* in, float* out, int n) noexcept { overGroups<8>(in, out, n, exp2Block); }
} // namespace drum::vecmath::avx2
