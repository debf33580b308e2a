#pragma once

#include <juce_core/juce_core.h>

// Value-to-text conversions of the parameters, one per unit. Each takes the value in the
// parameter's own units and a maximum length (ignored), as the framework's attributes expect.
namespace valuetext
{
juce::String percentText(float value, int maxLength);
juce::String hertzText(float value, int maxLength);
juce::String semitoneText(float value, int maxLength);
juce::String secondsText(float value, int maxLength);
juce::String mixText(float value, int maxLength);
juce::String colourText(float value, int maxLength);
juce::String octaveText(float value, int maxLength);
juce::String decibelText(float value, int maxLength);
juce::String panText(float value, int maxLength);
} // namespace valuetext
