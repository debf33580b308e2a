#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

// Sets a parameter from a value in its own units, as a host would.
inline void setInOwnUnits(juce::RangedAudioParameter& parameter, float value)
{
    parameter.setValueNotifyingHost(parameter.convertTo0to1(value));
}

// The same by ID; an unknown ID fails the test.
inline void setInOwnUnits(juce::AudioProcessorValueTreeState& state, const juce::String& id, float value)
{
    auto* parameter = state.getParameter(id);
    ASSERT_NE(parameter, nullptr) << id;
    setInOwnUnits(*parameter, value);
}
