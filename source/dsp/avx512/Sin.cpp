// sinf over arrays in AVX-512 registers: the AVX2 kernel's operations (see dsp/avx2/Sin.cpp), eight
// doubles to a register, with the reduction the AVX2 kernel's probe of the library chose.
// GCC 12's AVX-512 intrinsics start some results from a register left undefined on purpose, which
// -Wmaybe-uninitialized reports as a fault of the code that inlines them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "dsp/avx2/Kernels.h"
#include "dsp/avx2/Lanes.h"
#include "dsp/avx512/Lanes.h"

#include <immintrin.h>
#include <math.h>
#include <stdint.h>

namespace drum::vecmath::avx512
{
namespace
{
#include "dsp/avx2/SinConstants.h"

using avx2::SinReduction;

// sin x in eight lanes with 0x1p-12 <= |x| < 120, before the rounding to float.
[[gnu::always_inline]] inline __m512d sinLanes(__m256 x, SinReduction reduction) noexcept
{
    const __m512d xd = _mm512_cvtps_pd(x);
    // The quadrant as the AVX2 kernel takes it.
    const __m512d scaled = _mm512_roundscale_pd(_mm512_mul_pd(xd, _mm512_set1_pd(kHalfPiInverse)),
                                                _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m512d nd = _mm512_roundscale_pd(
        _mm512_mul_pd(_mm512_add_pd(scaled, _mm512_set1_pd(0x1p23)), _mm512_set1_pd(0x1p-24)),
        _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m512i quadrant = _mm512_castpd_si512(_mm512_add_pd(nd, _mm512_set1_pd(0x1.8p52)));
    const __m512d xr = _mm512_sub_pd(_mm512_sub_pd(xd, _mm512_mul_pd(nd, _mm512_set1_pd(reduction.high))),
                                     _mm512_mul_pd(nd, _mm512_set1_pd(reduction.low)));
    const __m512d x2 = _mm512_mul_pd(xr, xr);

    // The sine's and the cosine's operands by the quadrant, in one evaluation (see the AVX2 kernel).
    const __mmask8 odd = _mm512_test_epi64_mask(quadrant, _mm512_set1_epi64(1));
    const auto pick = [odd](__m512d sine, __m512d cosine) { return _mm512_mask_blend_pd(odd, sine, cosine); };
    const __m512d v = _mm512_mul_pd(pick(xr, x2), x2);
    const __m512d m = _mm512_mul_pd(v, x2);
    const __m512d c1 = _mm512_add_pd(_mm512_set1_pd(kC0), _mm512_mul_pd(x2, _mm512_set1_pd(kC1)));
    const __m512d u = _mm512_add_pd(pick(xr, c1), _mm512_mul_pd(v, pick(_mm512_set1_pd(kS1), _mm512_set1_pd(kC2))));
    const __m512d tail = _mm512_add_pd(pick(_mm512_set1_pd(kS2), _mm512_set1_pd(kC3)),
                                       _mm512_mul_pd(x2, pick(_mm512_set1_pd(kS3), _mm512_set1_pd(kC4))));
    const __m512d y = _mm512_add_pd(u, _mm512_mul_pd(m, tail));

    // Quadrants 2 and 3 negate.
    const __m512i sign = _mm512_slli_epi64(_mm512_srli_epi64(quadrant, 1), 63);
    return _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(y), sign));
}

// Sixteen elements; `out` may be `in`.
[[gnu::always_inline]] inline void sinBlock(const float* in, float* out, SinReduction reduction) noexcept
{
    const __m512 x = _mm512_loadu_ps(in);
    const __m512i magnitude = _mm512_and_si512(_mm512_castps_si512(x), _mm512_set1_epi32(0x7fffffff));
    const __mmask16 tiny = _mm512_cmpgt_epi32_mask(_mm512_set1_epi32(kFirstComputed), magnitude);
    const __mmask16 outside = _mm512_cmpgt_epi32_mask(magnitude, _mm512_set1_epi32(kFirstOutside - 1));

    __mmask8 unsureLow, unsureHigh;
    const __m256 low = roundChecked<kUnsure>(sinLanes(_mm512_castps512_ps256(x), reduction), unsureLow);
    const __m256 high = roundChecked<kUnsure>(sinLanes(_mm512_extractf32x8_ps(x, 1), reduction), unsureHigh);
    _mm512_storeu_ps(out, _mm512_mask_blend_ps(tiny, _mm512_insertf32x8(_mm512_castps256_ps512(low), high, 1), x));

    const unsigned unsure = static_cast<unsigned>(unsureLow) | static_cast<unsigned>(unsureHigh) << 8;
    const unsigned lanes = static_cast<unsigned>(outside) | (unsure & ~static_cast<unsigned>(tiny));
    if (lanes != 0)
    {
        float saved[16]; // `out` may be `in`
        _mm512_storeu_ps(saved, x);
        byLibrary<sinf>(saved, out, lanes);
    }
}
} // namespace

void sin(const float* in, float* out, int n) noexcept
{
    const SinReduction* reduction = avx2::sinReduction();
    if (reduction == nullptr)
    {
        for (int i = 0; i < n; ++i)
            out[i] = sinf(in[i]);
        return;
    }
    const SinReduction r = *reduction;
    overGroups<16>(in, out, n, [r](const float* x, float* y) { sinBlock(x, y, r); });
}
} // namespace drum::vecmath::avx512
