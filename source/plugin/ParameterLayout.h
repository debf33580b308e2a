#pragma once

#include "dsp/PadParams.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The host's parameters: "pad", "roomSize", "gain", then one group of 28 per pad, every pad
// parameter made from its row of the pad parameter table.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// "p<pad + 1>_<id>", as hosts store it.
juce::String padParamId(int pad, drum::PadParam param);
