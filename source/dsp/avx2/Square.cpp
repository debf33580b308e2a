// The band-limited square (drum::bandLimitedSquareEverywhere) eight samples at a time, with the
// same operations in the same order, so every element comes out bit for bit as the scalar one.
#include "dsp/avx2/Kernels.h"

#include <immintrin.h>

namespace drum::vecmath::avx2
{
namespace
{
// Of the quotients the scalar forms compute, only the one each element's selection keeps is computed
// here: the same division of the same operands, so the same value, for two divisions in place of five.

// The correction's two polynomials in the distance from the edge: (2a - a*a) - 1 after it,
// (b*b + 2b) + 1 before it.
__m256 afterEdge(__m256 a)
{
    const __m256 one = _mm256_set1_ps(1.0f), two = _mm256_set1_ps(2.0f);
    return _mm256_sub_ps(_mm256_sub_ps(_mm256_mul_ps(two, a), _mm256_mul_ps(a, a)), one);
}

__m256 beforeEdge(__m256 b)
{
    const __m256 one = _mm256_set1_ps(1.0f), two = _mm256_set1_ps(2.0f);
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(b, b), _mm256_mul_ps(two, b)), one);
}

// t < dt ? afterEdge(t / dt) : t > 1 - dt ? beforeEdge((t - 1) / dt) : 0, given the quotient d the
// element's case needs.
__m256 blepFrom(__m256 t, __m256 dt, __m256 isAfter, __m256 d)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 isBefore = _mm256_cmp_ps(t, _mm256_sub_ps(one, dt), _CMP_GT_OQ);
    const __m256 late = _mm256_and_ps(isBefore, beforeEdge(d));
    return _mm256_blendv_ps(late, afterEdge(d), isAfter);
}

__m256 square(__m256 p, __m256 dt)
{
    const __m256 one = _mm256_set1_ps(1.0f), half = _mm256_set1_ps(0.5f);
    const __m256 low = _mm256_cmp_ps(p, half, _CMP_LT_OQ);
    const __m256 level = _mm256_blendv_ps(_mm256_set1_ps(-1.0f), one, low);

    // The rising edge at 0.
    const __m256 riseAfter = _mm256_cmp_ps(p, dt, _CMP_LT_OQ);
    const __m256 rise = _mm256_div_ps(_mm256_blendv_ps(_mm256_sub_ps(p, one), p, riseAfter), dt);

    // The falling edge at 0.5: frac(p + 0.5), except just below the edge where p + 0.5 rounds to 1
    // and the distance is (p - 0.5) / dt.
    const __m256 shifted = _mm256_add_ps(p, half);
    const __m256 wraps = _mm256_cmp_ps(shifted, one, _CMP_GE_OQ);
    const __m256 t = _mm256_blendv_ps(shifted, _mm256_sub_ps(shifted, one), wraps);
    const __m256 special = _mm256_and_ps(_mm256_cmp_ps(t, _mm256_setzero_ps(), _CMP_EQ_OQ), low);
    const __m256 fallAfter = _mm256_cmp_ps(t, dt, _CMP_LT_OQ);
    const __m256 fallNumerator = _mm256_blendv_ps(_mm256_sub_ps(t, one), t, fallAfter);
    const __m256 fall = _mm256_div_ps(_mm256_blendv_ps(fallNumerator, _mm256_sub_ps(p, half), special), dt);
    const __m256 justBefore = _mm256_and_ps(_mm256_cmp_ps(fall, _mm256_set1_ps(-1.0f), _CMP_GT_OQ), beforeEdge(fall));
    const __m256 falling = _mm256_blendv_ps(blepFrom(t, dt, fallAfter, fall), justBefore, special);

    return _mm256_sub_ps(_mm256_add_ps(level, blepFrom(p, dt, riseAfter, rise)), falling);
}
} // namespace

void square(const float* phase, const float* dt, float* out, int n) noexcept
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps(out + i, square(_mm256_loadu_ps(phase + i), _mm256_loadu_ps(dt + i)));
    if (i < n)
    {
        // The last few through a padded copy; the padding's lanes are computed and dropped.
        float p[8] = { 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f };
        float d[8] = { 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f };
        float o[8];
        for (int k = 0; i + k < n; ++k)
        {
            p[k] = phase[i + k];
            d[k] = dt[i + k];
        }
        _mm256_storeu_ps(o, square(_mm256_loadu_ps(p), _mm256_loadu_ps(d)));
        for (int k = 0; i + k < n; ++k)
            out[i + k] = o[k];
    }
}
} // namespace drum::vecmath::avx2
