// sinf over arrays, bit for bit as the C library (glibc) gives it. For |x| < 120 glibc works in double:
// x - n*pi/2 with one multiply-subtract, then the sine or the cosine polynomial by the quadrant, rounded
// to float once at the end. The same double operations, four lanes at a time, give the same bits.
// Two things depend on how glibc was built for the processor:
// - with FMA it rounds x - n*pi/2 once, without it twice. We round it once by splitting pi/2 so that
//   both products are exact, or twice as glibc does without FMA; a probe of the library picks which.
// - fused multiply-adds in the polynomials move the double result by a few units in the last place,
//   so a lane whose result lies that close to a point where the rounding to float changes is computed
//   by the library, as are |x| >= 120 (reduced with 4/pi to 192 bits), infinities and NaN.
// Below 2^-12 glibc returns x itself, which we copy.
#include "dsp/avx2/Kernels.h"
#include "dsp/avx2/Lanes.h"

#include <immintrin.h>
#include <math.h>
#include <stdint.h>

namespace drum::vecmath::avx2
{
namespace
{
#include "dsp/avx2/SinConstants.h"

// sin x in four lanes with 0x1p-12 <= |x| < 120, before the rounding to float.
[[gnu::always_inline]] inline __m256d sinLanes(__m128 x, SinReduction reduction) noexcept
{
    const __m256d xd = _mm256_cvtps_pd(x);
    // The quadrant n = (trunc(x * kHalfPiInverse) + 2^23) >> 24 as glibc takes it, in double: every
    // step is exact below 2^31.
    const __m256d scaled = _mm256_round_pd(_mm256_mul_pd(xd, _mm256_set1_pd(kHalfPiInverse)),
                                           _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m256d nd = _mm256_round_pd(
        _mm256_mul_pd(_mm256_add_pd(scaled, _mm256_set1_pd(0x1p23)), _mm256_set1_pd(0x1p-24)),
        _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    // n in the low bits, two's complement.
    const __m256i quadrant = _mm256_castpd_si256(_mm256_add_pd(nd, _mm256_set1_pd(0x1.8p52)));
    const __m256d xr = _mm256_sub_pd(_mm256_sub_pd(xd, _mm256_mul_pd(nd, _mm256_set1_pd(reduction.high))),
                                     _mm256_mul_pd(nd, _mm256_set1_pd(reduction.low)));
    const __m256d x2 = _mm256_mul_pd(xr, xr);

    // Odd quadrants take the cosine polynomial, even ones the sine; both have the shape
    // (u + v*w) + m*(p + x2*q), so each lane picks its operands and the one evaluation rounds as
    // glibc's polynomial for that lane does:
    //   sine:   v = x*x2,  m = v*x2, u = x,            w = S1, p = S2, q = S3
    //   cosine: v = x2*x2, m = v*x2, u = C0 + x2*C1,   w = C2, p = C3, q = C4
    const __m256d odd = _mm256_castsi256_pd(_mm256_slli_epi64(quadrant, 63));
    const auto pick = [odd](__m256d sine, __m256d cosine) { return _mm256_blendv_pd(sine, cosine, odd); };
    const __m256d v = _mm256_mul_pd(pick(xr, x2), x2);
    const __m256d m = _mm256_mul_pd(v, x2);
    const __m256d c1 = _mm256_add_pd(_mm256_set1_pd(kC0), _mm256_mul_pd(x2, _mm256_set1_pd(kC1)));
    const __m256d u = _mm256_add_pd(pick(xr, c1), _mm256_mul_pd(v, pick(_mm256_set1_pd(kS1), _mm256_set1_pd(kC2))));
    const __m256d tail = _mm256_add_pd(pick(_mm256_set1_pd(kS2), _mm256_set1_pd(kC3)),
                                       _mm256_mul_pd(x2, pick(_mm256_set1_pd(kS3), _mm256_set1_pd(kC4))));
    const __m256d y = _mm256_add_pd(u, _mm256_mul_pd(m, tail));

    // Quadrants 2 and 3 negate: glibc negates the argument of the odd sine polynomial and the
    // coefficients of the cosine one, the same bits under round to nearest.
    return _mm256_xor_pd(y, _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_srli_epi64(quadrant, 1), 63)));
}

// Eight elements; `out` may be `in`.
[[gnu::always_inline]] inline void sinBlock(const float* in, float* out, SinReduction reduction) noexcept
{
    const __m256 x = _mm256_loadu_ps(in);
    const __m256i magnitude = _mm256_and_si256(_mm256_castps_si256(x), _mm256_set1_epi32(0x7fffffff));
    const __m256i tiny = _mm256_cmpgt_epi32(_mm256_set1_epi32(kFirstComputed), magnitude);
    const __m256i outside = _mm256_cmpgt_epi32(magnitude, _mm256_set1_epi32(kFirstOutside - 1));

    __m256i unsureLow, unsureHigh;
    const __m128 low = roundChecked<kUnsure>(sinLanes(_mm256_castps256_ps128(x), reduction), unsureLow);
    const __m128 high = roundChecked<kUnsure>(sinLanes(_mm256_extractf128_ps(x, 1), reduction), unsureHigh);
    _mm256_storeu_ps(out, _mm256_blendv_ps(_mm256_set_m128(high, low), x, _mm256_castsi256_ps(tiny)));

    const unsigned unsure = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(unsureLow)))
                          | static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(unsureHigh))) << 4;
    const unsigned lanes = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(outside)))
                         | (unsure & ~static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(tiny))));
    if (lanes != 0)
    {
        float saved[8]; // `out` may be `in`
        _mm256_storeu_ps(saved, x);
        byLibrary<sinf>(saved, out, lanes);
    }
}

// Which way the library rounds x - n*pi/2, told by inputs where the two ways give sin x different
// floats. If it matches neither (another C library), nullptr: everything goes through the library.
const SinReduction* libraryReduction() noexcept
{
    // Volatile, or the compiler would evaluate sinf on the constants itself, correctly rounded.
    static const volatile float probes[4] = { 0x1.ab6152p+5f, -0x1.46b80ep+6f, 0x1.52e6cp+6f, -0x1.d0f4aap+6f };
    float x[4], expected[4];
    for (int i = 0; i < 4; ++i)
    {
        x[i] = probes[i];
        expected[i] = sinf(probes[i]);
    }
    static const SinReduction* const candidates[2] = { &kRoundedOnce, &kRoundedTwice };
    for (const SinReduction* candidate : candidates)
    {
        float mine[4];
        _mm_storeu_ps(mine, _mm256_cvtpd_ps(sinLanes(_mm_loadu_ps(x), *candidate)));
        if (__builtin_memcmp(mine, expected, sizeof mine) == 0)
            return candidate;
    }
    return nullptr;
}

// Set by prepare() at start-up; until then, and with a library that matches neither way, every
// element goes through the library.
const SinReduction* reduction = nullptr;
} // namespace

void prepare() noexcept { reduction = libraryReduction(); }

const SinReduction* sinReduction() noexcept { return reduction; }

void sin(const float* in, float* out, int n) noexcept
{
    if (reduction == nullptr)
    {
        for (int i = 0; i < n; ++i)
            out[i] = sinf(in[i]);
        return;
    }
    const SinReduction r = *reduction;
    overGroups<8>(in, out, n, [r](const float* x, float* y) { sinBlock(x, y, r); });
}
} // namespace drum::vecmath::avx2
