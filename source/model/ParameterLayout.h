#pragma once

#include "kit/PadParams.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The host's parameters: "pad", "roomSize", "gain", one group of the 28 sound settings per pad, then
// one group of the 8 strike settings per pad; every pad parameter made from its row of the pad
// parameter table.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// "p<pad + 1>_<id>", as hosts store it.
juce::String padParamId(int pad, drum::PadParam param);

// A pad's name as the host shows it: "3 Snare".
juce::String padDisplayName(int pad);

// What an edit of one parameter is called in the editor's history: "Cutoff auf Snare", "Raumgröße".
juce::String editName(const juce::AudioProcessorParameter& parameter);
