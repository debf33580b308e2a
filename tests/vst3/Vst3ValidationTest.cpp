// The validator rounds on the built VST3s (both editions) through JUCE's hosting: what the
// wrapper, the host side's parameter caches and the VST3 state format add on top of the processor.
#include "HostedPlugin.h"
#include "ValidationRounds.h"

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

// The bundle of the edition under test.
class Vst3Validation : public testing::TestWithParam<const char*>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load() const { return loadHostedPlugin(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Editions, Vst3Validation, testing::Values(TUMBALO_VST3_BUNDLE, TUMBALO_VST3_MULTI_BUNDLE),
                         [](const auto& info) {
                             return info.index == 0 ? std::string("Stereo") : std::string("Multi");
                         });

TEST_P(Vst3Validation, RatesAndBlockSizes)
{
    for (bool releaseBetween : { false, true })
    {
        auto plugin = load();
        ASSERT_NE(plugin, nullptr);
        validation::ratesAndBlockSizes(*plugin, releaseBetween);
    }
}

TEST_P(Vst3Validation, RandomAutomationOfEveryKindOfParameter)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    auto* pad = findByName(*plugin, "Pad");
    ASSERT_NE(pad, nullptr);
    validation::randomAutomation(*plugin, *pad, 3000);
}

TEST_P(Vst3Validation, ProgramSwitching)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    // VST3 carries the program as a normalised parameter: no index outside the list can arrive.
    validation::programSwitching(*plugin, false);
}

TEST_P(Vst3Validation, StateRestoresEveryParameterAndSavesTheSameBlock)
{
    auto source = load();
    auto restored = load();
    ASSERT_TRUE(source != nullptr && restored != nullptr);
    validation::stateRoundTrip(*source, *restored);
}

TEST_P(Vst3Validation, EveryParameterHasTextsAndTextsReadBack)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    validation::textsReadBack(*plugin);
}

TEST_P(Vst3Validation, MonoAndStereoLayoutsOnly)
{
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    validation::monoAndStereoOnly(*plugin);
}

TEST_P(Vst3Validation, DeactivatedOutputsPlaySilence)
{
    // A VST3 host may switch the outputs off; the plug-in must keep running and stay silent.
    auto plugin = load();
    ASSERT_NE(plugin, nullptr);
    auto withoutOutput = plugin->getBusesLayout();
    for (auto& bus : withoutOutput.outputBuses)
        bus = juce::AudioChannelSet::disabled();
    ASSERT_TRUE(plugin->setBusesLayout(withoutOutput));
    plugin->prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(2, 512); // what a host hands over with no output on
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
