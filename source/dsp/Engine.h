#pragma once

#include "dsp/PadParams.h"
#include "dsp/Voice.h"

#include <cstdint>

namespace drum
{
// The twelve pad records, the pad that chromatic notes play and a pool of 24 voices. Starts voices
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

    // Silences every voice and sets the rate it runs at; rates below 8 kHz run at 8 kHz.
    void prepare(float sampleRate);

    PadParams pads[kNumPads];
    int selectedPad = 0;
    Voice voices[kNumVoices];
    std::uint32_t seedCounter = 625341585;
    std::uint64_t orderCounter = 0;

private:
    Voice& chooseVoice();
};
} // namespace drum
