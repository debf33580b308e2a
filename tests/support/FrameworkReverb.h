#pragma once

#include "dsp/RoomReverb.h"

#include <juce_audio_basics/juce_audio_basics.h>

// The framework's reverb set as our room is: its yardstick in the room tests and the benchmark.
inline juce::Reverb::Parameters frameworkReverbSettings(const drum::RoomSettings& settings)
{
    juce::Reverb::Parameters p;
    p.roomSize = settings.roomSize;
    p.damping = settings.damping;
    p.wetLevel = settings.wetLevel;
    p.dryLevel = settings.dryLevel;
    p.width = settings.width;
    p.freezeMode = settings.freezeMode;
    return p;
}
