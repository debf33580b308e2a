// The message thread restores states, loads kits and moves parameters while the audio thread
// renders. Run under ThreadSanitizer in a build of its own; also a plain stress test elsewhere.
#include "AudioThread.h"
#include "plugin/TumbaloProcessor.h"

#include <gtest/gtest.h>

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
            processor.getKeyboardState().noteOn(10, 38, 0.7f);
            processor.getKeyboardState().noteOff(10, 38, 0.0f);
        }
        while (audio.blocks < 20)
            std::this_thread::yield();
        EXPECT_EQ(audio.unsound.load(), 0);
    }
}
