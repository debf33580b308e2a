// The built VST3 as a DAW sees it: its parameters, programs and a first note.
#include "HostedPlugin.h"

TEST(Vst3Host, LoadsWithItsParametersAndNoMidiControllerParameters)
{
    auto plugin = loadHostedPlugin();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getName(), "Tumbalo Oase");
    EXPECT_TRUE(plugin->acceptsMidi());

    // The wrapper adds a bypass switch and a program selector of its own; everything else is ours.
    int ours = 0;
    juce::StringArray extra;
    for (auto* parameter : plugin->getParameters())
    {
        const auto name = parameter->getName(100);
        if (name.startsWith("MIDI CC"))
            ADD_FAILURE() << "emulated controller parameter " << name;
        else if (parameter == plugin->getBypassParameter() || name == "Program")
            extra.add(name);
        else
            ++ours;
    }
    EXPECT_EQ(ours, 435) << "extra: " << extra.joinIntoString(", ");
    EXPECT_LE(extra.size(), 2);
    EXPECT_EQ(plugin->getNumPrograms(), 5);
    EXPECT_EQ(plugin->getProgramName(1), "Techno");
}

TEST(Vst3Host, PlaysANote)
{
    auto plugin = loadHostedPlugin();
    ASSERT_NE(plugin, nullptr);
    plugin->prepareToPlay(48000.0, 512);

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(10, 38, static_cast<juce::uint8>(120)), 64);
    plugin->processBlock(buffer, midi);

    EXPECT_EQ(buffer.getMagnitude(0, 0, 64), 0.0f);
    EXPECT_GT(buffer.getMagnitude(0, 64, 448), 0.01f);
    plugin->releaseResources();
}
