// The message thread restores states, loads kits and moves parameters while the audio thread
// renders. Run under ThreadSanitizer in a build of its own; also a plain stress test elsewhere.
#include "plugin/TumbaloProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// The audio thread: blocks with random notes until told to stop; counts unsound samples.
struct AudioThread
{
    explicit AudioThread(TumbaloProcessor& p) : processor(p), thread([this] { run(); }) {}
    ~AudioThread()
    {
        running = false;
        thread.join();
    }

    void run()
    {
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        juce::Random rng(11);
        while (running)
        {
            midi.clear();
            midi.addEvent(juce::MidiMessage::noteOn(10, 35 + rng.nextInt(62), static_cast<juce::uint8>(100)), rng.nextInt(256));
            processor.processBlock(buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    if (!std::isfinite(buffer.getSample(c, i)) || std::fabs(buffer.getSample(c, i)) > 1.0f)
                        ++unsound;
            ++blocks;
        }
    }

    TumbaloProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 }, unsound { 0 };
    std::thread thread;
};
} // namespace

TEST(Races, StateKitAndParameterChangesWhileProcessing)
{
    TumbaloProcessor processor;
    processor.prepareToPlay(48000.0, 256);

    juce::MemoryBlock states[2];
    processor.loadKit(1);
    processor.getStateInformation(states[0]);
    processor.loadKit(3);
    processor.getStateInformation(states[1]);

    juce::Random rng(5);
    const auto& parameters = processor.getParameters();
    {
        AudioThread audio(processor);
        for (int round = 0; round < 60; ++round)
        {
            const auto& state = states[round % 2];
            processor.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
            processor.loadKit(rng.nextInt(5));
            for (int k = 0; k < 50; ++k)
                parameters[rng.nextInt(parameters.size())]->setValueNotifyingHost(rng.nextFloat());
            processor.keyboardState.noteOn(10, 38, 0.7f);
            processor.keyboardState.noteOff(10, 38, 0.0f);
        }
        while (audio.blocks < 20)
            std::this_thread::yield();
        EXPECT_EQ(audio.unsound.load(), 0);
    }
}
