// The voice over a block, in passes over chunks of samples: the serial parts (envelopes, random
// draws, phases, the filter) step sample by sample as in nextSample, while each library function
// (exp2, sin, tan, the drive's tanh) runs over the whole chunk at once through drum::vecmath, which
// gives the same bits as the per-sample calls. Every value is computed exactly as nextSample
// computes it, so the two paths give identical samples. Within one call, the next chunk's envelopes,
// random draws and (while the pitch stands) phases step inside this chunk's filter loop, so that
// those serial chains run beside the filter's instead of after it.
#include "dsp/LaneMath.h"
#include "dsp/Oscillator.h"
#include "dsp/VectorMath.h"
#include "dsp/Voice.h"
#include "dsp/VoiceRules.h"
#include "dsp/VoiceStages.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace drum
{
namespace
{
using namespace voicerules;

constexpr int kChunk = Voice::kRenderChunk;

// factor[j] = 2^exponent[j], or exactly 1 where the exponent is negligible, as sweepFactor gives it.
[[gnu::always_inline]] inline void sweepFactors(const float* exponent, float* factor, int n)
{
    int large = 0; // counted, not or-ed, so that the loop runs in vector registers
    for (int j = 0; j < n; ++j)
        large += sweepIsNegligible(exponent[j]) ? 0 : 1;
    if (large == 0)
    {
        std::fill(factor, factor + n, 1.0f);
        return;
    }
    vecmath::exp2(exponent, factor, n);
    for (int j = 0; j < n; ++j)
        factor[j] = sweepIsNegligible(exponent[j]) ? 1.0f : factor[j];
}

// out[j] = oscillator(wave, p[j], dt[j]). The wave is chosen once, and each loop is free of
// branches: the waves run as many samples at a time as V holds (see bandLimitedSquares).
template <typename V>
[[gnu::always_inline]] inline void oscillatorChunk(Wave wave, const float* p, const float* dt, float* out, int n)
{
    using namespace lanemath;
    switch (wave)
    {
        case Wave::sine:
            for (int j = 0; j < n; ++j)
                out[j] = kTwoPi * p[j];
            vecmath::sin(out, out, n);
            return;
        case Wave::triangle:
            inGroupsOf<V>(
                n, [&](int j) { store(out + j, triangleWave(load<V>(p + j))); },
                [&](int j) { out[j] = triangleWave(p[j]); });
            return;
        case Wave::saw:
            inGroupsOf<V>(
                n, [&](int j) { store(out + j, sawWave(load<V>(p + j), load<V>(dt + j))); },
                [&](int j) { out[j] = sawWave(p[j], dt[j]); });
            return;
        case Wave::square: bandLimitedSquares<V>(p, dt, out, n); return;
    }
    std::fill(out, out + n, 0.0f);
}

// Phase modulation: phase[j] = frac(phase[j] + depth * modulator[j]), V's width at a time.
template <typename V>
[[gnu::always_inline]] inline void modulatePhases(float* phase, float depth, const float* modulator, int n)
{
    using namespace lanemath;
    inGroupsOf<V>(
        n, [&](int j) { store(phase + j, frac(load<V>(phase + j) + depth * load<V>(modulator + j))); },
        [&](int j) { phase[j] = frac(phase[j] + depth * modulator[j]); });
}
} // namespace

int Voice::render(float* left, float* right, float* room, int numSamples)
{
    ChunkSteps steps[2]; // this chunk's and the following one's, in turn
    int done = 0;
    for (int k = 0; done < numSamples && active; ++k)
    {
        const int n = std::min(kChunk, numSamples - done);
        const int following = std::min(kChunk, numSamples - done - n);
        done += renderChunk(left + done, right + done, room + done, n, steps[k % 2], steps[(k + 1) % 2], following);
    }
    return done;
}

// GCC takes an array handed to a const pointer for an array read before it is written; each array
// here is written for the n samples before anything reads them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
template <typename V, bool kFusedDoubling>
[[gnu::always_inline]] inline int Voice::renderChunkBody(float* left, float* right, float* room, int n,
                                                         ChunkSteps& steps, ChunkSteps& following, int followingLength)
{
    const PadParams& p = params;

    // Envelopes and time, unless stepped ahead.
    if (!steps.stepped)
    {
        EnvelopeState<1> e = envelopes();
        for (int j = 0; j < n; ++j)
            stepInto(e, steps, j);
        envelopes() = e;
    }
    const float* attack = steps.at.attackLevel;
    const float* amp = steps.at.ampEnv;
    const float* noiseLevel = steps.at.noiseEnv;
    const float* click = steps.at.clickEnv;
    const float* choke = steps.at.chokeGain;
    const float* times = steps.at.time;
    float* pitchExponent = steps.at.pitchEnv; // made exponents below, outside the chain
    float* cutoffExponent = steps.at.filterEnv;
    float pitchFactor[kChunk], cutoffFactor[kChunk];

    // A sweep negligible at the chunk's first sample stays so, its envelope only shrinking: the
    // whole chunk then sits at the unswept frequency or cutoff.
    const float cutoffDepth = stages::cutoffDepth(p.filterEnv);
    const bool pitchSteady = sweepIsNegligible(stages::pitchSweep(p.pitchEnv, pitchExponent[0]));
    const bool cutoffSteady = sweepIsNegligible(stages::cutoffSweep(cutoffDepth, cutoffExponent[0]));
    if (!pitchSteady)
        for (int j = 0; j < n; ++j)
            pitchExponent[j] = stages::pitchSweep(p.pitchEnv, pitchExponent[j]);
    if (!cutoffSteady)
        for (int j = 0; j < n; ++j)
            cutoffExponent[j] = stages::cutoffSweep(cutoffDepth, cutoffExponent[j]);

    // Pitch: the sweep, the limits and the phase increments, as updateFrequencies computes them.
    float dt1[kChunk], dt2[kChunk], phases1[kChunk], phases2[kChunk];
    const float pitch = p.pitch * pitchRatio;
    if (pitchSteady)
        std::fill(pitchFactor, pitchFactor + n, stages::limitFrequency(pitch, nyquistLimit)); // a factor of exactly 1
    else
    {
        sweepFactors(pitchExponent, pitchFactor, n);
        for (int j = 0; j < n; ++j)
            pitchFactor[j] = stages::limitFrequency(pitch * pitchFactor[j], nyquistLimit);
    }
    int retuned = 0; // counted, not or-ed, so that the loop runs in vector registers
    for (int j = 0; j < n; ++j)
        retuned += pitchFactor[j] != frequencyKey ? 1 : 0;
    if (retuned != 0)
        for (int j = 0; j < n; ++j)
            stages::phaseIncrements(pitchFactor[j], detuneRatio, nyquistLimit, sampleRate, dt1[j], dt2[j]);
    else // the increments are a function of the frequency alone
    {
        std::fill(dt1, dt1 + n, phaseIncrement1);
        std::fill(dt2, dt2 + n, phaseIncrement2);
    }
    frequency1 = frequencyKey = pitchFactor[n - 1];
    phaseIncrement1 = dt1[n - 1];
    phaseIncrement2 = dt2[n - 1];

    // The noise source and the click's draws, in the order nextSample draws them; the phases step
    // in the same loops, so that the two serial chains overlap, unless stepped ahead.
    float noise[kChunk], clickDraw[kChunk];
    float* phase1At = steps.phased ? steps.phase1At : phases1;
    float* phase2At = steps.phased ? steps.phase2At : phases2;
    const PhaseSteps phases { dt1, dt2, phase1At, phase2At, phase1, phase2 };
    noiseChunk(times, noise, clickDraw, steps.phased ? nullptr : &phases, steps.drawn ? steps.draws : nullptr, n);
    for (int j = 0; j < n; ++j)
        noise[j] = p.noise > 0.0f ? stages::noise(noise[j], p.noise, noiseLevel[j]) : 0.0f;

    // Tone and noise into the filter's input.
    float x[kChunk];
    if (p.oscLevel > 0.0f)
    {
        float o1[kChunk], o2[kChunk];
        if (secondOscillatorHeard(p))
            oscillatorChunk<V>(p.wave2, phase2At, dt2, o2, n);
        else
            std::fill(o2, o2 + n, 0.0f);
        if (p.fm > 0.0f)
            modulatePhases<V>(phase1At, stages::fmDepth(p.fm), o2, n);
        oscillatorChunk<V>(p.wave1, phase1At, dt1, o1, n);
        for (int j = 0; j < n; ++j)
            x[j] = stages::filterInput(stages::tone(o1[j], o2[j], p.mix, p.ring, p.oscLevel, amp[j]), noise[j],
                                       attack[j]);
    }
    else
    {
        for (int j = 0; j < n; ++j)
            x[j] = stages::filterInput(0.0f, noise[j], attack[j]);
    }

    // Filter coefficients: only where the cutoff moves does anything need computing.
    if (cutoffSteady)
        std::fill(cutoffFactor, cutoffFactor + n, stages::limitCutoff(p.cutoff, nyquistLimit));
    else
    {
        sweepFactors(cutoffExponent, cutoffFactor, n);
        for (int j = 0; j < n; ++j)
            cutoffFactor[j] = stages::limitCutoff(p.cutoff * cutoffFactor[j], nyquistLimit);
    }
    float a1[kChunk], a2[kChunk], a3[kChunk];
    int moves = 0; // counted, as above
    for (int j = 0; j < n; ++j)
        moves += cutoffFactor[j] != cutoffKey ? 1 : 0;
    if (moves != 0)
    {
        float g[kChunk];
        for (int j = 0; j < n; ++j)
            g[j] = kPi * cutoffFactor[j] / sampleRate;
        vecmath::tan(g, g, n);
        for (int j = 0; j < n; ++j)
            stages::filterCoefficients(g[j], damping, a1[j], a2[j], a3[j]);
        cutoffKey = cutoffFactor[n - 1];
        svfA1 = a1[n - 1];
        svfA2 = a2[n - 1];
        svfA3 = a3[n - 1];
    }
    else
    {
        std::fill(a1, a1 + n, svfA1);
        std::fill(a2, a2 + n, svfA2);
        std::fill(a3, a3 + n, svfA3);
    }

    // The filter, and where the voice ends: after the first sample that passes the end test. The
    // test rides along in the filter's loop, whose time goes to the filter state's chain anyway, and
    // only in a chunk that can end at all; so do the following chunk's envelopes, draws and phases.
    const stages::EndTest endTest { p.oscLevel > 0.0f, p.noise > 0.0f, p.click > 0.0f };
    const int last = n - 1;
    const bool mayEnd = !endTest.cannotEndBy(amp[last], noiseLevel[last], click[last], choke[last], times[last]);
    const int draws = followingLength > 0 ? fixedDrawsPerSample() : 0;
    // With the pitch standing, the following chunk's stands too, at the same increments.
    const bool stepPhasesAhead = pitchSteady && followingLength > 0;
    PhaseSteps phasesAhead { nullptr, nullptr, following.phase1At, following.phase2At, phase1, phase2 };
    float band[kChunk], low[kChunk];
    int length = n;
    bool ends = false;
    float state1 = svfState1, state2 = svfState2;
    EnvelopeState<1> e = envelopes();
    std::uint32_t random = rngState;
    // Where the fade-in is complete its level stays exactly 1, and an unchoked voice's choke gain
    // stays where it is: the loop is built for each case, without the steps that change nothing.
    const auto filterLoop = [&](auto ramp, auto choking) {
        for (int j = 0; j < n; ++j)
        {
            stages::filterStep<kFusedDoubling>(x[j], a1[j], a2[j], a3[j], state1, state2, band[j], low[j]);
            if (mayEnd && !ends
                && endTest.endsAfter(attack[j], amp[j], noiseLevel[j], click[j], stages::filterIsQuiet(state1, state2),
                                     choke[j], times[j]))
            {
                ends = true;
                length = j + 1;
            }
            if (j < followingLength)
            {
                stepInto<decltype(ramp)::value, decltype(choking)::value>(e, following, j);
                for (int d = 0; d < draws; ++d)
                    following.draws[draws * j + d] = random = xorshift(random);
                if (stepPhasesAhead)
                    phasesAhead.step(j, phaseIncrement1, phaseIncrement2);
            }
        }
    };
    const bool ramping = e.attackLevel < 1.0f;
    if (ramping)
        choked ? filterLoop(std::true_type {}, std::true_type {}) : filterLoop(std::true_type {}, std::false_type {});
    else
        choked ? filterLoop(std::false_type {}, std::true_type {}) : filterLoop(std::false_type {}, std::false_type {});
    if (stepPhasesAhead)
    {
        phase1 = phasesAhead.phase1;
        phase2 = phasesAhead.phase2;
    }
    following.phased = stepPhasesAhead;
    svfState1 = state1;
    svfState2 = state2;
    envelopes() = e;
    rngState = random;
    following.stepped = followingLength > 0;
    following.drawn = draws > 0;
    active = !ends;

    float y[kChunk];
    switch (p.filterType)
    {
        case FilterType::lowpass: std::copy(low, low + length, y); break;
        case FilterType::bandpass:
            for (int j = 0; j < length; ++j)
                y[j] = stages::bandpass(band[j], bandGain);
            break;
        case FilterType::highpass:
            for (int j = 0; j < length; ++j)
                y[j] = stages::highpass(x[j], band[j], low[j], damping);
            break;
        default: std::copy(x, x + length, y); break; // any unknown mode passes the signal through
    }

    if (p.click > 0.0f)
        for (int j = 0; j < length; ++j)
            y[j] += stages::click(clickDraw[j], p.click, click[j]);

    if (stages::driveIsOn(p.drive))
    {
        for (int j = 0; j < length; ++j)
            y[j] = stages::driveIn(y[j], driveGain);
        vecmath::saturate(y, y, length);
        for (int j = 0; j < length; ++j)
            y[j] = stages::driveOut(y[j], driveNorm);
    }

    for (int j = 0; j < length; ++j)
    {
        const float s = stages::signal(y[j], gain, choke[j]);
        left[j] += panLeft * s;
        right[j] += panRight * s;
        room[j] += p.room * s; // after level, velocity and choke, but not panned
    }
    return length;
}

int Voice::renderChunk(float* left, float* right, float* room, int n, ChunkSteps& steps, ChunkSteps& following,
                       int followingLength)
{
    if (n < 1 || n > kChunk)
        return 0; // render never asks for this; the chunk's arrays hold at most kChunk samples
#if TUMBALO_AVX2_PATH
    if (path != vecmath::Path::scalar)
        return renderChunkAvx2(left, right, room, n, steps, following, followingLength);
#endif
    return renderChunkBody<lanemath::F4, false>(left, right, room, n, steps, following, followingLength);
}

#if TUMBALO_AVX2_PATH
// The same body built for AVX2 and FMA, inlined whole so that no vector crosses a call: its array
// passes run eight floats wide, and the filter's state update takes one fused step (above).
__attribute__((target("avx2,fma"))) int Voice::renderChunkAvx2(float* left, float* right, float* room, int n,
                                                               ChunkSteps& steps, ChunkSteps& following,
                                                               int followingLength)
{
    return renderChunkBody<lanemath::F8, true>(left, right, room, n, steps, following, followingLength);
}
#endif
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
} // namespace drum
