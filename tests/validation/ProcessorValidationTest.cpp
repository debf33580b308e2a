// The validator rounds on the processor itself (the same rounds run on the built VST3 in
// tests/vst3), plus what only the processor's own parameter types can show.
#include "ValidationRounds.h"
#include "plugin/TumbaloProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ProcessorValidation, RatesAndBlockSizes)
{
    for (bool releaseBetween : { false, true })
    {
        TumbaloProcessor processor;
        validation::ratesAndBlockSizes(processor, releaseBetween);
    }
}

TEST(ProcessorValidation, RandomAutomationOfEveryKindOfParameter)
{
    TumbaloProcessor processor;
    validation::randomAutomation(processor, *processor.getParameterState().getParameter("pad"), 6000);
}

TEST(ProcessorValidation, ProgramSwitching)
{
    TumbaloProcessor processor;
    validation::programSwitching(processor, true);
}

TEST(ProcessorValidation, StateRestoresEveryParameterAndSavesTheSameBlock)
{
    TumbaloProcessor source, restored;
    validation::stateRoundTrip(source, restored);
    EXPECT_EQ(restored.getCurrentKit(), 3);
}

TEST(ProcessorValidation, MonoAndStereoLayoutsOnly)
{
    TumbaloProcessor processor;
    validation::monoAndStereoOnly(processor);

    juce::AudioProcessor::BusesLayout withoutOutput;
    withoutOutput.outputBuses.add(juce::AudioChannelSet::disabled());
    EXPECT_FALSE(processor.setBusesLayout(withoutOutput));
}

TEST(ProcessorValidation, EveryParameterHasTextsAndFloatTextsReadBack)
{
    TumbaloProcessor processor;
    validation::textsReadBack(processor);

    // Typing in the text a parameter shows gives back its value to the text's own precision:
    // compared in real units, allowing the text's rounding (one display step).
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::AudioParameterFloat*>(parameter);
        if (ranged == nullptr)
            continue;
        const auto& id = ranged->paramID;
        for (int k = 0; k <= 20; ++k)
        {
            const float normalised = static_cast<float>(k) / 20.0f;
            const float value = ranged->convertFrom0to1(normalised);
            const auto text = parameter->getText(normalised, 100);
            const float back = ranged->convertFrom0to1(parameter->getValueForText(text));
            const float tolerance = std::max(0.011f * std::fabs(value),
                                             0.011f * (ranged->range.end - ranged->range.start));
            const bool neutralColour = id.endsWith("_noiseColour") && std::fabs(value - 0.5f) < 0.03f;
            EXPECT_NEAR(back, value, neutralColour ? 0.03f : tolerance) << id << ": \"" << text << "\"";
        }
    }
}
