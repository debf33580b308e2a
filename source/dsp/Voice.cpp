#include "dsp/Voice.h"

#include "dsp/LaneMath.h"
#include "dsp/Oscillator.h"
#include "dsp/Saturation.h"
#include "dsp/VectorMath.h"
#include "dsp/VoiceRules.h"
#include "dsp/VoiceStages.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace drum
{
namespace
{
using namespace voicerules;

// Frequencies of the metal noise's six squares at colour scale 1, in Hz: inharmonic on purpose.
constexpr float kMetalFrequencies[6] = { 205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f };

constexpr float kEightyDecibels = 9.2103405f; // ln(10^4): an 80 dB fall
} // namespace

// Reads params, velocity and sampleRate, so start and setRecord call it only after setting the
// first two.
void Voice::updateCoefficients()
{
    const float sr = sampleRate;
    invSampleRate = 1.0f / sr;
    nyquistLimit = 0.45f * sr;

    // Applied once a sample, the factor falls by 80 dB over the decay time: 0.5 s at 48 kHz gives
    // exp(-9.21 / 24000), about 0.99962. The 2 ms floor keeps a decay of 0 from dividing by zero.
    ampCoef = std::exp(-kEightyDecibels / (std::max(params.decay, 0.002f) * sr));
    noiseCoef = std::exp(-kEightyDecibels / (std::max(params.noiseDecay, 0.002f) * sr));
    // Unlike the two above, these times are time constants: the factor reaches 1/e, about 37 %,
    // after pitchDecay seconds.
    pitchCoef = std::exp(-1.0f / (std::max(params.pitchDecay, 0.0005f) * sr));
    filterCoef = std::exp(-1.0f / (std::max(params.filterDecay, 0.0005f) * sr));
    clickCoef = std::exp(-1.0f / (0.0012f * sr));
    chokeCoef = std::exp(-1.0f / (kChokeFadeSeconds * sr));

    // An attack of 0.5 ms or less counts as none; start uses the same threshold to begin at full
    // level. Above it, 10 ms at 48 kHz gives steps of 1/480.
    attackStep = params.attack > 0.0005f ? 1.0f / (params.attack * sr) : 1.0f;
    detuneRatio = std::exp2(params.detune / 12.0f);

    const float r = std::clamp(params.resonance, 0.0f, 1.0f);
    // Runs from 2 at no resonance to 0.04 at full. Staying above 0 keeps the filter from ringing
    // for ever.
    damping = 2.0f - 1.96f * r;
    // The raw band output peaks at 1 / damping. This gain makes that 1.3 / sqrt(damping), so full
    // resonance peaks at 6.5 instead of 25.
    bandGain = 1.3f * std::sqrt(damping);

    // The two halves of the range serve different filters, split at 0.5 as in whiteOrClapNoise.
    // Below it the low-pass corner rises from 300 Hz to about 16.7 kHz; from 0.5 on the high-pass
    // corner rises from 100 Hz to about 7.9 kHz.
    const float c = std::clamp(params.noiseColour, 0.0f, 1.0f);
    float colourHz = c < 0.5f ? 300.0f * std::exp2(2.0f * c * 5.8f) : 100.0f * std::exp2(2.0f * (c - 0.5f) * 6.3f);
    colourHz = std::min(colourHz, 0.45f * sr);
    colourCoef = 1.0f - std::exp(-kTwoPi * colourHz / sr);

    metalScale = 0.5f + 1.5f * c;
    metalHighpassCoef = 1.0f - std::exp(-3769.9114f / sr); // 2 pi 600 Hz
    // From 30 crackles a second at colour 0 to 7680 at colour 1, divided by the rate to give a
    // chance per sample; at 48 kHz the lowest is 0.000625.
    crackleChance = std::min(1.0f, 30.0f * std::exp2(8.0f * c) / sr);
    // The cap keeps each increment under half a cycle, the most the band-limited square accepts.
    for (int i = 0; i < 6; ++i)
        metalIncrements[i] = std::min(kMetalFrequencies[i] * metalScale / sr, 0.45f);

    driveGain = 1.0f + 14.0f * params.drive;
    // Scales an input of 1 back to an output of 1 at any drive, so more drive bends the wave
    // without raising its peak.
    driveNorm = 1.0f / saturate(driveGain);

    const float s = params.velocity;
    const float v = velocity;
    // The velocity setting blends between a constant 1 and the square of the velocity: at velocity
    // 0.5, a setting of 1 gives 0.25 and a setting of 0.5 gives 0.625.
    gain = std::pow(10.0f, params.level / 20.0f) * (s * (v * v) + (1.0f - s));

    // Constant-power panning over a quarter circle. The factor of sqrt(2) puts both sides at 1 in
    // the centre; hard left gives 1.414 and 0.
    const float angle = params.pan < -1.0f ? 0.0f : params.pan > 1.0f ? kPi / 2.0f : (params.pan + 1.0f) * kPi / 4.0f;
    panLeft = 1.41421356f * std::cos(angle);
    panRight = 1.41421356f * std::sin(angle);

    // Rates, detune and damping may have changed: the cached increments and filter are stale.
    frequencyKey = -1.0f;
    cutoffKey = -1.0f;
}

void Voice::start(int padIndex, const PadParams& padParams, float strikeVelocity, float strikePitchRatio,
                  std::uint32_t seed, std::uint64_t startOrder)
{
    pad = padIndex;
    velocity = std::min(strikeVelocity, 1.0f);
    padRecord = padParams;
    // Kept in the voice so that setRecord can shape a changed record with the same draws.
    strikeDraws = drawsForStrike(seed);
    params = shapedForStrike(padRecord, velocity, strikeDraws);
    pitchRatio = strikePitchRatio;
    order = startOrder;
    rngState = seed != 0 ? seed : kDefaultSeed; // xorshift would stay at 0 forever

    phase1 = 0.0f;
    phase2 = 0.0f;
    std::fill(std::begin(metalPhases), std::end(metalPhases), 0.0f);

    // With no attack the level is full from the first sample; otherwise attackStep raises it from
    // 0.
    attackLevel = params.attack > 0.0005f ? 0.0f : 1.0f;
    ampEnv = noiseEnv = pitchEnv = filterEnv = clickEnv = chokeGain = 1.0f;
    time = 0.0f;
    svfState1 = svfState2 = noiseLowpass = metalLowpass = crackleLevel = 0.0f;

    active = true;
    choked = false;
    // Comes last because it reads the shaped params and velocity; it also voids the cached
    // frequency and cutoff of the previous strike.
    updateCoefficients();
}

// Swaps the record under a sounding strike. Velocity and draws stay, so the strike keeps its own
// random offsets, and phases, envelopes, filter states and the random sequence run on without a
// restart.
void Voice::setRecord(const PadParams& record)
{
    padRecord = record;
    params = shapedForStrike(padRecord, velocity, strikeDraws);
    updateCoefficients();
}

void Voice::updateFrequencies(float f1)
{
    frequencyKey = f1;
    stages::phaseIncrements(f1, detuneRatio, nyquistLimit, sampleRate, phaseIncrement1, phaseIncrement2);
}

void Voice::updateFilter(float cutoffHz)
{
    cutoffKey = cutoffHz;
    stages::filterCoefficients(std::tan(kPi * cutoffHz / sampleRate), damping, svfA1, svfA2, svfA3);
}

float Voice::whiteOrClapNoise(float now)
{
    float result = stages::colouredNoise(nextRandom(), noiseLowpass, colourCoef, params.noiseColour < 0.5f);
    if (params.noiseType == NoiseType::clap && now < kClapBurstEnd)
        result *= clapBurst(now);
    return result;
}

float Voice::metalNoise()
{
    float raw;
    metalChunk(&raw, 1);
    return raw;
}

float Voice::crackleNoise()
{
    const float e = nextRandom();
    const bool crackles = std::fabs(e) < crackleChance;
    stages::crackleLevel(crackleLevel, crackles, crackles ? nextRandom() : 0.0f);
    stages::noiseLowpass(e, noiseLowpass, stages::kCrackleLowpass);
    return stages::crackle(noiseLowpass, crackleLevel);
}

float Voice::noiseSample()
{
    switch (params.noiseType)
    {
        case NoiseType::white:
        case NoiseType::clap: return whiteOrClapNoise(time);
        case NoiseType::metal: return metalNoise();
        case NoiseType::crackle: return crackleNoise();
    }
    return 0.0f;
}

namespace
{
// The metal noise over n samples: the six squares side by side in one vector (the last two lanes
// idle, at a phase and increment that keep them finite), so their phases step as one chain; the
// sum adds them in order. Every correction is computed: six squares are near an edge too often for
// a branch on it to pay.
[[gnu::always_inline]] inline void metalBody(float* phases, const float* increments, float& lowpass, float highpassCoef,
                                             float* raw, int n)
{
    using namespace lanemath;
    F8 phase = splat(0.25f), increment = splat(0.0f), dt = splat(0.1f);
    for (int i = 0; i < 6; ++i)
    {
        phase[i] = phases[i];
        increment[i] = dt[i] = increments[i];
    }
    float held = lowpass;
    for (int j = 0; j < n; ++j)
    {
        const F8 square = bandLimitedSquare(phase, dt);
        phase = wrapPhase(phase + increment);
        const float sum = 0.0f + square[0] + square[1] + square[2] + square[3] + square[4] + square[5];
        raw[j] = stages::metalFromSquares(sum, held, highpassCoef);
    }
    lowpass = held;
    for (int i = 0; i < 6; ++i)
        phases[i] = phase[i];
}

#if TUMBALO_AVX2_PATH
// Built for AVX2 by inlining the body, so that no vector crosses a call.
__attribute__((target("avx2"))) void metalAvx2(float* phases, const float* increments, float& lowpass,
                                               float highpassCoef, float* raw, int n)
{
    metalBody(phases, increments, lowpass, highpassCoef, raw, n);
}
#endif
} // namespace

void Voice::metalChunk(float* raw, int n)
{
#if TUMBALO_AVX2_PATH
    if (path != vecmath::Path::scalar)
        return metalAvx2(metalPhases, metalIncrements, metalLowpass, metalHighpassCoef, raw, n);
#endif
    // Without AVX2 a vector of eight is two registers, and one sample's six squares fill them less
    // well than a chunk of one square's samples: the six phases step side by side, each its own chain,
    // then each square runs over the chunk; the sum still adds them in order.
    float phases[6][kRenderChunk], increments[6][kRenderChunk], squares[6][kRenderChunk];
    float phase[6];
    std::copy(std::begin(metalPhases), std::end(metalPhases), phase);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < 6; ++i)
        {
            phases[i][j] = phase[i];
            increments[i][j] = metalIncrements[i];
            phase[i] = wrapPhase(phase[i] + metalIncrements[i]);
        }
    std::copy(phase, phase + 6, std::begin(metalPhases));
    for (int i = 0; i < 6; ++i)
        bandLimitedSquares<lanemath::F4>(phases[i], increments[i], squares[i], n);

    float lowpass = metalLowpass;
    for (int j = 0; j < n; ++j)
    {
        float sum = 0.0f;
        for (int i = 0; i < 6; ++i)
            sum += squares[i][j];
        raw[j] = stages::metalFromSquares(sum, lowpass, metalHighpassCoef);
    }
    metalLowpass = lowpass;
}

// Given phases, it steps a copy of them in the same loop as the random draws and stores the end
// values in phase1 and phase2. With a null pointer those two members stay untouched.
void Voice::noiseChunk(const float* times, float* raw, float* clickDraws, const PhaseSteps* phases,
                       const std::uint32_t* drawn, int n)
{
    if (phases == nullptr)
        return noiseOver(
            times, raw, clickDraws, [](int) {}, drawn, n);
    PhaseSteps running = *phases;
    noiseOver(
        times, raw, clickDraws, [&running](int j) { running.step(j); }, drawn, n);
    phase1 = running.phase1;
    phase2 = running.phase2;
}

template <typename PerSample>
void Voice::noiseOver(const float* times, float* raw, float* clickDraws, PerSample alongside,
                      const std::uint32_t* drawn, int n)
{
    const bool noiseOn = params.noise > 0.0f;
    const bool clickOn = params.click > 0.0f;
    // With the noise off or metallic, no noise draw comes between two click draws.
    if (!noiseOn || params.noiseType == NoiseType::metal)
    {
        if (noiseOn)
            metalChunk(raw, n);
        else
            std::fill(raw, raw + n, 0.0f);
        for (int j = 0; j < n; ++j)
        {
            clickDraws[j] = clickOn ? nextRandom(drawn) : 0.0f;
            alongside(j);
        }
        return;
    }
    if (params.noiseType == NoiseType::crackle)
    {
        for (int j = 0; j < n; ++j)
        {
            raw[j] = crackleNoise(); // its draws vary, so none were drawn ahead
            clickDraws[j] = clickOn ? nextRandom() : 0.0f;
            alongside(j);
        }
        return;
    }
    if (params.noiseType != NoiseType::white && params.noiseType != NoiseType::clap)
    {
        std::fill(raw, raw + n, 0.0f); // an unknown kind makes no noise and no draw
        for (int j = 0; j < n; ++j)
        {
            clickDraws[j] = clickOn ? nextRandom(drawn) : 0.0f;
            alongside(j);
        }
        return;
    }
    // White noise as whiteOrClapNoise draws and filters it, the clap's bursts applied after.
    const bool colourLow = params.noiseColour < 0.5f;
    float lowpass = noiseLowpass;
    for (int j = 0; j < n; ++j)
    {
        raw[j] = stages::colouredNoise(nextRandom(drawn), lowpass, colourCoef, colourLow);
        clickDraws[j] = clickOn ? nextRandom(drawn) : 0.0f;
        alongside(j);
    }
    noiseLowpass = lowpass;
    if (params.noiseType == NoiseType::clap)
        for (int j = 0; j < n && times[j] < kClapBurstEnd; ++j)
            raw[j] *= clapBurst(times[j]);
}

void Voice::nextSample(float& left, float& right, float& room)
{
    const PadParams& p = params;

    stepEnvelopes(envelopes());

    const float f1 = stages::limitFrequency(
        p.pitch * pitchRatio * sweepFactor(stages::pitchSweep(p.pitchEnv, pitchEnv)), nyquistLimit);
    frequency1 = f1;
    if (f1 != frequencyKey)
        updateFrequencies(f1);
    const float dt1 = phaseIncrement1;
    const float dt2 = phaseIncrement2;

    float tone = 0.0f;
    if (p.oscLevel > 0.0f)
    {
        const float o2 = oscillator(p.wave2, phase2, dt2);
        const float q = p.fm > 0.0f ? frac(phase1 + stages::fmDepth(p.fm) * o2) : phase1; // phase modulation
        const float o1 = oscillator(p.wave1, q, dt1);
        tone = stages::tone(o1, o2, p.mix, p.ring, p.oscLevel, ampEnv);
    }
    phase1 = wrapPhase(phase1 + dt1);
    phase2 = wrapPhase(phase2 + dt2);

    float noise = 0.0f;
    if (p.noise > 0.0f)
        noise = stages::noise(noiseSample(), p.noise, noiseEnv);

    const float x = stages::filterInput(tone, noise, attackLevel);

    const float cutoffHz = stages::limitCutoff(
        p.cutoff * sweepFactor(stages::cutoffSweep(stages::cutoffDepth(p.filterEnv), filterEnv)), nyquistLimit);
    if (cutoffHz != cutoffKey)
        updateFilter(cutoffHz);
    float band, low;
    stages::filterStep(x, svfA1, svfA2, svfA3, svfState1, svfState2, band, low);

    float y = x; // any unknown mode passes the signal through; the filter state still runs
    switch (p.filterType)
    {
        case FilterType::lowpass: y = low; break;
        case FilterType::bandpass: y = stages::bandpass(band, bandGain); break;
        case FilterType::highpass: y = stages::highpass(x, band, low, damping); break;
    }

    if (p.click > 0.0f)
        y += stages::click(nextRandom(), p.click, clickEnv);

    if (stages::driveIsOn(p.drive))
        y = stages::driveOut(saturate(stages::driveIn(y, driveGain)), driveNorm);

    const float s = stages::signal(y, gain, chokeGain);
    left = panLeft * s;
    right = panRight * s;
    room = p.room * s; // after level, velocity and choke, but not panned

    const stages::EndTest endTest { p.oscLevel > 0.0f, p.noise > 0.0f, p.click > 0.0f };
    if (endTest.endsAfter(attackLevel, ampEnv, noiseEnv, clickEnv, stages::filterIsQuiet(svfState1, svfState2),
                          chokeGain, time))
        active = false;
}
} // namespace drum
