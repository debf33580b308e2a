#pragma once

// Eight floats at a time with GCC's vector extensions, for the voice's block renders: every
// operation is the scalar operation per lane (no contraction, no reordering), so each lane computes
// exactly what the scalar code computes. Baseline x86-64 runs them as pairs of SSE registers; a
// function built for AVX2 that inlines them, as one register. Everything here is always inlined,
// so no call passes a vector, and no copy compiled for AVX2 outlives the function it serves.
#include "dsp/Oscillator.h"

#include <cstdint>

// Vectors never cross a call (see above), so the ABI note on passing them does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace drum::lanemath
{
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
template <typename F>
LANES_INLINE F absolute(F x)
{
    return (F) ((MaskOf<F>) x & 0x7fffffff);
}
template <typename F>
LANES_INLINE F minimum(F a, F b) // std::min(a, b)
{
    return pick(b < a, b, a);
}
template <typename F>
LANES_INLINE F wrap(F x)
{
    return pick(x >= 1.0f, x - 1.0f, x);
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

// f(j) for j = 0, 8, 16, ... on each whole group of eight of n elements, then scalar(j) for each
// of the rest.
template <typename Group, typename Scalar>
LANES_INLINE void eightAtATime(int n, Group f, Scalar scalar)
{
    int j = 0;
    for (; j + kLanes <= n; j += kLanes)
        f(j);
    for (; j < n; ++j)
        scalar(j);
}

// drum::frac per lane: the integer conversion where it is exact, the library for the rest.
template <typename F>
LANES_INLINE F fracLanes(F x)
{
    F whole = __builtin_convertvector(__builtin_convertvector(x, MaskOf<F>), F);
    whole = pick(whole > x, whole - 1.0f, whole);
    F result = x - whole;
    const MaskOf<F> large = ~(absolute(x) < 8388608.0f);
    if (any(large))
        for (int l = 0; l < widthOf<F>; ++l)
            if (large[l] != 0)
                result[l] = frac(x[l]);
    return result;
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

// The band-limited waves per lane, as their branch-free forms in Oscillator.h compute them. Of the
// quotients those forms compute, only the one each lane's selection keeps is computed here: the
// same division of the same operands, so the same value, for two divisions in place of five.

// The correction's two polynomials in the distance d from the edge, in samples.
template <typename F>
LANES_INLINE F afterEdge(F a)
{
    return 2.0f * a - a * a - 1.0f;
}
template <typename F>
LANES_INLINE F beforeEdge(F b)
{
    return b * b + 2.0f * b + 1.0f;
}

template <typename F>
LANES_INLINE F blepLanes(F t, F dt)
{
    const MaskOf<F> after = t < dt;
    const F d = pick(after, t, t - 1.0f) / dt; // t / dt where after the edge, else (t - 1) / dt
    return pick(after, afterEdge(d), pick(t > 1.0f - dt, beforeEdge(d), splat<F>(0.0f)));
}

template <typename F>
LANES_INLINE F squareLevel(F p)
{
    return pick(p < 0.5f, splat<F>(1.0f), splat<F>(-1.0f));
}

template <typename F>
LANES_INLINE F squareLanes(F p, F dt)
{
    // The falling edge at 0.5: frac(p + 0.5), except one half-ulp below the edge, where p + 0.5
    // rounds to 1 and the distance is (p - 0.5) / dt.
    const F t = wrap(p + 0.5f);
    const MaskOf<F> justBefore = opaque<MaskOf<F>>(t == 0.0f) & (p < 0.5f);
    const MaskOf<F> after = t < dt;
    const F d = pick(justBefore, p - 0.5f, pick(after, t, t - 1.0f)) / dt;
    const F edge = pick(after, afterEdge(d), pick(t > 1.0f - dt, beforeEdge(d), splat<F>(0.0f)));
    const F fallingEdge = pick(justBefore, pick(d > -1.0f, beforeEdge(d), splat<F>(0.0f)), edge);
    return squareLevel(p) + blepLanes(p, dt) - fallingEdge;
}

// The lanes clear of both edges, with a margin: there the corrections are exactly 0 (as where
// bandLimitedSquare skips them), and the square is its plain level. |p - 0.5| is the distance from
// the falling edge, 0.5 less the distance from the rising one; folded about 0.25 it needs one
// comparison. Each step rounds by far less than the margin.
template <typename F>
LANES_INLINE MaskOf<F> clearOfEdges(F p, F dt)
{
    const F clearance = dt + 0x1p-20f;
    return absolute(absolute(p - 0.5f) - 0.25f) < 0.25f - clearance;
}

// squareLanes on the lanes in `lanes`: where all of them are clear of both edges, the corrections
// are skipped, saving their divisions.
template <typename F>
LANES_INLINE F squareLanes(F p, F dt, MaskOf<F> lanes)
{
    if (!any(lanes & ~clearOfEdges(p, dt)))
        return squareLevel(p);
    return squareLanes(p, dt);
}

// out[j] = squareLanes(p[j], dt[j], lanes) for j < n (at most 64): first every plain level, noting
// the samples where some lane in `lanes` is near an edge, then the corrected form on those alone.
// Which samples those are follows no pattern a branch predictor could learn, so no branch waits on
// them.
template <typename F>
LANES_INLINE void squareLanes(const F* p, const F* dt, MaskOf<F> lanes, F* out, int n)
{
    std::uint64_t near = 0;
    for (int j = 0; j < n; ++j)
    {
        out[j] = squareLevel(p[j]);
        near |= static_cast<std::uint64_t>(any(lanes & ~clearOfEdges(p[j], dt[j]))) << j;
    }
    for (; near != 0; near &= near - 1)
    {
        const int j = __builtin_ctzll(near);
        out[j] = squareLanes(p[j], dt[j]);
    }
}

template <typename F>
LANES_INLINE F triangleLanes(F p)
{
    return 1.0f - 4.0f * absolute(wrap(p + 0.25f) - 0.5f);
}

template <typename F>
LANES_INLINE F sawLanes(F p, F dt)
{
    const F t = wrap(p + 0.5f);
    return (2.0f * t - 1.0f) - blepLanes(t, dt);
}
} // namespace drum::lanemath
