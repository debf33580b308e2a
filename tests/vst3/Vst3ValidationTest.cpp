// The validator rounds on the built VST3 through JUCE's hosting: what the wrapper, the host side's
// parameter caches and the VST3 state format add on top of the processor.
#include "HostedPlugin.h"
#include "validation/ValidationRounds.h"

namespace
{
juce::AudioProcessorParameter* findByName(juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName(100) == name)
            return parameter;
    return nullptr;
}
} // namespace

TEST(Vst3Validation, RatesAndBlockSizes)
{
    for (bool releaseBetween : { false, true })
    {
        auto plugin = loadHostedPlugin();
        ASSERT_NE(plugin, nullptr);
        validation::ratesAndBlockSizes(*plugin, releaseBetween);
    }
}

TEST(Vst3Validation, RandomAutomationOfEveryKindOfParameter)
{
    auto plugin = loadHostedPlugin();
    ASSERT_NE(plugin, nullptr);
    auto* pad = findByName(*plugin, "Pad");
    ASSERT_NE(pad, nullptr);
    validation::randomAutomation(*plugin, *pad, 3000);
}

TEST(Vst3Validation, ProgramSwitching)
{
    auto plugin = loadHostedPlugin();
    ASSERT_NE(plugin, nullptr);
    // VST3 carries the program as a normalised parameter: no index outside the list can arrive.
    validation::programSwitching(*plugin, false);
}

TEST(Vst3Validation, StateRestoresEveryParameterAndSavesTheSameBlock)
{
    auto source = loadHostedPlugin();
    auto restored = loadHostedPlugin();
    ASSERT_TRUE(source != nullptr && restored != nullptr);
    validation::stateRoundTrip(*source, *restored);
}

TEST(Vst3Validation, EveryParameterHasTextsAndTextsReadBack)
{
    auto plugin = loadHostedPlugin();
    ASSERT_NE(plugin, nullptr);
    validation::textsReadBack(*plugin);
}

TEST(Vst3Validation, MonoAndStereoLayoutsOnly)
{
    auto plugin = loadHostedPlugin();
    ASSERT_NE(plugin, nullptr);
    validation::monoAndStereoOnly(*plugin);
}

TEST(Vst3Validation, ADeactivatedOutputPlaysSilence)
{
    // A VST3 host may switch the output bus off; the plug-in must keep running and stay silent.
    auto plugin = loadHostedPlugin();
    ASSERT_NE(plugin, nullptr);
    juce::AudioProcessor::BusesLayout withoutOutput;
    withoutOutput.outputBuses.add(juce::AudioChannelSet::disabled());
    ASSERT_TRUE(plugin->setBusesLayout(withoutOutput));
    plugin->prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(2, 512);
    for (int block = 0; block < 20; ++block)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(10, 36 + block % 12, static_cast<juce::uint8>(127)), block);
        plugin->processBlock(buffer, midi);
        EXPECT_EQ(buffer.getMagnitude(0, 512), 0.0f) << "block " << block;
    }
    plugin->releaseResources();
}
