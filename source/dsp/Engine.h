#pragma once

#include "dsp/PadCatalogue.h"
#include "dsp/PadParams.h"
#include "dsp/Voice.h"

#include <cstdint>

namespace drum
{
// Each strike's seed is the one before plus 2^32 / golden ratio, which spreads consecutive seeds
// over 32 bits; the first strike after construction gets kFirstSeed.
constexpr std::uint32_t kSeedStep = 2654435769u;
constexpr std::uint32_t kFirstSeed = 3279777354u;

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

    // Strikes a pad: chokes its group, takes a free voice (or the oldest one) and starts it.
    // A pad index outside 0..11 is ignored.
    void trigger(int pad, float velocity, float pitchRatio);

    void allSoundOff();

    // Some voice is sounding.
    bool isSounding() const;

    // Silences every voice and sets the rate it runs at; rates below 8 kHz run at 8 kHz.
    void prepare(float sampleRate);

    PadParams pads[kNumPads];
    Voice voices[kNumVoices];
    std::uint32_t seedCounter = kFirstSeed - kSeedStep; // the seed of the last strike
    std::uint64_t orderCounter = 0;

private:
    Voice& chooseVoice();
};
} // namespace drum
