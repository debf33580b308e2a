// The band-limited square (drum::bandLimitedSquareEverywhere) eight samples at a time, with the
// same operations in the same order, so every element comes out bit for bit as the scalar one.
#include "dsp/avx2/Kernels.h"

#include <immintrin.h>

namespace drum::vecmath::avx2
{
namespace
{
// t < dt ? (2a - a*a) - 1 : t > 1 - dt ? (b*b + 2b) + 1 : 0, with a = t/dt and b = (t - 1)/dt.
__m256 blep(__m256 t, __m256 dt)
{
    const __m256 one = _mm256_set1_ps(1.0f), two = _mm256_set1_ps(2.0f);
    const __m256 a = _mm256_div_ps(t, dt);
    const __m256 b = _mm256_div_ps(_mm256_sub_ps(t, one), dt);
    const __m256 afterEdge = _mm256_sub_ps(_mm256_sub_ps(_mm256_mul_ps(two, a), _mm256_mul_ps(a, a)), one);
    const __m256 beforeEdge = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(b, b), _mm256_mul_ps(two, b)), one);
    const __m256 isAfter = _mm256_cmp_ps(t, dt, _CMP_LT_OQ);
    const __m256 isBefore = _mm256_cmp_ps(t, _mm256_sub_ps(one, dt), _CMP_GT_OQ);
    const __m256 late = _mm256_and_ps(isBefore, beforeEdge);
    return _mm256_blendv_ps(late, afterEdge, isAfter);
}

__m256 square(__m256 p, __m256 dt)
{
    const __m256 one = _mm256_set1_ps(1.0f), two = _mm256_set1_ps(2.0f), half = _mm256_set1_ps(0.5f);
    const __m256 low = _mm256_cmp_ps(p, half, _CMP_LT_OQ);
    const __m256 level = _mm256_blendv_ps(_mm256_set1_ps(-1.0f), one, low);

    // The falling edge at 0.5: frac(p + 0.5), except just below the edge where p + 0.5 rounds to 1.
    const __m256 shifted = _mm256_add_ps(p, half);
    const __m256 wraps = _mm256_cmp_ps(shifted, one, _CMP_GE_OQ);
    const __m256 t = _mm256_blendv_ps(shifted, _mm256_sub_ps(shifted, one), wraps);
    const __m256 x = _mm256_div_ps(_mm256_sub_ps(p, half), dt);
    const __m256 nearEdge = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(x, x), _mm256_mul_ps(two, x)), one);
    const __m256 justBefore = _mm256_and_ps(_mm256_cmp_ps(x, _mm256_set1_ps(-1.0f), _CMP_GT_OQ), nearEdge);
    const __m256 special = _mm256_and_ps(_mm256_cmp_ps(t, _mm256_setzero_ps(), _CMP_EQ_OQ), low);
    const __m256 falling = _mm256_blendv_ps(blep(t, dt), justBefore, special);

    return _mm256_sub_ps(_mm256_add_ps(level, blep(p, dt)), falling);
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
