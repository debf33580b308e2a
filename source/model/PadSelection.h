#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The selected pad (the "pad" parameter): the pad the editor shows and chromatic notes play.
// The one place that turns the parameter into a pad index and a MIDI note into a strike.
class PadSelection
{
public:
    explicit PadSelection(juce::AudioProcessorValueTreeState& parameters);

    // 0..11: the nearest pad (halves away from zero), clamped; a value that is not a number is pad 0.
    // Lock-free: any thread.
    int current() const;

    // Selects a pad as the host's value (message thread).
    void select(int pad);

    struct Strike
    {
        int pad = -1; // -1: the note plays nothing
        float pitchRatio = 1.0f;
    };
    // What a note-on strikes now: its drum pad, or the selected pad for a chromatic note.
    Strike strikeFor(int note) const;

private:
    juce::RangedAudioParameter& parameter;
    const std::atomic<float>& value;
};
