#pragma once

#include "kit/PadParams.h"

#include <cmath>
#include <cstdint>

// The constants and rules every way the voice renders shares beside its stages' arithmetic
// (VoiceStages.h): the sweeps' negligible exponent, silence, the longest strike, the choke's fade,
// the settled filter, when the second oscillator is heard, the random generator and the clap's
// bursts. The generator's step also steps vectors of voices; always inlined, no vector crosses a
// call, so the ABI note on passing them does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace drum::voicerules
{
// Below 2^-26 the exact 2^x lies within a quarter ulp of 1, so the correctly rounded exp2 is
// exactly 1: a decayed sweep needs no library call.
constexpr float kNegligibleExponent = 0x1p-26f;

inline bool sweepIsNegligible(float exponent) { return std::fabs(exponent) < kNegligibleExponent; }

// 2^x for the pitch and filter sweeps.
inline float sweepFactor(float exponent) { return sweepIsNegligible(exponent) ? 1.0f : std::exp2(exponent); }

constexpr float kSilence = 0.0001f;    // -80 dB: an envelope below this no longer counts
constexpr float kMaxVoiceTime = 12.0f; // s: no voice outlives this
// A choked voice falls by e every 4 ms: fast enough to cut, slow enough not to click.
constexpr float kChokeFadeSeconds = 0.004f;

// The filter has settled once the magnitudes of its two states add up to no more than this.
constexpr float kQuietFilter = 0.001f;

// Whether the second oscillator reaches the tone. With no mix, no ring and no FM it adds only zeros
// (mix * o2 and ring * (...) are zeros, o2 being finite), and adding a zero of either sign leaves
// the first oscillator's value as it is, since that is never -0: so it need not be computed.
inline bool secondOscillatorHeard(const PadParams& p) { return p.mix != 0.0f || p.ring != 0.0f || p.fm > 0.0f; }

// The random generator's step, xorshift32, on one state or on a vector of them.
template <typename T>
[[gnu::always_inline]] inline T xorshift(T x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// A generator state as a random sample in [-1, 1): read as a signed integer, times 2^-31.
inline float toRandom(std::uint32_t x) { return static_cast<float>(static_cast<std::int32_t>(x)) * 0x1p-31f; }

// The clap's bursts: at 0, 10.3, 20.6 and (cut short) 30.9 ms, each decaying over 2.8 ms.
constexpr float kClapBurstEnd = 0.031f; // s
inline float clapBurst(float now) { return 1.5f * std::exp(-std::fmod(now, 0.0103f) / 0.0028f); }

} // namespace drum::voicerules
