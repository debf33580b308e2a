#pragma once

// Several AVX2 registers side by side as one group of lanes, for kernels whose dependency chains are
// long enough that one register alone would leave the pipelines idle. Include it after
// <immintrin.h>, inside the kernel's anonymous namespace and after `constexpr int kBlocks`
// (registers of eight floats per group): all of it then has internal linkage and is built for
// AVX2 with the kernel.

struct Floats
{
    __m256 v[kBlocks];
};
// The same lanes in double, four to a register: register k of the floats is registers 2k (low
// half) and 2k + 1.
struct Doubles
{
    __m256d v[2 * kBlocks];
};

#include "dsp/avx2/Each.h"

// clang-format off
[[gnu::always_inline]] inline Floats splat(float v) { return each<Floats>([&](int) { return _mm256_set1_ps(v); }); }
[[gnu::always_inline]] inline Doubles splat(double v) { return each<Doubles>([&](int) { return _mm256_set1_pd(v); }); }

[[gnu::always_inline]] inline Doubles operator+(Doubles a, Doubles b) { return each<Doubles>([&](int k) { return _mm256_add_pd(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Doubles operator-(Doubles a, Doubles b) { return each<Doubles>([&](int k) { return _mm256_sub_pd(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Doubles operator*(Doubles a, Doubles b) { return each<Doubles>([&](int k) { return _mm256_mul_pd(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Doubles operator/(Doubles a, Doubles b) { return each<Doubles>([&](int k) { return _mm256_div_pd(a.v[k], b.v[k]); }); }

[[gnu::always_inline]] inline Doubles widen(Floats a) { return each<Doubles>([&](int k) { return _mm256_cvtps_pd(k % 2 == 0 ? _mm256_castps256_ps128(a.v[k / 2]) : _mm256_extractf128_ps(a.v[k / 2], 1)); }); }
[[gnu::always_inline]] inline Floats narrow(Doubles a) { return each<Floats>([&](int k) { return _mm256_set_m128(_mm256_cvtpd_ps(a.v[2 * k + 1]), _mm256_cvtpd_ps(a.v[2 * k])); }); }
// clang-format on

[[gnu::always_inline]] inline Floats load(const float* p)
{
    return each<Floats>([&](int k) { return _mm256_loadu_ps(p + 8 * k); });
}

[[gnu::always_inline]] inline void store(float* p, Floats a)
{
#pragma GCC unroll 8
    for (int k = 0; k < kBlocks; ++k)
        _mm256_storeu_ps(p + 8 * k, a.v[k]);
}
