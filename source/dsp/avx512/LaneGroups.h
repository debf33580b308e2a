#pragma once

// The AVX-512 build of dsp/avx2/LaneGroups.h: the same groups of lanes and the same operations,
// sixteen floats or eight doubles to a register, so that a kernel's algorithm is written once for
// both. Include it as that one, after `constexpr int kBlocks` (registers of sixteen floats per
// group), in a translation unit built with -mavx512f, -mavx512dq, -mavx512bw and -mavx512vl.
// Masks live in the processor's mask registers, a bit per lane (FloatMask, WordMask), where the
// AVX2 build keeps lanes of all ones or zeros; the kernels use them only through these operations.

// GCC 12's AVX-512 intrinsics start some results from a register left undefined on purpose, which
// -Wmaybe-uninitialized (or, where it can follow the register, -Wuninitialized) reports as a fault
// of the code that inlines them: off for the rest of the kernel's translation unit.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

struct Floats
{
    __m512 v[kBlocks];
};
// The same lanes in double, eight to a register: register k of the floats is registers 2k (low
// half) and 2k + 1.
struct Doubles
{
    __m512d v[2 * kBlocks];
};
struct Words
{
    __m512i v[2 * kBlocks];
};
struct FloatMask
{
    __mmask16 v[kBlocks];
};
struct WordMask
{
    __mmask8 v[2 * kBlocks];
};

#include "dsp/avx2/Each.h"

// clang-format off
[[gnu::always_inline]] inline Floats splat(float v) { return each<Floats>([&](int) { return _mm512_set1_ps(v); }); }
[[gnu::always_inline]] inline Doubles splat(double v) { return each<Doubles>([&](int) { return _mm512_set1_pd(v); }); }
[[gnu::always_inline]] inline Words splat(int64_t v) { return each<Words>([&](int) { return _mm512_set1_epi64(v); }); }

[[gnu::always_inline]] inline Doubles operator+(Doubles a, Doubles b) { return each<Doubles>([&](int k) { return _mm512_add_pd(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Doubles operator-(Doubles a, Doubles b) { return each<Doubles>([&](int k) { return _mm512_sub_pd(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Doubles operator*(Doubles a, Doubles b) { return each<Doubles>([&](int k) { return _mm512_mul_pd(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Doubles operator/(Doubles a, Doubles b) { return each<Doubles>([&](int k) { return _mm512_div_pd(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Doubles fma(Doubles a, Doubles b, Doubles c) { return each<Doubles>([&](int k) { return _mm512_fmadd_pd(a.v[k], b.v[k], c.v[k]); }); }

template <int mode>
[[gnu::always_inline]] inline Doubles round(Doubles a) { return each<Doubles>([&](int k) { return _mm512_roundscale_pd(a.v[k], mode); }); }
[[gnu::always_inline]] inline Doubles select(WordMask mask, Doubles ifTrue, Doubles ifFalse) { return each<Doubles>([&](int k) { return _mm512_mask_blend_pd(mask.v[k], ifFalse.v[k], ifTrue.v[k]); }); }

[[gnu::always_inline]] inline Floats operator+(Floats a, Floats b) { return each<Floats>([&](int k) { return _mm512_add_ps(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Floats operator&(Floats a, Floats b) { return each<Floats>([&](int k) { return _mm512_and_ps(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Floats operator|(Floats a, Floats b) { return each<Floats>([&](int k) { return _mm512_or_ps(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Floats andNot(Floats a, Floats b) { return each<Floats>([&](int k) { return _mm512_andnot_ps(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Floats min(Floats a, Floats b) { return each<Floats>([&](int k) { return _mm512_min_ps(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Floats max(Floats a, Floats b) { return each<Floats>([&](int k) { return _mm512_max_ps(a.v[k], b.v[k]); }); }
template <int predicate>
[[gnu::always_inline]] inline FloatMask compare(Floats a, Floats b) { return each<FloatMask>([&](int k) { return _mm512_cmp_ps_mask(a.v[k], b.v[k], predicate); }); }
[[gnu::always_inline]] inline Floats select(FloatMask mask, Floats ifTrue, Floats ifFalse) { return each<Floats>([&](int k) { return _mm512_mask_blend_ps(mask.v[k], ifFalse.v[k], ifTrue.v[k]); }); }
[[gnu::always_inline]] inline FloatMask operator&(FloatMask a, FloatMask b) { return each<FloatMask>([&](int k) { return static_cast<__mmask16>(a.v[k] & b.v[k]); }); }
[[gnu::always_inline]] inline FloatMask operator|(FloatMask a, FloatMask b) { return each<FloatMask>([&](int k) { return static_cast<__mmask16>(a.v[k] | b.v[k]); }); }

[[gnu::always_inline]] inline Words operator+(Words a, Words b) { return each<Words>([&](int k) { return _mm512_add_epi64(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Words operator-(Words a, Words b) { return each<Words>([&](int k) { return _mm512_sub_epi64(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Words operator&(Words a, Words b) { return each<Words>([&](int k) { return _mm512_and_si512(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Words operator^(Words a, Words b) { return each<Words>([&](int k) { return _mm512_xor_si512(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline WordMask operator>(Words a, Words b) { return each<WordMask>([&](int k) { return _mm512_cmpgt_epi64_mask(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline WordMask andNot(WordMask a, WordMask b) { return each<WordMask>([&](int k) { return static_cast<__mmask8>(~a.v[k] & b.v[k]); }); }
// The lanes whose lowest bit is set.
[[gnu::always_inline]] inline WordMask lowBitSet(Words a) { return each<WordMask>([&](int k) { return _mm512_test_epi64_mask(a.v[k], _mm512_set1_epi64(1)); }); }
template <int n>
[[gnu::always_inline]] inline Words shiftLeft(Words a) { return each<Words>([&](int k) { return _mm512_slli_epi64(a.v[k], n); }); }

template <int n>
[[gnu::always_inline]] inline Words shiftRight(Words a) { return each<Words>([&](int k) { return _mm512_srli_epi64(a.v[k], n); }); }

[[gnu::always_inline]] inline Words bits(Doubles a) { return each<Words>([&](int k) { return _mm512_castpd_si512(a.v[k]); }); }
[[gnu::always_inline]] inline Doubles fromBits(Words a) { return each<Doubles>([&](int k) { return _mm512_castsi512_pd(a.v[k]); }); }

[[gnu::always_inline]] inline Doubles widen(Floats a) { return each<Doubles>([&](int k) { return _mm512_cvtps_pd(k % 2 == 0 ? _mm512_castps512_ps256(a.v[k / 2]) : _mm512_extractf32x8_ps(a.v[k / 2], 1)); }); }
[[gnu::always_inline]] inline Floats narrow(Doubles a) { return each<Floats>([&](int k) { return _mm512_insertf32x8(_mm512_castps256_ps512(_mm512_cvtpd_ps(a.v[2 * k])), _mm512_cvtpd_ps(a.v[2 * k + 1]), 1); }); }
// clang-format on

[[gnu::always_inline]] inline Floats load(const float* p)
{
    return each<Floats>([&](int k) { return _mm512_loadu_ps(p + 16 * k); });
}

[[gnu::always_inline]] inline void store(float* p, Floats a)
{
#pragma GCC unroll 8
    for (int k = 0; k < kBlocks; ++k)
        _mm512_storeu_ps(p + 16 * k, a.v[k]);
}

// A bit per lane, lane i in bit i.
[[gnu::always_inline]] inline uint32_t laneBits(FloatMask mask)
{
    uint32_t result = 0;
#pragma GCC unroll 8
    for (int k = 0; k < kBlocks; ++k)
        result |= static_cast<uint32_t>(mask.v[k]) << (16 * k);
    return result;
}

[[gnu::always_inline]] inline uint32_t laneBits(WordMask mask)
{
    uint32_t result = 0;
#pragma GCC unroll 8
    for (int k = 0; k < 2 * kBlocks; ++k)
        result |= static_cast<uint32_t>(mask.v[k]) << (8 * k);
    return result;
}
