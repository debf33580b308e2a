#pragma once

// What the AVX2 and AVX-512 kernels share: walking an array in groups of lanes and handing lanes to
// the C library. All of it has internal linkage, so each kernel's translation unit keeps its own
// copy, built for the kernel's instruction set.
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
} // namespace
