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
#include "dsp/avx2/Exp2Table.h"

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
