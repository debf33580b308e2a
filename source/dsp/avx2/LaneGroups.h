#pragma once

// Several AVX2 registers side by side as one group of lanes, for kernels whose dependency chains are
// long enough that one register alone would leave the pipelines idle. Include it after
// <immintrin.h> and <stdint.h>, inside the kernel's anonymous namespace and after `constexpr int
// kBlocks` (registers of eight floats per group): all of it then has internal linkage and is built
// for AVX2 with the kernel. dsp/avx512/LaneGroups.h gives the same operations for AVX-512, so that
// a kernel's algorithm (SaturateMath.h, Exp2Math.h, SinMath.h) is written once for both.
// A mask is a lane of all ones or all zeros (FloatMask, WordMask: the lanes themselves); where one
// selects, its sign bit decides.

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
// The doubles' bits, as 64-bit integers.
struct Words
{
    __m256i v[2 * kBlocks];
};
using FloatMask = Floats;
using WordMask = Words;

#include "dsp/avx2/Each.h"

// clang-format off
[[gnu::always_inline]] inline Floats splat(float v) { return each<Floats>([&](int) { return _mm256_set1_ps(v); }); }
[[gnu::always_inline]] inline Doubles splat(double v) { return each<Doubles>([&](int) { return _mm256_set1_pd(v); }); }
[[gnu::always_inline]] inline Words splat(int64_t v) { return each<Words>([&](int) { return _mm256_set1_epi64x(v); }); }

[[gnu::always_inline]] inline Doubles operator+(Doubles a, Doubles b) { return each<Doubles>([&](int k) { return _mm256_add_pd(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Doubles operator-(Doubles a, Doubles b) { return each<Doubles>([&](int k) { return _mm256_sub_pd(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Doubles operator*(Doubles a, Doubles b) { return each<Doubles>([&](int k) { return _mm256_mul_pd(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Doubles operator/(Doubles a, Doubles b) { return each<Doubles>([&](int k) { return _mm256_div_pd(a.v[k], b.v[k]); }); }
// a * b + c, rounded once (the kernels that use it are built with -mfma).
[[gnu::always_inline]] inline Doubles fma(Doubles a, Doubles b, Doubles c) { return each<Doubles>([&](int k) { return _mm256_fmadd_pd(a.v[k], b.v[k], c.v[k]); }); }

template <int mode>
[[gnu::always_inline]] inline Doubles round(Doubles a) { return each<Doubles>([&](int k) { return _mm256_round_pd(a.v[k], mode); }); }
[[gnu::always_inline]] inline Doubles select(WordMask mask, Doubles ifTrue, Doubles ifFalse) { return each<Doubles>([&](int k) { return _mm256_blendv_pd(ifFalse.v[k], ifTrue.v[k], _mm256_castsi256_pd(mask.v[k])); }); }

[[gnu::always_inline]] inline Floats operator+(Floats a, Floats b) { return each<Floats>([&](int k) { return _mm256_add_ps(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Floats operator&(Floats a, Floats b) { return each<Floats>([&](int k) { return _mm256_and_ps(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Floats operator|(Floats a, Floats b) { return each<Floats>([&](int k) { return _mm256_or_ps(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Floats andNot(Floats a, Floats b) { return each<Floats>([&](int k) { return _mm256_andnot_ps(a.v[k], b.v[k]); }); }
// As the instructions: b where either is NaN.
[[gnu::always_inline]] inline Floats min(Floats a, Floats b) { return each<Floats>([&](int k) { return _mm256_min_ps(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Floats max(Floats a, Floats b) { return each<Floats>([&](int k) { return _mm256_max_ps(a.v[k], b.v[k]); }); }
template <int predicate>
[[gnu::always_inline]] inline FloatMask compare(Floats a, Floats b) { return each<Floats>([&](int k) { return _mm256_cmp_ps(a.v[k], b.v[k], predicate); }); }
[[gnu::always_inline]] inline Floats select(FloatMask mask, Floats ifTrue, Floats ifFalse) { return each<Floats>([&](int k) { return _mm256_blendv_ps(ifFalse.v[k], ifTrue.v[k], mask.v[k]); }); }

[[gnu::always_inline]] inline Words operator+(Words a, Words b) { return each<Words>([&](int k) { return _mm256_add_epi64(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Words operator-(Words a, Words b) { return each<Words>([&](int k) { return _mm256_sub_epi64(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Words operator&(Words a, Words b) { return each<Words>([&](int k) { return _mm256_and_si256(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Words operator^(Words a, Words b) { return each<Words>([&](int k) { return _mm256_xor_si256(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline WordMask operator>(Words a, Words b) { return each<Words>([&](int k) { return _mm256_cmpgt_epi64(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Words andNot(Words a, Words b) { return each<Words>([&](int k) { return _mm256_andnot_si256(a.v[k], b.v[k]); }); }
template <int n>
[[gnu::always_inline]] inline Words shiftLeft(Words a) { return each<Words>([&](int k) { return _mm256_slli_epi64(a.v[k], n); }); }
// The lanes whose lowest bit is set, as a mask whose sign bit tells.
[[gnu::always_inline]] inline WordMask lowBitSet(Words a) { return shiftLeft<63>(a); }
template <int n>
[[gnu::always_inline]] inline Words shiftRight(Words a) { return each<Words>([&](int k) { return _mm256_srli_epi64(a.v[k], n); }); }

[[gnu::always_inline]] inline Words bits(Doubles a) { return each<Words>([&](int k) { return _mm256_castpd_si256(a.v[k]); }); }
[[gnu::always_inline]] inline Doubles fromBits(Words a) { return each<Doubles>([&](int k) { return _mm256_castsi256_pd(a.v[k]); }); }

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

// A bit per lane, lane i in bit i.
[[gnu::always_inline]] inline uint32_t laneBits(FloatMask mask)
{
    uint32_t result = 0;
#pragma GCC unroll 8
    for (int k = 0; k < kBlocks; ++k)
        result |= static_cast<uint32_t>(_mm256_movemask_ps(mask.v[k])) << (8 * k);
    return result;
}

[[gnu::always_inline]] inline uint32_t laneBits(WordMask mask)
{
    uint32_t result = 0;
#pragma GCC unroll 8
    for (int k = 0; k < 2 * kBlocks; ++k)
        result |= static_cast<uint32_t>(_mm256_movemask_pd(_mm256_castsi256_pd(mask.v[k]))) << (4 * k);
    return result;
}
