#pragma once

#include "dsp/Oscillator.h"
#include "dsp/StrikeShape.h"
#include "dsp/VectorMath.h"
#include "dsp/VoiceRules.h"
#include "dsp/VoiceStages.h"
#include "dsp/VoiceState.h"
#include "kit/PadParams.h"

#include <cstdint>

namespace drum
{
// One sounding strike of one pad: its own copy of the pad's record, the coefficients derived from
// it and the running state of oscillators, noise, click, filter, drive and envelopes (VoiceState.h).
// Produces one sample of left, right and room output per call. Owns no memory; not thread-safe.
class Voice : public VoiceState<1>
{
public:
    // Derives every coefficient from params, sampleRate and velocity. Run after any of them changes.
    void updateCoefficients();

    // Begins a strike: params becomes the pad's record as this strike plays it (see StrikeShape.h).
    void start(int padIndex, const PadParams& padParams, float strikeVelocity, float strikePitchRatio,
               std::uint32_t seed, std::uint64_t startOrder);

    // New settings for the sounding strike: shaped by its velocity and draws as at its start, then
    // the coefficients follow. Phases and envelopes run on.
    void setRecord(const PadParams& record);

    // Overwrites the three outputs with this voice's next sample. Only while active.
    void nextSample(float& left, float& right, float& room);

    // Adds up to numSamples samples into the buffers, stopping early when the voice ends.
    // Returns the number of samples rendered. The same as nextSample in a loop, only faster.
    int render(float* left, float* right, float* room, int numSamples);
    static constexpr int kRenderChunk = 64; // render works in chunks of at most this many samples

    // One raw sample of the selected noise source, before noise level and envelope.
    float noiseSample();

    PadParams params;        // as this strike plays it
    PadParams padRecord;     // the pad's record it was shaped from
    StrikeDraws strikeDraws; // this strike's own chance
    float sampleRate = 48000.0f;
    float invSampleRate = 1.0f / 48000.0f;
    // The vector path its renders take: the process's when the voice is made, the engine's once
    // the engine is prepared. Never while it renders.
    vecmath::Path path = vecmath::activePath();
    int pad = 0;
    std::uint64_t order = 0;
    bool active = false;
    bool choked = false;
    float velocity = 1.0f;
    float pitchRatio = 1.0f;
    float frequency1 = 0.0f; // the first oscillator's, at the last sample rendered

    float ampCoef = 0.0f;
    float noiseCoef = 0.0f;
    float pitchCoef = 0.0f;
    float filterCoef = 0.0f;
    float clickCoef = 0.0f;
    float chokeCoef = 0.0f;
    float attackStep = 1.0f;
    float detuneRatio = 1.0f;
    float damping = 2.0f;
    float bandGain = 0.0f;
    float colourCoef = 0.0f;
    float metalScale = 1.0f;
    float metalHighpassCoef = 0.0f;
    float crackleChance = 0.0f;
    float driveGain = 1.0f;
    float driveNorm = 1.0f;
    float gain = 1.0f;
    float panLeft = 1.0f;
    float panRight = 1.0f;

    static constexpr std::uint32_t kDefaultSeed = 19088743; // used in place of a seed of 0

private:
    friend class VoiceLanes; // renders several voices side by side from their state
    // One sample's step of the envelopes, the choke and the time, before anything uses them.
    void stepEnvelopes(EnvelopeState<1>& e) const { stages::stepEnvelopes(*this, choked, e); }

    // One chunk's envelopes, choke and time, sample by sample as stepEnvelopes leaves them,
    // the random states its draws take, in order, and, where the pitch stands, its phases. The block render steps the
    // next chunk's in the loop of this one's filter, so that their serial chains overlap; never beyond one call, since
    // records, chokes and the path may change between calls.
    struct ChunkSteps
    {
        struct
        {
#define TUMBALO_VOICE_CHUNK_ARRAY(name) float name[kRenderChunk];
            TUMBALO_VOICE_ENVELOPES(TUMBALO_VOICE_CHUNK_ARRAY)
#undef TUMBALO_VOICE_CHUNK_ARRAY
        } at; // at.ampEnv[j]: the amplitude envelope at sample j
        std::uint32_t draws[2 * kRenderChunk];
        float phase1At[kRenderChunk], phase2At[kRenderChunk];
        bool stepped = false; // the envelopes and time are here
        bool drawn = false;   // the draws are here
        bool phased = false;  // the phases are here
    };
    // kRamp false: the fade-in is complete; kChoked: whether the voice is choked.
    template <bool kRamp = true, bool kChoked = true>
    void stepInto(EnvelopeState<1>& e, ChunkSteps& steps, int j) const
    {
        stages::stepEnvelopes<kRamp>(*this, kChoked && choked, e);
#define TUMBALO_VOICE_STEP_INTO(name) steps.at.name[j] = e.name;
        TUMBALO_VOICE_ENVELOPES(TUMBALO_VOICE_STEP_INTO)
#undef TUMBALO_VOICE_STEP_INTO
    }
    // How many random numbers each sample draws, where that is the same for every sample (0 where
    // it is not: the crackle draws a second number only when it crackles).
    int fixedDrawsPerSample() const
    {
        const bool noiseDraws = params.noise > 0.0f && params.noiseType != NoiseType::metal;
        if (noiseDraws && params.noiseType == NoiseType::crackle)
            return 0;
        const bool whiteOrClap = params.noiseType == NoiseType::white || params.noiseType == NoiseType::clap;
        return (noiseDraws && whiteOrClap ? 1 : 0) + (params.click > 0.0f ? 1 : 0);
    }

    // render over n <= kRenderChunk samples, from `steps` where stepped ahead, stepping the following
    // chunk's (of followingLength samples, 0 for none) ahead; returns the samples rendered.
    int renderChunk(float* left, float* right, float* room, int n, ChunkSteps& steps, ChunkSteps& following,
                    int followingLength);
    template <typename V, bool kFusedDoubling> // V: the vectors its array passes run in
    int renderChunkBody(float* left, float* right, float* room, int n, ChunkSteps& steps, ChunkSteps& following,
                        int followingLength);
#if TUMBALO_AVX2_PATH
    __attribute__((target("avx2,fma"))) int renderChunkAvx2(float* left, float* right, float* room, int n,
                                                            ChunkSteps& steps, ChunkSteps& following,
                                                            int followingLength);
#endif
    // The oscillators' phases over a chunk, running in a copy so that a loop keeps them in
    // registers: each sample's increments in, the phases it starts at out.
    struct PhaseSteps
    {
        const float* dt1;
        const float* dt2;
        float* phase1At;
        float* phase2At;
        float phase1, phase2;

        void step(int j) { step(j, dt1[j], dt2[j]); }
        void step(int j, float increment1, float increment2)
        {
            phase1At[j] = phase1;
            phase2At[j] = phase2;
            phase1 = wrapPhase(phase1 + increment1);
            phase2 = wrapPhase(phase2 + increment2);
        }
    };

    // For n samples: the noise source's raw output as noiseSample gives it (0 with the noise off),
    // times[j] being the voice's time at each, and the click's random draw (0 with the click off),
    // drawn after that sample's noise as nextSample draws it. The draws come from `drawn` where drawn
    // ahead, else from the generator. Steps the phases alongside, unless `phases` is null (stepped
    // ahead), and leaves phase1 and phase2 where they end.
    void noiseChunk(const float* times, float* raw, float* clickDraws, const PhaseSteps* phases,
                    const std::uint32_t* drawn, int n);
    template <typename PerSample>
    void noiseOver(const float* times, float* raw, float* clickDraws, PerSample alongside, const std::uint32_t* drawn,
                   int n);
    void metalChunk(float* raw, int n);
    float whiteOrClapNoise(float now);
    float metalNoise();
    float crackleNoise();

    // The next random sample drawn, or the one drawn ahead.
    float nextRandom()
    {
        rngState = voicerules::xorshift(rngState);
        return voicerules::toRandom(rngState);
    }
    float nextRandom(const std::uint32_t*& drawn)
    {
        return drawn != nullptr ? voicerules::toRandom(*drawn++) : nextRandom();
    }
    void updateFrequencies(float f1);
    void updateFilter(float cutoffHz);

    // Derived with the coefficients: the highest frequency or cutoff played, and the metal noise's
    // six phase increments.
    float nyquistLimit = 21600.0f;
    float metalIncrements[6] = {};
};
} // namespace drum
