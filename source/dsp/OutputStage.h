#pragma once

#include "dsp/RoomReverb.h"
#include "dsp/Saturation.h"

#include <cmath>

// How the voices' sums become the output: the shared room, the master volume and the soft clip.
// The exports use the same room and tell samplers the same level.
namespace drum::outputstage
{
// A room tail ends once everything the room holds is below this (-140 dBFS, which keeps what the
// end takes from the output below -120 dBFS); the output is then exactly zero until the next strike.
constexpr float kRoomFloor = 1.0e-7f;

constexpr double kGainRampSeconds = 0.02;
constexpr float kHeadroom = 0.6f; // the soft clip starts well below full scale

// The soft clip: tanh, within an ulp of the exact value. The output stage runs it over whole
// blocks (vecmath::saturate), with the same result for every sample.
inline float softClip(float x) { return saturate(x); }

// The master volume as a factor: 0 at -100 dB and below.
inline float gainFactor(float decibels) { return decibels > -100.0f ? std::pow(10.0f, decibels / 20.0f) : 0.0f; }

// The reverb of the room setting (0..1): wet only, since the dry sound is the voices' own sum.
inline RoomSettings roomSettings(float roomSize)
{
    RoomSettings settings;
    settings.roomSize = 0.3f + 0.65f * roomSize;
    settings.damping = 0.45f;
    settings.wetLevel = 0.9f;
    settings.dryLevel = 0.0f;
    settings.width = 1.0f;
    settings.freezeMode = 0.0f;
    return settings;
}
} // namespace drum::outputstage
