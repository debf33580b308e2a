#pragma once

#include "SetParameter.h"
#include "kit/PadParamTable.h"
#include "model/ParameterLayout.h"
#include "plugin/TumbaloProcessor.h"

#include <gtest/gtest.h>

#include <vector>

// A processor prepared at 48 kHz for 512-sample blocks, and helpers to play it.
class ProcessorFixture : public testing::Test
{
protected:
    static constexpr double kRate = 48000.0;
    static constexpr int kBlock = 512;

    void SetUp() override { processor.prepareToPlay(kRate, kBlock); }

    struct Note
    {
        int position;
        int note;
        int velocity = 127;
    };

    // Processes one block with the given note-ons (channel 10) and returns the output.
    juce::AudioBuffer<float> play(const std::vector<Note>& notes, int samples = kBlock, int channels = 2)
    {
        juce::MidiBuffer midi;
        for (const Note& n : notes)
            midi.addEvent(juce::MidiMessage::noteOn(10, n.note, static_cast<juce::uint8>(n.velocity)), n.position);
        return process(midi, samples, channels);
    }

    juce::AudioBuffer<float> process(juce::MidiBuffer& midi, int samples = kBlock, int channels = 2)
    {
        juce::AudioBuffer<float> buffer(channels, samples);
        buffer.clear();
        processor.processBlock(buffer, midi);
        return buffer;
    }

    // Sets a parameter from a value in its own units, as a host would.
    void set(const juce::String& id, float value) { setInOwnUnits(processor.getParameterState(), id, value); }

    float raw(const juce::String& id) { return processor.getParameterState().getRawParameterValue(id)->load(); }

    static int firstNonZero(const juce::AudioBuffer<float>& buffer, int channel = 0)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample(channel, i) != 0.0f)
                return i;
        return -1;
    }

    TumbaloProcessor processor;
};
