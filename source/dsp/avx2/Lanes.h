#pragma once

// What the AVX2 kernels share: walking an array in groups of lanes, handing lanes to the C library
// and telling which double results might round to float otherwise than the library's. All of it
// has internal linkage, so each kernel's translation unit keeps its own copy, built for AVX2.
#include <immintrin.h>
#include <stdint.h>

namespace
{
// Runs `group` over the array, `width` elements at a time (`group(in, out)`, where out may be in);
// the last few go through a padded copy whose extra lanes (1.0, inside every kernel's range) are
// computed and dropped.
template <int width, typename Group>
[[gnu::always_inline]] inline void overGroups(const float* in, float* out, int n, Group group) noexcept
{
    int i = 0;
    for (; i + width <= n; i += width)
        group(in + i, out + i);
    if (i == n)
        return;
    float block[width];
    for (float& value : block)
        value = 1.0f;
    const auto bytes = static_cast<unsigned long>(n - i) * sizeof(float);
    __builtin_memcpy(block, in + i, bytes);
    group(block, block);
    __builtin_memcpy(out + i, block, bytes);
}

// out[i] = function(in[i]) for every lane i set in `lanes`: the library's own result where the
// vector code cannot vouch for its rounding or the input lies outside its range.
template <float (*function)(float)>
[[gnu::noinline, gnu::cold]] void byLibrary(const float* in, float* out, uint32_t lanes) noexcept
{
    for (; lanes != 0; lanes &= lanes - 1)
    {
        const int lane = __builtin_ctz(lanes);
        out[lane] = function(in[lane]);
    }
}

// y rounded to float; `unsure` gets all ones in a lane within `margin` units of y's last place of a
// point where the rounding to float changes: there, a library result a few units away might round
// the other way.
template <int64_t margin>
[[gnu::always_inline]] inline __m128 roundChecked(__m256d y, __m256i& unsure) noexcept
{
    constexpr int64_t halfWay = int64_t { 1 } << 28; // of the 29 bits a double has beyond a float
    const __m256i fromHalfWay = _mm256_and_si256(
        _mm256_add_epi64(_mm256_castpd_si256(y), _mm256_set1_epi64x(margin - halfWay)),
        _mm256_set1_epi64x(2 * halfWay - 1));
    unsure = _mm256_cmpgt_epi64(_mm256_set1_epi64x(2 * margin), fromHalfWay);
    return _mm256_cvtpd_ps(y);
}
} // namespace
