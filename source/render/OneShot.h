#pragma once

#include "dsp/Engine.h"
#include "kit/PadParams.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

// One strike of one pad as a sampler would play it back: at the root pitch, for as long as it
// sounds, at a given velocity and seed; by default full velocity and the engine's first seed, so
// an export repeats exactly.
namespace oneshot
{
struct Setup
{
    double sampleRate = 48000.0;
    bool withRoom = false; // add the room's reverb of the pad's send
    float roomSize = 0.0f; // the room setting, 0..1
    float velocity = 1.0f; // 0..1, as the processor passes a note's velocity
    std::uint32_t seed = drum::kFirstSeed;
};

// Longest tail the room may add after the voice has ended.
constexpr double kMaxRoomTailSeconds = 30.0;

// Stereo: the voice's own output, sample for sample as the engine renders it, plus the room when
// asked for (then as long as the room is above -100 dBFS). The processor's master volume and soft
// clip are left out, so that strikes played together in a sampler add up as voices do.
juce::AudioBuffer<float> render(const drum::PadParams& params, const Setup& setup);
} // namespace oneshot
