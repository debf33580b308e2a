// A host's audio thread for tests: blocks of 256 samples with a random drum note each, rendered on a
// thread of its own from construction to destruction, counting blocks and unsound samples
// (non-finite or beyond [-1, 1]).
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <thread>

class AudioThread
{
public:
    explicit AudioThread(juce::AudioProcessor& p) : processor(p), thread([this] { run(); }) {}
    ~AudioThread()
    {
        running = false;
        thread.join();
    }

    std::atomic<int> blocks { 0 }, unsound { 0 };

private:
    void run()
    {
        const int channels = std::max(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer(channels, 256);
        juce::MidiBuffer midi;
        juce::Random rng(11);
        while (running)
        {
            midi.clear();
            midi.addEvent(juce::MidiMessage::noteOn(10, 35 + rng.nextInt(62), static_cast<juce::uint8>(100)),
                          rng.nextInt(256));
            processor.processBlock(buffer, midi);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < 256; ++i)
                    if (!std::isfinite(buffer.getSample(c, i)) || std::fabs(buffer.getSample(c, i)) > 1.0f)
                        ++unsound;
            ++blocks;
        }
    }

    juce::AudioProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
};
