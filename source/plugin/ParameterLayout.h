#pragma once

#include "dsp/PadParams.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// The description of one per-pad parameter: name, range, value text or choices.
struct Spec
{
    juce::String name;
    juce::NormalisableRange<float> range;
    std::function<juce::String(float, int)> toText; // empty for choice parameters
    juce::StringArray choices;                      // non-empty exactly for choice parameters
    std::function<float(const juce::String&)> fromText; // reads toText's texts back; empty for choices
};

Spec specFor(drum::PadParam param);
