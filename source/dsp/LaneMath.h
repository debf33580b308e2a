#pragma once

// Four, eight or sixteen floats at a time with GCC's vector extensions, for the voice's block
// renders and the room: every operation is the scalar operation per lane (no contraction, no
// reordering), so each lane computes exactly what the scalar code computes. Baseline x86-64 holds
// four in a register (wider vectors are split, some operations into single lanes); a function
// built for AVX2 that inlines them, eight. Everything here is always inlined, so no call passes a
// vector, and no copy compiled for AVX2 outlives the function it serves.
#include <cmath>
#include <cstdint>

// Vectors never cross a call (see above), so the ABI note on passing them does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace drum::lanemath
{
using F4 = float __attribute__((vector_size(16), may_alias)); // one register of baseline x86-64
using I4 = std::int32_t __attribute__((vector_size(16), may_alias));
using U4 = std::uint32_t __attribute__((vector_size(16), may_alias));
using F8 = float __attribute__((vector_size(32), may_alias));
using I8 = std::int32_t __attribute__((vector_size(32), may_alias));
using U8 = std::uint32_t __attribute__((vector_size(32), may_alias));
using F16 = float __attribute__((vector_size(64), may_alias));
using I16 = std::int32_t __attribute__((vector_size(64), may_alias));
using U16 = std::uint32_t __attribute__((vector_size(64), may_alias));
constexpr int kLanes = 8;
static_assert(sizeof(F8) == kLanes * sizeof(float));

// The vectors of W lanes: floats, the masks their comparisons give, and unsigned integers. Every
// function below works on either width; F8 is the default where nothing else names the width.
template <int W>
struct Lanes;
template <>
struct Lanes<4>
{
    using F = F4;
    using I = I4;
    using U = U4;
};
template <>
struct Lanes<8>
{
    using F = F8;
    using I = I8;
    using U = U8;
};
template <>
struct Lanes<16>
{
    using F = F16;
    using I = I16;
    using U = U16;
};
// One lane is a plain float, its mask a bool: the same templates then serve a single voice.
template <>
struct Lanes<1>
{
    using F = float;
    using I = bool;
    using U = std::uint32_t;
};
template <typename V>
constexpr int widthOf = static_cast<int>(sizeof(V) / sizeof(float));
template <typename V>
using FloatsOf = typename Lanes<widthOf<V>>::F;
template <typename V>
using MaskOf = typename Lanes<widthOf<V>>::I;

#define LANES_INLINE [[gnu::always_inline]] inline

// v in every lane: v - 0 is v itself, -0 and NaN included.
template <typename V = F8>
LANES_INLINE V splat(float v)
{
    return v - V {};
}
template <typename V = I8>
LANES_INLINE V splat(std::int32_t v)
{
    return v + V {};
}
template <typename M, typename V>
LANES_INLINE V pick(M mask, V a, V b)
{
    return mask ? a : b;
}
// The mask m itself, as something other than a comparison. Where two comparisons' masks of
// sixteen lanes combine in a template built for no particular processor, GCC 12 splits the
// combination into single lanes once it is inlined into code built for AVX-512; an empty asm on
// one of them keeps each in one instruction. Eight lanes, and Clang (which checks the asm before
// inlining, where no register holds sixteen lanes), need no such help.
template <typename M>
LANES_INLINE M opaque(M m)
{
#if defined(__GNUC__) && !defined(__clang__)
    if constexpr (widthOf<M> == 16)
        __asm__("" : "+v"(m));
#endif
    return m;
}

LANES_INLINE bool any(bool mask) { return mask; }
LANES_INLINE bool any(I4 mask)
{
    using Q2 = std::uint64_t __attribute__((vector_size(16)));
    const Q2 halves = (Q2) mask;
    return (halves[0] | halves[1]) != 0;
}
LANES_INLINE bool any(I8 mask)
{
    using Q4 = std::uint64_t __attribute__((vector_size(32)));
    const Q4 halves = (Q4) mask | __builtin_shufflevector((Q4) mask, (Q4) mask, 2, 3, 0, 1);
    return (halves[0] | halves[1]) != 0;
}
LANES_INLINE bool any(I16 mask)
{
    return any((I8) __builtin_shufflevector(mask, mask, 0, 1, 2, 3, 4, 5, 6, 7)
               | (I8) __builtin_shufflevector(mask, mask, 8, 9, 10, 11, 12, 13, 14, 15));
}
// The lanes of a that are not in b.
template <typename M>
LANES_INLINE M except(M a, M b)
{
    return a & ~b;
}
LANES_INLINE bool except(bool a, bool b) { return a && !b; }
template <typename F>
LANES_INLINE F absolute(F x)
{
    return (F) ((MaskOf<F>) x & 0x7fffffff);
}
LANES_INLINE float absolute(float x) { return std::fabs(x); }
template <typename F>
LANES_INLINE F minimum(F a, F b) // std::min(a, b)
{
    return pick(b < a, b, a);
}

// Lanes 8h to 8h + 7 of v (h = 0 for eight lanes), and a vector from its halves of eight.
LANES_INLINE F8 half(F8 v, int) { return v; }
LANES_INLINE F8 half(F16 v, int h)
{
    return h == 0 ? (F8) __builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7)
                  : (F8) __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15);
}
template <typename F>
LANES_INLINE F joined(const F8* halves)
{
    if constexpr (widthOf<F> == 8)
        return halves[0];
    else
        return (F) __builtin_shufflevector(halves[0], halves[1], 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

// A vector (eight floats unless V says otherwise, or a single float) from and to consecutive floats,
// which need not be aligned.
template <typename V = F8>
LANES_INLINE V load(const float* from)
{
    V v;
    __builtin_memcpy(&v, from, sizeof v);
    return v;
}
template <typename V>
LANES_INLINE void store(float* to, V v)
{
    __builtin_memcpy(to, &v, sizeof v);
}

// f(j) for j = 0, w, 2w, ... on each whole group of the w = widthOf<V> elements a vector V holds,
// then scalar(j) for each of the rest.
template <typename V, typename Group, typename Scalar>
LANES_INLINE void inGroupsOf(int n, Group f, Scalar scalar)
{
    constexpr int w = widthOf<V>;
    int j = 0;
    for (; j + w <= n; j += w)
        f(j);
    for (; j < n; ++j)
        scalar(j);
}

template <typename U>
LANES_INLINE FloatsOf<U> toRandom(U x)
{
    return __builtin_convertvector((MaskOf<U>) x, FloatsOf<U>) * 0x1p-31f;
}

// rows[m][l] becomes rows[l][m]: eight vectors of eight, transposed in registers.
LANES_INLINE void transpose(F8 (&r)[kLanes])
{
    const F8 t0 = __builtin_shufflevector(r[0], r[1], 0, 8, 1, 9, 4, 12, 5, 13);
    const F8 t1 = __builtin_shufflevector(r[0], r[1], 2, 10, 3, 11, 6, 14, 7, 15);
    const F8 t2 = __builtin_shufflevector(r[2], r[3], 0, 8, 1, 9, 4, 12, 5, 13);
    const F8 t3 = __builtin_shufflevector(r[2], r[3], 2, 10, 3, 11, 6, 14, 7, 15);
    const F8 t4 = __builtin_shufflevector(r[4], r[5], 0, 8, 1, 9, 4, 12, 5, 13);
    const F8 t5 = __builtin_shufflevector(r[4], r[5], 2, 10, 3, 11, 6, 14, 7, 15);
    const F8 t6 = __builtin_shufflevector(r[6], r[7], 0, 8, 1, 9, 4, 12, 5, 13);
    const F8 t7 = __builtin_shufflevector(r[6], r[7], 2, 10, 3, 11, 6, 14, 7, 15);
    const F8 u0 = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
    const F8 u1 = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
    const F8 u2 = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
    const F8 u3 = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
    const F8 u4 = __builtin_shufflevector(t4, t6, 0, 1, 8, 9, 4, 5, 12, 13);
    const F8 u5 = __builtin_shufflevector(t4, t6, 2, 3, 10, 11, 6, 7, 14, 15);
    const F8 u6 = __builtin_shufflevector(t5, t7, 0, 1, 8, 9, 4, 5, 12, 13);
    const F8 u7 = __builtin_shufflevector(t5, t7, 2, 3, 10, 11, 6, 7, 14, 15);
    r[0] = __builtin_shufflevector(u0, u4, 0, 1, 2, 3, 8, 9, 10, 11);
    r[4] = __builtin_shufflevector(u0, u4, 4, 5, 6, 7, 12, 13, 14, 15);
    r[1] = __builtin_shufflevector(u1, u5, 0, 1, 2, 3, 8, 9, 10, 11);
    r[5] = __builtin_shufflevector(u1, u5, 4, 5, 6, 7, 12, 13, 14, 15);
    r[2] = __builtin_shufflevector(u2, u6, 0, 1, 2, 3, 8, 9, 10, 11);
    r[6] = __builtin_shufflevector(u2, u6, 4, 5, 6, 7, 12, 13, 14, 15);
    r[3] = __builtin_shufflevector(u3, u7, 0, 1, 2, 3, 8, 9, 10, 11);
    r[7] = __builtin_shufflevector(u3, u7, 4, 5, 6, 7, 12, 13, 14, 15);
}
} // namespace drum::lanemath
