#pragma once

#include "kit/PadCatalogue.h"
#include "kit/PadParams.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The 12 × 28 pad parameters, looked up by ID once: a pad's record read from the parameters'
// raw values (lock-free, any thread: the audio thread never looks up by ID), and a record written
// into them as host gestures (message thread).
class PadParameters
{
public:
    explicit PadParameters(juce::AudioProcessorValueTreeState& parameters);

    // A pad's parameters as a record, choices rounded and clamped to their codes.
    drum::PadParams record(int pad) const;

    // A record as the parameters hold it once applied: every value on its parameter's grid.
    drum::PadParams asHeld(int pad, const drum::PadParams& params) const;

    // Writes a record into a pad's 28 parameters, each as a host gesture of its own.
    void apply(int pad, const drum::PadParams& params);

    // Null for a pad outside 0..11.
    juce::RangedAudioParameter* parameter(int pad, drum::PadParam param) const;

private:
    std::atomic<float>* values[drum::kNumPads][drum::kNumPadParams] {};
    juce::RangedAudioParameter* parameters[drum::kNumPads][drum::kNumPadParams] {};
};
