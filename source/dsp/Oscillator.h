#pragma once

#include "kit/PadParams.h"

#include <cmath>

// Waveforms of the two oscillators and of the metal noise's squares. Inline: they run per sample.
namespace drum
{
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kPi = 3.14159265358979323846f;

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

// frac for the phases, which stay within [0, 2): a phase below 1 plus an increment of at most 0.45,
// or plus half a cycle. Exactly x - floor(x) there (x - 1 is exact in [1, 2)), without a branch.
inline float wrapPhase(float x) { return x >= 1.0f ? x - 1.0f : x; }

// Two-sample polynomial band-limited step correction for phase t since the edge (0 <= t < 1).
inline float blep(float t, float dt)
{
    if (t < dt)
    {
        const float x = t / dt;
        return 2.0f * x - x * x - 1.0f;
    }
    if (t > 1.0f - dt)
    {
        const float x = (t - 1.0f) / dt;
        return x * x + 2.0f * x + 1.0f;
    }
    return 0.0f;
}

// Correction for the square's falling edge at phase 0.5. Measured as frac(p + 0.5), except where
// p lies one half-ulp below 0.5: there p + 0.5 rounds up to exactly 1 and frac wraps it to 0, which
// would apply the correction for just after the edge while the square is still high (a full-scale
// one-sample spike). The distance before the edge is p - 0.5 exactly.
inline float fallingEdgeBlep(float p, float dt)
{
    const float t = wrapPhase(p + 0.5f);
    if (t == 0.0f && p < 0.5f)
    {
        const float x = (p - 0.5f) / dt;
        return x > -1.0f ? x * x + 2.0f * x + 1.0f : 0.0f;
    }
    return blep(t, dt);
}

inline float bandLimitedSquare(float p, float dt)
{
    const float level = p < 0.5f ? 1.0f : -1.0f;
    // Most of the time p is well clear of both edges and neither correction applies. The margin
    // covers the rounding of p + 0.5 in fallingEdgeBlep, so this only skips corrections that are 0.
    const float clearance = dt + 0x1p-20f;
    const bool clearOfEdges = (p > clearance && p < 0.5f - clearance) || (p > 0.5f + clearance && p < 1.0f - clearance);
    if (clearOfEdges)
        return level;
    return level + blep(p, dt) - fallingEdgeBlep(p, dt);
}

// The same corrections without branches, for loops over whole blocks that the compiler turns into
// vector code: every candidate is computed and the one that applies is selected, so each returns
// exactly what its branching twin above returns.
inline float blepEverywhere(float t, float dt)
{
    const float a = t / dt;
    const float b = (t - 1.0f) / dt;
    const float afterEdge = 2.0f * a - a * a - 1.0f;
    const float beforeEdge = b * b + 2.0f * b + 1.0f;
    return t < dt ? afterEdge : (t > 1.0f - dt ? beforeEdge : 0.0f);
}

inline float fallingEdgeBlepEverywhere(float p, float dt)
{
    const float t = wrapPhase(p + 0.5f);
    const float x = (p - 0.5f) / dt;
    const float justBefore = x > -1.0f ? x * x + 2.0f * x + 1.0f : 0.0f;
    return t == 0.0f && p < 0.5f ? justBefore : blepEverywhere(t, dt);
}

// bandLimitedSquare: where it skips the corrections they are exactly 0, so adding them changes nothing.
inline float bandLimitedSquareEverywhere(float p, float dt)
{
    const float level = p < 0.5f ? 1.0f : -1.0f;
    return level + blepEverywhere(p, dt) - fallingEdgeBlepEverywhere(p, dt);
}

inline float triangleWave(float p) { return 1.0f - 4.0f * std::fabs(wrapPhase(p + 0.25f) - 0.5f); }

inline float sawWave(float p, float dt)
{
    const float t = wrapPhase(p + 0.5f);
    return (2.0f * t - 1.0f) - blepEverywhere(t, dt);
}

// One sample of `wave` at phase p (0 <= p <= 1); dt is the phase increment per sample.
inline float oscillator(Wave wave, float p, float dt)
{
    switch (wave)
    {
        case Wave::sine: return std::sin(kTwoPi * p);
        case Wave::triangle: return triangleWave(p);
        case Wave::saw: return sawWave(p, dt);
        case Wave::square: return bandLimitedSquare(p, dt);
    }
    return 0.0f;
}
} // namespace drum
