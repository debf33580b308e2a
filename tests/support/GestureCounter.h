/*
 * A listener that ignores value and processor changes and adds one whenever a gesture begins,
 * whichever parameter it is for.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Counts the gestures a host would see begin.
struct GestureCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ++gestures; }
    int gestures = 0;
};
