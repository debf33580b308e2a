#pragma once

// Waveforms of the two oscillators and of the metal noise's squares, and the arithmetic of their
// phases, written once for every way the engine renders: T is a float (one sample of one voice) or
// a vector of floats (samples or voices side by side, see LaneMath.h). Masks stand in for branches
// and every operation is the scalar one per lane, so each lane computes exactly what one voice
// computes. Inline: they run per sample.
#include "dsp/LaneMath.h"
#include "kit/PadParams.h"

#include <cmath>

namespace drum
{
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kPi = 3.14159265358979323846f;

namespace waves
{
using lanemath::MaskOf;
using lanemath::pick;
using lanemath::splat;

// x - floor(x). The integer conversion stands in for floor (a library call on baseline x86-64)
// where it is exact; the guard keeps huge values and NaN on the library path.
inline float frac(float x)
{
    if (!(std::fabs(x) < 8388608.0f)) // 2^23: from here on every float is an integer
        return x - std::floor(x);
    float whole = static_cast<float>(static_cast<int>(x));
    if (whole > x)
        whole -= 1.0f;
    return x - whole;
}
// The same per lane: the conversion for every lane, the library for the lanes where it is not exact.
template <typename F>
LANES_INLINE F frac(F x)
{
    F whole = __builtin_convertvector(__builtin_convertvector(x, MaskOf<F>), F);
    whole = pick(whole > x, whole - 1.0f, whole);
    F result = x - whole;
    const MaskOf<F> large = ~(lanemath::absolute(x) < 8388608.0f);
    if (lanemath::any(large))
        for (int l = 0; l < lanemath::widthOf<F>; ++l)
            if (large[l] != 0)
                result[l] = frac(x[l]);
    return result;
}

// frac for the phases, which stay within [0, 2): a phase below 1 plus an increment of at most 0.45,
// or plus half a cycle. Exactly x - floor(x) there (x - 1 is exact in [1, 2)), without a branch.
template <typename T>
LANES_INLINE T wrapPhase(T x)
{
    return pick(x >= 1.0f, x - 1.0f, x);
}

// The band-limited step correction's two polynomials in the distance from the edge, in samples.
template <typename T>
LANES_INLINE T afterEdge(T a)
{
    return 2.0f * a - a * a - 1.0f;
}
template <typename T>
LANES_INLINE T beforeEdge(T b)
{
    return b * b + 2.0f * b + 1.0f;
}

// Two-sample polynomial band-limited step correction for phase t since the edge (0 <= t < 1): after
// the edge for t < dt, before the next one for t > 1 - dt, else 0. Only the distance the case uses
// is divided out: t / dt after the edge, (t - 1) / dt before it.
template <typename T>
LANES_INLINE T blep(T t, T dt)
{
    const MaskOf<T> after = t < dt;
    const T d = pick(after, t, t - 1.0f) / dt;
    return pick(after, afterEdge(d), pick(t > 1.0f - dt, beforeEdge(d), splat<T>(0.0f)));
}

template <typename T>
LANES_INLINE T squareLevel(T p)
{
    return pick(p < 0.5f, splat<T>(1.0f), splat<T>(-1.0f));
}

// The square at phase p with both edges corrected. The falling edge at 0.5 is measured as
// frac(p + 0.5), except where p lies one half-ulp below 0.5: there p + 0.5 rounds up to exactly 1
// and frac wraps it to 0, which would apply the correction for just after the edge while the
// square is still high (a full-scale one-sample spike). The distance before the edge is p - 0.5
// exactly.
template <typename T>
LANES_INLINE T bandLimitedSquare(T p, T dt)
{
    const T t = wrapPhase(p + 0.5f);
    const MaskOf<T> justBefore = lanemath::opaque<MaskOf<T>>(t == 0.0f) & (p < 0.5f);
    const MaskOf<T> after = t < dt;
    const T d = pick(justBefore, p - 0.5f, pick(after, t, t - 1.0f)) / dt;
    const T edge = pick(after, afterEdge(d), pick(t > 1.0f - dt, beforeEdge(d), splat<T>(0.0f)));
    const T fallingEdge = pick(justBefore, pick(d > -1.0f, beforeEdge(d), splat<T>(0.0f)), edge);
    return squareLevel(p) + blep(p, dt) - fallingEdge;
}

// The lanes clear of both edges, with a margin: there the corrections are exactly 0, and the square
// is its plain level. |p - 0.5| is the distance from the falling edge, 0.5 less the distance from
// the rising one; folded about 0.25 it needs one comparison. Each step rounds by far less than the
// margin, which also covers the rounding of p + 0.5.
template <typename T>
LANES_INLINE MaskOf<T> clearOfEdges(T p, T dt)
{
    const T clearance = dt + 0x1p-20f;
    return lanemath::absolute(lanemath::absolute(p - 0.5f) - 0.25f) < 0.25f - clearance;
}

// The square on the lanes in `lanes`: where all of them are clear of both edges (most of the
// time), the corrections and their divisions are skipped.
template <typename T>
LANES_INLINE T bandLimitedSquare(T p, T dt, MaskOf<T> lanes)
{
    if (!lanemath::any(lanemath::except(lanes, clearOfEdges(p, dt))))
        return squareLevel(p);
    return bandLimitedSquare(p, dt);
}

// out[j] = bandLimitedSquare(p[j], dt[j], lanes) for j < n (at most 64): first every plain level,
// noting the samples where some lane in `lanes` is near an edge, then the corrected form on those
// alone. Which samples those are follows no pattern a branch predictor could learn, so no branch
// waits on them.
template <typename F>
LANES_INLINE void bandLimitedSquares(const F* p, const F* dt, MaskOf<F> lanes, F* out, int n)
{
    std::uint64_t near = 0;
    for (int j = 0; j < n; ++j)
    {
        out[j] = squareLevel(p[j]);
        near |= static_cast<std::uint64_t>(lanemath::any(lanemath::except(lanes, clearOfEdges(p[j], dt[j])))) << j;
    }
    for (; near != 0; near &= near - 1)
    {
        const int j = __builtin_ctzll(near);
        out[j] = bandLimitedSquare(p[j], dt[j]);
    }
}

// out[j] = bandLimitedSquare(p[j], dt[j]) for j < n, as many samples at a time as V holds (F4 for
// baseline x86-64, F8 where built for AVX2: vectors wider than the registers would be split into
// single lanes). Every correction is computed, so no branch waits on where the edges fall.
template <typename V>
LANES_INLINE void bandLimitedSquares(const float* p, const float* dt, float* out, int n)
{
    using namespace lanemath;
    inGroupsOf<V>(
        n, [&](int j) { store(out + j, bandLimitedSquare(load<V>(p + j), load<V>(dt + j))); },
        [&](int j) { out[j] = bandLimitedSquare(p[j], dt[j]); });
}

template <typename T>
LANES_INLINE T triangleWave(T p)
{
    return 1.0f - 4.0f * lanemath::absolute(wrapPhase(p + 0.25f) - 0.5f);
}

template <typename T>
LANES_INLINE T sawWave(T p, T dt)
{
    const T t = wrapPhase(p + 0.5f);
    return (2.0f * t - 1.0f) - blep(t, dt);
}
} // namespace waves

using waves::bandLimitedSquare;
using waves::bandLimitedSquares;
using waves::frac;
using waves::sawWave;
using waves::triangleWave;
using waves::wrapPhase;

// One sample of `wave` at phase p (0 <= p <= 1); dt is the phase increment per sample.
inline float oscillator(Wave wave, float p, float dt)
{
    switch (wave)
    {
        case Wave::sine: return std::sin(kTwoPi * p);
        case Wave::triangle: return triangleWave(p);
        case Wave::saw: return sawWave(p, dt);
        case Wave::square: return bandLimitedSquare(p, dt, true);
    }
    return 0.0f;
}
} // namespace drum
