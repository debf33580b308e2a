#pragma once

// The arithmetic of each stage of the voice, one sample at a time, written once for every way the
// engine renders: T is a float for one voice (the per-sample step and the chunk render) or a vector
// of floats for voices side by side in lanes (VoiceLanes.cpp). Masks stand in for branches (`pick`
// is the plain conditional on a float), and every operation is the scalar one per lane, in the
// same order, so each lane computes exactly what one voice computes. To change how a stage sounds,
// change it here; the renderers only arrange these steps into their loops.
#include "dsp/LaneMath.h"
#include "dsp/VoiceRules.h"
#include "dsp/VoiceState.h"

#include <type_traits>

namespace drum::stages
{
using namespace voicerules;
using lanemath::minimum;
using lanemath::pick;
using lanemath::splat;

// The frequency and the cutoff within what the filter and the oscillators can play.
template <typename T>
LANES_INLINE T limitFrequency(T hz, T nyquistLimit)
{
    return pick(hz < 1.0f, splat<T>(1.0f), minimum(hz, nyquistLimit));
}
template <typename T>
LANES_INLINE T limitCutoff(T hz, T nyquistLimit)
{
    return pick(hz < 16.0f, splat<T>(16.0f), minimum(hz, nyquistLimit));
}

// The sweeps' exponents: octaves above the pitch (a depth in semitones) and above the cutoff
// (cutoffDepth of the pad's filter envelope setting), from their envelopes.
template <typename T>
LANES_INLINE T pitchSweep(T depth, T envelope)
{
    return depth * envelope / 12.0f;
}
inline float cutoffDepth(float filterEnv) { return 7.0f * filterEnv; }
template <typename T>
LANES_INLINE T cutoffSweep(T depth, T envelope)
{
    return depth * envelope;
}

// One sample's step of the envelopes and the time, before anything uses them. Tone and noise decay
// only once the fade-in is complete; a choked voice falls by chokeCoef. `r` has the rates by name
// (attackStep, ampCoef, noiseCoef, pitchCoef, filterCoef, clickCoef, chokeCoef, invSampleRate): a
// voice, or a group's lanes. kRamp false: the fade-in is known to be complete (the attack level is
// exactly 1 and stays so).
template <bool kRamp = true, typename Rates, int W, typename M>
LANES_INLINE void stepEnvelopes(const Rates& r, M choked, EnvelopeState<W>& e)
{
    using T = typename EnvelopeState<W>::T;
    if constexpr (kRamp)
    {
        const auto ramp = e.attackLevel < 1.0f;
        e.attackLevel = pick(ramp, minimum(e.attackLevel + r.attackStep, splat<T>(1.0f)), e.attackLevel);
        e.ampEnv = pick(ramp, e.ampEnv, e.ampEnv * r.ampCoef);
        e.noiseEnv = pick(ramp, e.noiseEnv, e.noiseEnv * r.noiseCoef);
    }
    else
    {
        e.ampEnv *= r.ampCoef;
        e.noiseEnv *= r.noiseCoef;
    }
    e.pitchEnv *= r.pitchCoef;
    e.filterEnv *= r.filterCoef;
    e.clickEnv *= r.clickCoef;
    e.time += r.invSampleRate;
    e.chokeGain = pick(choked, e.chokeGain * r.chokeCoef, e.chokeGain);
}

// The oscillators' phase increments at frequency f1 of the first; the second is detuned from it.
template <typename T>
LANES_INLINE void phaseIncrements(T f1, T detuneRatio, T nyquistLimit, T sampleRate, T& dt1, T& dt2)
{
    dt1 = f1 / sampleRate;
    dt2 = limitFrequency(detuneRatio * f1, nyquistLimit) / sampleRate;
}

// The phase modulation's depth: the first oscillator's phase moves by this times the second's output.
inline float fmDepth(float fm) { return 1.2f * fm; }

// The tone: the two oscillators cross-faded by `mix`, then moved towards their ring modulation by
// `ring`, at the oscillators' level and envelope.
template <typename T>
LANES_INLINE T tone(T o1, T o2, T mix, T ring, T level, T envelope)
{
    const T m = (1.0f - mix) * o1 + mix * o2;
    const T mixed = m + ring * (1.4f * o1 * o2 - m);
    return level * envelope * mixed;
}

// The noise's one-pole low-pass, `lowpass` its state, stepped by a draw w.
template <typename T>
LANES_INLINE void noiseLowpass(T w, T& lowpass, T coef)
{
    lowpass = lowpass + (w - lowpass) * coef;
}

// White noise w through the colour's low-pass: the low-pass for the darker half of the colour, what
// it leaves out for the brighter half.
template <typename T, typename M>
LANES_INLINE T colouredNoise(T w, T& lowpass, T coef, M colourLow)
{
    noiseLowpass(w, lowpass, coef);
    return pick(colourLow, lowpass, w - lowpass);
}

// The crackle: a level that a draw sets where it crackles and that falls each sample, over the
// draws' low-pass (at a coefficient of kCrackleLowpass).
template <typename T, typename M>
LANES_INLINE void crackleLevel(T& level, M crackles, T draw)
{
    level = pick(crackles, draw * 2.5f, level);
    level *= 0.55f;
}
template <typename T>
LANES_INLINE T crackle(T lowpass, T level)
{
    return 0.15f * lowpass + level;
}
constexpr float kCrackleLowpass = 0.5f;

// The metal noise from the sum of its six squares: averaged, then high-passed at 600 Hz, `lowpass`
// holding the filter's state.
template <typename T>
LANES_INLINE T metalFromSquares(T sum, T& lowpass, T highpassCoef)
{
    const T s = sum * 0.16666667f;
    lowpass += (s - lowpass) * highpassCoef;
    return 1.6f * (s - lowpass);
}

// The noise source's raw sample at the noise's level and envelope.
template <typename T>
LANES_INLINE T noise(T raw, T level, T envelope)
{
    return raw * level * envelope;
}

// What goes into the filter: tone and noise, through the fade-in.
template <typename T>
LANES_INLINE T filterInput(T tone, T noise, T attack)
{
    return (tone + noise) * attack;
}

// The trapezoidal state-variable filter's coefficients at g = tan(pi cutoff / rate).
template <typename T>
LANES_INLINE void filterCoefficients(T g, T damping, T& a1, T& a2, T& a3)
{
    const T first = 1.0f / (1.0f + g * (g + damping));
    const T second = g * first;
    a1 = first;
    a2 = second;
    a3 = g * second;
}

// One sample of the filter: its band-pass and low-pass outputs, and its states stepped. With
// kFusedDoubling (one float, where the processor fuses), 2 * b - s takes one rounding as the
// separate steps do, since 2 * b is exact: the same bits, sooner on the filter's chain. The
// outputs are stored last, so that the states' chain never waits on a store.
template <bool kFusedDoubling = false, typename T>
LANES_INLINE void filterStep(T x, T a1, T a2, T a3, T& state1, T& state2, T& band, T& low)
{
    const T u = x - state2;
    const T b = a1 * state1 + a2 * u;
    const T l = state2 + a2 * state1 + a3 * u;
    if constexpr (kFusedDoubling)
    {
        state1 = __builtin_fmaf(2.0f, b, -state1);
        state2 = __builtin_fmaf(2.0f, l, -state2);
    }
    else
    {
        state1 = 2.0f * b - state1;
        state2 = 2.0f * l - state2;
    }
    band = b;
    low = l;
}

// The filter's band-pass and high-pass outputs (the low-pass is its `low` as it is).
template <typename T>
LANES_INLINE T bandpass(T band, T bandGain)
{
    return bandGain * band;
}
template <typename T>
LANES_INLINE T highpass(T x, T band, T low, T damping)
{
    return x - damping * band - low;
}

// The click: a positive 1.2 ms burst at its level, roughened by a random draw in [-1, 1).
template <typename T>
LANES_INLINE T click(T draw, T level, T envelope)
{
    return (0.75f + 0.25f * draw) * level * envelope * 1.3f;
}

// The drive: whether the record drives at all, the signal into the saturation, and the saturation's
// output back to unit gain.
inline bool driveIsOn(float drive) { return drive > 0.001f; }
template <typename T>
LANES_INLINE T driveIn(T y, T driveGain)
{
    return y * driveGain;
}
template <typename T>
LANES_INLINE T driveOut(T saturated, T driveNorm)
{
    return saturated * driveNorm;
}

// Whether the filter has settled (see kQuietFilter).
template <typename T>
LANES_INLINE auto filterIsQuiet(T state1, T state2)
{
    return lanemath::absolute(state1) + lanemath::absolute(state2) <= kQuietFilter;
}
// A mask's complement: a bool for one voice, masks for lanes.
template <typename M>
LANES_INLINE M off(M m)
{
    if constexpr (std::is_same_v<M, bool>)
        return !m;
    else
        return ~m;
}
// The end of a strike, after the sample whose values these are: its sections silent and its filter
// settled, or its choke faded, or at its longest; never while it fades in. M is what the sections
// switched on are: a bool for one voice, masks for lanes. Each comparison goes through opaque, as
// the masks combine (see there).
// toneOn, noiseOn and clickOn: the sections the record switches on. kRamp false: the fade-in is
// known to be complete.
template <bool kRamp = true, typename M, typename T>
LANES_INLINE M endsAfter(M toneOn, M noiseOn, M clickOn, T attack, T amp, T noise, T click, M filterQuiet, T choke,
                         T time)
{
    using lanemath::opaque;
    // Each operand named first: for one voice they are bools, combined without short-circuits.
    const M toneHeard = opaque<M>(amp > kSilence), noiseHeard = opaque<M>(noise > kSilence),
            clickHeard = opaque<M>(click > kSilence), settled = opaque<M>(filterQuiet);
    const M toneSilent = off(M(toneOn & toneHeard)), noiseSilent = off(M(noiseOn & noiseHeard)),
            clickSilent = off(M(clickOn & clickHeard));
    const M silent = M(toneSilent & noiseSilent & clickSilent & settled);
    const M chokeFaded = opaque<M>(choke < kSilence), longest = opaque<M>(time > kMaxVoiceTime);
    const M over = M(silent | chokeFaded | longest);
    if constexpr (kRamp)
    {
        const M fadedIn = off(opaque<M>(attack < 1.0f));
        return M(fadedIn & over);
    }
    else
        return over;
}

// One voice's end test, its sections fixed by its record.
struct EndTest
{
    bool toneOn, noiseOn, clickOn;

    bool endsAfter(float attack, float amp, float noise, float click, bool filterQuiet, float choke, float time) const
    {
        return stages::endsAfter(toneOn, noiseOn, clickOn, attack, amp, noise, click, filterQuiet, choke, time);
    }

    // Whether no sample up to one with these values can end the voice: not even with its fade-in
    // complete and its filter settled. The envelopes and the choke gain only shrink and the time
    // only grows, so what holds at the last sample held at each before.
    bool cannotEndBy(float amp, float noise, float click, float choke, float time) const
    {
        return !stages::endsAfter<false>(toneOn, noiseOn, clickOn, 1.0f, amp, noise, click, true, choke, time);
    }
};

// The strike's signal at its level and velocity (gain) and through the choke, before the pan
// (left and right) and the room's send (not panned) scale it.
template <typename T>
LANES_INLINE T signal(T y, T gain, T choke)
{
    return y * gain * choke;
}
} // namespace drum::stages
