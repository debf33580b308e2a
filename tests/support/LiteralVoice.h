/*
 * Computes one drum hit sample by sample from a set of pad parameters. Voice::start copies the
 * parameters, resets the running state and derives the coefficients, and must come before next,
 * which then gives one left, right and room sample per call. Within next, two oscillators and a
 * noise source pass through the attack ramp and a filter, then click, drive, choke and gain are
 * applied. The noise source and the click share one random generator, so the order and number of
 * draws are part of the result. The caller sets sr before start, raises choked to cut the hit, and
 * watches active, which next clears but does not check.
 */
#pragma once

#include "kit/PadParams.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// A deliberately naive voice: every formula written out per sample, in the order the design states
// it, with no cached values and the library's floor and exp2 everywhere. The tests hold the real
// voice to it bit for bit, which proves that the real voice's caches and shortcuts change nothing.
namespace literal
{
// Wraps negative values upwards too, so frac(-0.25) is 0.75; frequency modulation can push a phase
// below zero.
inline float frac(float x) { return x - std::floor(x); }

// Correction that rounds off an upward step at phase 0 over one sample on either side: -1 at the
// edge, rising towards +1 just before it. Callers keep dt at or below 0.45, so the two windows
// never overlap.
inline float blep(float t, float dt)
{
    if (t < dt)
    {
        float x = t / dt;
        return 2.0f * x - x * x - 1.0f;
    }
    if (t > 1.0f - dt)
    {
        float x = (t - 1.0f) / dt;
        return x * x + 2.0f * x + 1.0f;
    }
    return 0.0f;
}

inline float square(float p, float dt)
{
    float sinceFall = frac(p + 0.5f);
    float fallCorrection;
    // Here blep(0) would give -1, and subtracting that would lift the output to about 2. The
    // branch uses the before-the-edge formula instead, whose value near +1 brings the output to
    // about 0.
    if (p < 0.5f && sinceFall == 0.0f) // p + 0.5 rounded up to 1: still before the edge
    {
        float x = (p - 0.5f) / dt;
        fallCorrection = x > -1.0f ? x * x + 2.0f * x + 1.0f : 0.0f;
    }
    else
    {
        fallCorrection = blep(sinceFall, dt);
    }
    return (p < 0.5f ? 1.0f : -1.0f) + blep(p, dt) - fallCorrection;
}

inline float oscillator(drum::Wave wave, float p, float dt)
{
    switch (wave)
    {
        case drum::Wave::sine: return std::sin(6.2831855f * p);
        case drum::Wave::triangle: return 1.0f - 4.0f * std::fabs(frac(p + 0.25f) - 0.5f);
        case drum::Wave::saw:
        {
            // The half-cycle shift starts the saw at 0 and puts its jump at p = 0.5. The jump goes
            // down, so the correction is subtracted.
            float t = frac(p + 0.5f);
            return (2.0f * t - 1.0f) - blep(t, dt);
        }
        case drum::Wave::square: return square(p, dt);
    }
    return 0.0f;
}

struct Voice
{
    drum::PadParams P;
    float sr = 48000.0f;
    float velocity = 1.0f, pitchRatio = 1.0f;
    std::uint32_t rng = 19088743;
    float phase1 = 0, phase2 = 0, metalPhases[6] = {};
    float attackLevel = 1, ampEnv = 1, noiseEnv = 1, pitchEnv = 1, filterEnv = 1, clickEnv = 1, chokeGain = 1;
    float time = 0, frequency1 = 0, s1 = 0, s2 = 0, noiseLowpass = 0, metalLowpass = 0, crackleLevel = 0;
    bool active = false, choked = false;

    // Derived by update and without initial values, so they are undefined until it has run.
    float ampCoef, noiseCoef, pitchCoef, filterCoef, clickCoef, chokeCoef, attackStep, detuneRatio, damping, bandGain,
        colourCoef, metalScale, metalHighpassCoef, crackleChance, driveGain, driveNorm, gain, panLeft, panRight,
        invSampleRate;

    // Depends on P, velocity and sr, and leaves phases, envelopes and filter state alone.
    void update()
    {
        invSampleRate = 1.0f / sr;
        // exp(-9.21) is about 0.0001, so decay is the time to reach the level at which next counts
        // a source as silent. The pitch and filter decays below are times to 1/e instead.
        ampCoef = std::exp(-9.2103405f / (std::max(P.decay, 0.002f) * sr));
        noiseCoef = std::exp(-9.2103405f / (std::max(P.noiseDecay, 0.002f) * sr));
        pitchCoef = std::exp(-1.0f / (std::max(P.pitchDecay, 0.0005f) * sr));
        filterCoef = std::exp(-1.0f / (std::max(P.filterDecay, 0.0005f) * sr));
        clickCoef = std::exp(-1.0f / (0.0012f * sr));
        chokeCoef = std::exp(-1.0f / (0.004f * sr));
        attackStep = P.attack > 0.0005f ? 1.0f / (P.attack * sr) : 1.0f;
        detuneRatio = std::exp2(P.detune / 12.0f);
        float r = std::min(std::max(P.resonance, 0.0f), 1.0f);
        // Runs from 2 at no resonance to 0.04 at full, never reaching zero, so the filter keeps
        // some damping.
        damping = 2.0f - 1.96f * r;
        bandGain = 1.3f * std::sqrt(damping);
        float c = std::min(std::max(P.noiseColour, 0.0f), 1.0f);
        // Below 0.5 this is a lowpass cutoff rising from 300 Hz to about 16.7 kHz; from 0.5 it is
        // a highpass cutoff rising from 100 Hz to about 7.9 kHz. Noise is therefore nearly
        // full-range around the middle.
        float f = c < 0.5f ? 300.0f * std::exp2(2.0f * c * 5.8f) : 100.0f * std::exp2(2.0f * (c - 0.5f) * 6.3f);
        f = std::min(f, 0.45f * sr);
        colourCoef = 1.0f - std::exp(-6.2831855f * f / sr);
        metalScale = 0.5f + 1.5f * c;
        metalHighpassCoef = 1.0f - std::exp(-3769.9114f / sr);
        crackleChance = std::min(1.0f, 30.0f * std::exp2(8.0f * c) / sr);
        driveGain = 1.0f + 14.0f * P.drive;
        driveNorm = 1.0f / std::tanh(driveGain);
        float s = P.velocity, v = velocity;
        // P.velocity sets how much the hit's strength matters: at velocity 0.5 the factor is 0.25
        // for full sensitivity, 0.625 for half and 1 for none.
        gain = std::pow(10.0f, P.level / 20.0f) * (s * (v * v) + (1.0f - s));
        // Constant-power pan: the centre gives a gain of 1 on both sides, hard left about 1.414
        // and 0.
        float a = P.pan < -1.0f ? 0.0f : P.pan > 1.0f ? 3.14159265f / 2.0f : (P.pan + 1.0f) * 3.14159265f / 4.0f;
        panLeft = 1.41421356f * std::cos(a);
        panRight = 1.41421356f * std::sin(a);
    }

    void start(const drum::PadParams& params, float vel, float ratio, std::uint32_t seed)
    {
        P = params;
        velocity = std::min(vel, 1.0f);
        pitchRatio = ratio;
        // The xorshift generator would stay at zero forever if seeded with zero.
        rng = seed == 0 ? 19088743u : seed;
        phase1 = phase2 = 0;
        for (float& m : metalPhases)
            m = 0;
        attackLevel = P.attack > 0.0005f ? 0.0f : 1.0f;
        ampEnv = noiseEnv = pitchEnv = filterEnv = clickEnv = chokeGain = 1;
        time = 0;
        s1 = s2 = noiseLowpass = metalLowpass = crackleLevel = 0;
        active = true;
        choked = false;
        update();
    }

    float random()
    {
        rng ^= rng << 13;
        rng ^= rng >> 17;
        rng ^= rng << 5;
        return static_cast<float>(static_cast<std::int32_t>(rng)) * 4.656613e-10f;
    }

    float noiseSample()
    {
        static const float freqs[6] = { 205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f };
        if (P.noiseType == drum::NoiseType::white || P.noiseType == drum::NoiseType::clap)
        {
            float w = random();
            noiseLowpass += (w - noiseLowpass) * colourCoef;
            float out = P.noiseColour < 0.5f ? noiseLowpass : w - noiseLowpass;
            // The fmod restarts the burst every 10.3 ms, giving three bursts that each fall from
            // 1.5 to about 0.04 before plain noise takes over.
            if (P.noiseType == drum::NoiseType::clap && time < 0.031f)
                out *= 1.5f * std::exp(-std::fmod(time, 0.0103f) / 0.0028f);
            return out;
        }
        if (P.noiseType == drum::NoiseType::metal)
        {
            float sum = 0;
            for (int i = 0; i < 6; ++i)
            {
                float d = std::min(freqs[i] * metalScale / sr, 0.45f);
                sum += square(metalPhases[i], d);
                metalPhases[i] = frac(metalPhases[i] + d);
            }
            sum = sum * 0.16666667f;
            metalLowpass += (sum - metalLowpass) * metalHighpassCoef;
            return 1.6f * (sum - metalLowpass);
        }
        if (P.noiseType == drum::NoiseType::crackle)
        {
            float e = random();
            // The second draw happens only when a crackle fires, so the number of draws per sample
            // varies.
            if (std::fabs(e) < crackleChance)
                crackleLevel = random() * 2.5f;
            crackleLevel *= 0.55f;
            noiseLowpass += (e - noiseLowpass) * 0.5f;
            return 0.15f * noiseLowpass + crackleLevel;
        }
        return 0.0f;
    }

    void next(float& left, float& right, float& room)
    {
        float nyq = 0.45f * sr;
        // Amplitude and noise decays wait until the attack is complete, while pitch, filter and
        // click decays run from the first sample.
        if (attackLevel < 1.0f)
            attackLevel = std::min(attackLevel + attackStep, 1.0f);
        else
        {
            ampEnv *= ampCoef;
            noiseEnv *= noiseCoef;
        }
        pitchEnv *= pitchCoef;
        filterEnv *= filterCoef;
        clickEnv *= clickCoef;
        time += invSampleRate;

        float f1 = P.pitch * pitchRatio * std::exp2(P.pitchEnv * pitchEnv / 12.0f);
        f1 = f1 < 1.0f ? 1.0f : std::min(f1, nyq);
        float f2 = detuneRatio * f1;
        f2 = f2 < 1.0f ? 1.0f : std::min(f2, nyq);
        frequency1 = f1;
        float dt1 = f1 / sr, dt2 = f2 / sr;

        float t = 0;
        if (P.oscLevel > 0.0f)
        {
            // Oscillator 2 comes first because its output modulates the phase of oscillator 1.
            float o2 = oscillator(P.wave2, phase2, dt2);
            float q = phase1;
            if (P.fm > 0.0f)
                q = frac(phase1 + 1.2f * P.fm * o2);
            float o1 = oscillator(P.wave1, q, dt1);
            float m = (1.0f - P.mix) * o1 + P.mix * o2;
            float tone = m + P.ring * (1.4f * o1 * o2 - m);
            t = P.oscLevel * ampEnv * tone;
        }
        // Phases advance even when the oscillators are silent.
        phase1 = frac(phase1 + dt1);
        phase2 = frac(phase2 + dt2);

        float n = 0;
        if (P.noise > 0.0f)
            n = noiseSample() * P.noise * noiseEnv;
        float x = (t + n) * attackLevel;

        float fc = P.cutoff * std::exp2(7.0f * P.filterEnv * filterEnv);
        // The upper limit keeps the tangent's argument below pi/2, where it would blow up.
        fc = fc < 16.0f ? 16.0f : std::min(fc, nyq);
        float g = std::tan(3.14159265f * fc / sr);
        float k = damping;
        float a1 = 1.0f / (1.0f + g * (g + k)), a2 = g * a1, a3 = g * a2;
        float u = x - s2;
        float band = a1 * s1 + a2 * u;
        float low = s2 + a2 * s1 + a3 * u;
        // Both outputs must be computed before the states are overwritten, since each reads the
        // old s1 and s2.
        s1 = 2.0f * band - s1;
        s2 = 2.0f * low - s2;
        float y = x;
        if (P.filterType == drum::FilterType::lowpass)
            y = low;
        else if (P.filterType == drum::FilterType::bandpass)
            y = bandGain * band;
        else if (P.filterType == drum::FilterType::highpass)
            y = x - k * band - low;

        // Added after the filter, so neither the attack ramp nor the cutoff affects the click.
        if (P.click > 0.0f)
            y += (0.75f + 0.25f * random()) * P.click * clickEnv * 1.3f;
        if (P.drive > 0.001f)
            y = std::tanh(y * driveGain) * driveNorm;
        if (choked)
            chokeGain *= chokeCoef;
        float s = y * gain * chokeGain;
        left = panLeft * s;
        right = panRight * s;
        room = P.room * s;

        if (attackLevel >= 1.0f)
        {
            bool alive = (P.oscLevel > 0.0f && ampEnv > 0.0001f) || (P.noise > 0.0f && noiseEnv > 0.0001f)
                      || (P.click > 0.0f && clickEnv > 0.0001f);
            // A hit whose sources have faded lives on while the filter still rings; a finished
            // choke or 12 seconds ends it regardless.
            if ((!alive && std::fabs(s1) + std::fabs(s2) <= 0.001f) || chokeGain < 0.0001f || time > 12.0f)
                active = false;
        }
    }
};
} // namespace literal
