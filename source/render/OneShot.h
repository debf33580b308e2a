#pragma once

#include "dsp/PadParams.h"

#include <juce_audio_basics/juce_audio_basics.h>

// One strike of one pad as a sampler would play it back: full velocity, the engine's first seed
// (so an export repeats exactly), at the root pitch, for as long as it sounds.
namespace oneshot
{
struct Setup
{
    double sampleRate = 48000.0;
    bool withRoom = false; // add the room's reverb of the pad's send
    float roomSize = 0.0f; // the room setting, 0..1
};

// Longest tail the room may add after the voice has ended.
constexpr double kMaxRoomTailSeconds = 30.0;

// Stereo: the voice's own output, sample for sample as the engine renders it, plus the room when
// asked for (then as long as the room is above -100 dBFS). The processor's master volume and soft
// clip are left out, so that strikes played together in a sampler add up as voices do.
juce::AudioBuffer<float> render(const drum::PadParams& params, const Setup& setup);
} // namespace oneshot
