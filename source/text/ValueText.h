#pragma once

#include "kit/PadParamTable.h"

#include <juce_core/juce_core.h>

// Value-to-text conversions of the parameters, one per unit. Each takes the value in the
// parameter's own units and a maximum length (ignored), as the framework's attributes expect.
// Texts and readers use a decimal point whatever the process-wide locale: a host may set one.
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
juce::String centText(float value, int maxLength);
juce::String signedPercentText(float value, int maxLength);
juce::String octaveShiftText(float value, int maxLength);
juce::String octaveSpreadText(float value, int maxLength);

// The way back: each reads its own texts (and plain numbers) into a value in the parameter's units.
// Units are optional; both minus signs and a decimal comma are understood.
float percentValue(const juce::String& text);
float hertzValue(const juce::String& text);
float semitoneValue(const juce::String& text);
float secondsValue(const juce::String& text);
float mixValue(const juce::String& text);
float colourValue(const juce::String& text);
float octaveValue(const juce::String& text);
float decibelValue(const juce::String& text);
float panValue(const juce::String& text);
// The first number in the text as it stands, for units whose texts show the value itself.
float plainValue(const juce::String& text);

// A sign of its own in front of a magnitude: "+", the typographic minus, or nothing near zero.
juce::String sign(float value);

// A number with `decimals` places and a decimal point, whatever the process-wide locale.
juce::String decimal(float value, int decimals);

struct UnitTexts
{
    juce::String (*toText)(float value, int maxLength);
    float (*fromText)(const juce::String& text);
};

// The text and the reader of a unit; both null for choices, which show their names.
UnitTexts textsFor(drum::Unit unit);
} // namespace valuetext
