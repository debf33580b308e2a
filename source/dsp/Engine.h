#pragma once

#include "dsp/Voice.h"
#include "dsp/VoiceLanes.h"
#include "kit/PadCatalogue.h"
#include "kit/PadParams.h"

#include <cstdint>

namespace drum
{
// Each strike's seed is the one before plus 2^32 / golden ratio, which spreads consecutive seeds
// over 32 bits; the first strike after construction gets kFirstSeed.
constexpr std::uint32_t kSeedStep = 2654435769u;
constexpr std::uint32_t kFirstSeed = 3279777354u;

// Where the sounding voices go: each pad's dry sound to its own pair of buffers (any number of
// pads may share one pair), every pad's room send into one buffer.
struct PadOutputs
{
    float* left[kNumPads] = {};
    float* right[kNumPads] = {};
    float* room = nullptr;

    // Every pad into the same pair.
    static PadOutputs mixed(float* left, float* right, float* room) noexcept;
    // The same buffers from sample `offset` on.
    PadOutputs from(int offset) const noexcept;
};

// The twelve pad records and a pool of 24 voices. Starts voices
// (with choke groups and stealing) and renders the sounding ones. Audio thread only; no locks,
// no allocation.
class Engine
{
public:
    static constexpr int kNumVoices = 24;

    // Adds all sounding voices into the three buffers; first refreshes any voice whose pad's record
    // changed, so new settings reach sounding voices once per call. With numSamples < 1 only the
    // refresh happens.
    void render(float* left, float* right, float* room, int numSamples);
    // As render, each pad into its own pair. Returns the pads that had a voice sounding (bit p for
    // pad p), whose buffers may have changed.
    std::uint32_t render(const PadOutputs& outputs, int numSamples);

    // Strikes a pad: chokes its group, takes a free voice (or the oldest one) and starts it.
    // A pad index outside 0..11 is ignored.
    void trigger(int pad, float velocity, float pitchRatio);

    void allSoundOff();

    // Some voice is sounding.
    bool isSounding() const;

    // Silences every voice and sets the rate it runs at; rates below 8 kHz run at 8 kHz. The voices
    // take the vector path in use now (vecmath::activePath) until the next prepare.
    void prepare(float sampleRate);

    PadParams pads[kNumPads];
    Voice voices[kNumVoices];
    std::uint32_t seedCounter = kFirstSeed - kSeedStep; // the seed of the last strike
    std::uint64_t orderCounter = 0;

private:
    Voice& chooseVoice();
    void renderInLanes(Voice* const* sounding, int count, const PadOutputs& outputs, int numSamples);
    static int group(Voice* const* inOrder, int live, int widest, Voice** grouped, int* slotOf, int* groupOf,
                     int (&sizes)[VoiceLanes::kGroups]);

    vecmath::Path path = vecmath::activePath();
    VoiceLanes lanes;
};
} // namespace drum
