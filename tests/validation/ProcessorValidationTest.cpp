// What plug-in validators do to a processor: odd rates and block sizes, prepares with and without
// releases, random notes and automation, program switching, state round trips, every parameter's
// texts, bus layouts. Output must stay finite, within [-1, 1] and free of subnormals throughout.
#include "plugin/TumbaloProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
::testing::AssertionResult outputIsSound(const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float v = buffer.getSample(c, i);
            if (!std::isfinite(v) || std::fabs(v) > 1.0f || std::fpclassify(v) == FP_SUBNORMAL)
                return ::testing::AssertionFailure() << "sample " << i << " of channel " << c << " is " << v;
        }
    return ::testing::AssertionSuccess();
}

void addRandomNotes(juce::MidiBuffer& midi, juce::Random& rng, int samples, int count)
{
    for (int e = 0; e < count; ++e)
    {
        const int position = samples > 0 ? rng.nextInt(samples) : 0;
        const int note = 30 + rng.nextInt(72);
        if (rng.nextBool())
            midi.addEvent(juce::MidiMessage::noteOn(1 + rng.nextInt(16), note, static_cast<juce::uint8>(1 + rng.nextInt(127))), position);
        else
            midi.addEvent(juce::MidiMessage::noteOff(1 + rng.nextInt(16), note), position);
    }
}

juce::AudioProcessorParameterWithID& withId(juce::AudioProcessorParameter* parameter)
{
    return *dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter);
}
} // namespace

TEST(ProcessorValidation, RatesAndBlockSizes)
{
    const double rates[] = { 1234.5678, 8000, 22050, 44100, 48000, 96000, 192000, 384000, 1234567.8 };
    const int blocks[] = { 1, 7, 17, 64, 333, 512, 1024, 4096 };
    juce::Random rng(6);
    for (bool releaseBetween : { false, true })
    {
        TumbaloProcessor processor;
        for (double rate : rates)
            for (int block : blocks)
            {
                SCOPED_TRACE(testing::Message() << rate << " Hz, blocks of " << block << (releaseBetween ? ", released" : ""));
                if (releaseBetween)
                    processor.releaseResources();
                processor.prepareToPlay(rate, block);
                juce::AudioBuffer<float> buffer(2, block);
                juce::MidiBuffer midi;
                processor.processBlock(buffer, midi); // hosts like to start with an empty call
                juce::AudioBuffer<float> none(2, 0);
                processor.processBlock(none, midi);
                for (int n = 0; n < std::max(3, 8192 / block); ++n)
                {
                    midi.clear();
                    addRandomNotes(midi, rng, block, 3);
                    processor.processBlock(buffer, midi);
                    ASSERT_TRUE(outputIsSound(buffer));
                }
            }
    }
}

TEST(ProcessorValidation, RandomAutomationOfEveryKindOfParameter)
{
    TumbaloProcessor processor;
    processor.prepareToPlay(48000.0, 32);
    const auto& parameters = processor.getParameters();
    juce::Random rng(99);
    juce::AudioBuffer<float> buffer(2, 32);
    juce::MidiBuffer midi;
    for (int block = 0; block < 6000; ++block)
    {
        for (int k = 0; k < 10; ++k)
            parameters[rng.nextInt(parameters.size())]->setValueNotifyingHost(rng.nextFloat());
        parameters[0]->setValueNotifyingHost(rng.nextFloat()); // "pad", for the chromatic notes
        midi.clear();
        addRandomNotes(midi, rng, 32, block % 4 == 0 ? 2 : 0);
        processor.processBlock(buffer, midi);
        ASSERT_TRUE(outputIsSound(buffer)) << "block " << block;
    }
}

TEST(ProcessorValidation, ProgramSwitching)
{
    TumbaloProcessor processor;
    processor.prepareToPlay(44100.0, 256);
    juce::StringArray names;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        names.add(processor.getProgramName(i));
    EXPECT_EQ(names.joinIntoString("|"), "Analog-Klassik|Techno|Industrie|Weltraum|Grundklang");

    juce::Random rng(3);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    for (int n = 0; n < 200; ++n)
    {
        const int program = rng.nextInt(9) - 2; // including indices a host should not send
        processor.setCurrentProgram(program);
        const int current = processor.getCurrentProgram();
        ASSERT_TRUE(current >= 0 && current < processor.getNumPrograms()) << current;
        EXPECT_EQ(current, juce::jlimit(0, 4, program));
        midi.clear();
        addRandomNotes(midi, rng, 256, 2);
        processor.processBlock(buffer, midi);
        ASSERT_TRUE(outputIsSound(buffer));
    }
}

TEST(ProcessorValidation, StateRestoresEveryParameterAndSavesTheSameBlock)
{
    TumbaloProcessor source;
    juce::Random rng(17);
    for (auto* parameter : source.getParameters())
        parameter->setValueNotifyingHost(rng.nextFloat());
    source.loadKit(3);
    for (auto* parameter : source.getParameters())
        if (rng.nextInt(3) == 0)
            parameter->setValueNotifyingHost(rng.nextFloat());
    juce::MemoryBlock saved;
    source.getStateInformation(saved);

    TumbaloProcessor restored;
    restored.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    const auto& a = source.getParameters();
    const auto& b = restored.getParameters();
    ASSERT_EQ(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i)
        EXPECT_EQ(b[i]->getValue(), a[i]->getValue()) << withId(a[i]).paramID;
    EXPECT_EQ(restored.getCurrentKit(), 3);

    juce::MemoryBlock again;
    restored.getStateInformation(again);
    EXPECT_EQ(again, saved);
}

TEST(ProcessorValidation, EveryParameterHasTextsAndFloatTextsReadBack)
{
    TumbaloProcessor processor;
    for (auto* parameter : processor.getParameters())
    {
        const auto& id = withId(parameter).paramID;
        for (float normalised : { 0.0f, parameter->getDefaultValue(), 1.0f })
            EXPECT_TRUE(parameter->getText(normalised, 100).isNotEmpty()) << id << " at " << normalised;

        auto* ranged = dynamic_cast<juce::AudioParameterFloat*>(parameter);
        if (ranged == nullptr)
            continue;
        // Typing in the text a parameter shows gives back its value, to the text's own precision:
        // sample the range, compare in real units, allow the text's rounding (one display step).
        for (int k = 0; k <= 20; ++k)
        {
            const float normalised = static_cast<float>(k) / 20.0f;
            const float value = ranged->convertFrom0to1(normalised);
            const auto text = parameter->getText(normalised, 100);
            const float back = ranged->convertFrom0to1(parameter->getValueForText(text));
            const float shown = ranged->convertFrom0to1(parameter->getValueForText(parameter->getText(ranged->convertTo0to1(back), 100)));
            EXPECT_EQ(back, shown) << id << ": \"" << text << "\" reads back to a value that shows differently";
            const float tolerance = std::max(0.011f * std::fabs(value), 0.011f * (ranged->range.end - ranged->range.start));
            const bool neutralColour = id.endsWith("_noiseColour") && std::fabs(value - 0.5f) < 0.03f;
            EXPECT_NEAR(back, value, neutralColour ? 0.03f : tolerance) << id << ": \"" << text << "\"";
        }
    }
}

TEST(ProcessorValidation, MonoAndStereoLayoutsOnly)
{
    TumbaloProcessor processor;
    for (const auto& set : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add(set);
        ASSERT_TRUE(processor.setBusesLayout(layout)) << set.getDescription();
        processor.prepareToPlay(48000.0, 512);
        juce::AudioBuffer<float> buffer(set.size(), 512);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(10, 38, static_cast<juce::uint8>(127)), 0);
        processor.processBlock(buffer, midi);
        EXPECT_TRUE(outputIsSound(buffer));
        EXPECT_GT(buffer.getMagnitude(0, 0, 512), 0.05f) << set.getDescription();
    }
    for (const auto& set : { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::quadraphonic(),
                             juce::AudioChannelSet::disabled() })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add(set);
        EXPECT_FALSE(processor.setBusesLayout(layout)) << set.getDescription();
    }
}
