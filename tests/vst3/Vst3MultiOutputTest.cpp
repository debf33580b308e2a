// The multi-output VST3 as a DAW sees it: its outputs, a new instance playing on the main one as
// the stereo VST3 does, a pad output switched off, and its outputs adding up to what the stereo
// VST3 plays.
#include "HostedPlugin.h"

#include "kit/PadCatalogue.h"

#include <cmath>

namespace
{
constexpr int kBlock = 512;

// One hit: the index of its block, the sample offset inside that block, the MIDI note and the
// velocity. The lists below fill it by position, so the order of the fields matters.
struct Note
{
    int block, position, note, velocity;
};

// Every output channel of `blocks` blocks, each note in its block (channel 10).
juce::AudioBuffer<float> play(juce::AudioPluginInstance& plugin, const std::vector<Note>& notes, int blocks)
{
    plugin.prepareToPlay(48000.0, kBlock);
    const int channels = plugin.getTotalNumOutputChannels();
    juce::AudioBuffer<float> whole(channels, blocks * kBlock), block(channels, kBlock);
    for (int b = 0; b < blocks; ++b)
    {
        // The buffer is reused, so the previous block's output is wiped before the plug-in sees
        // it.
        block.clear();
        juce::MidiBuffer midi;
        // Notes may be listed in any order. One whose block is not below `blocks` is never sent.
        for (const auto& n : notes)
            if (n.block == b)
                midi.addEvent(juce::MidiMessage::noteOn(10, n.note, static_cast<juce::uint8>(n.velocity)), n.position);
        plugin.processBlock(block, midi);
        // Saves the block before the next call overwrites it: block 3 lands at sample 1536.
        for (int c = 0; c < channels; ++c)
            whole.copyFrom(c, b * kBlock, block, c, 0, kBlock);
    }
    plugin.releaseResources();
    return whole;
}

std::unique_ptr<juce::AudioPluginInstance> loadMulti() { return loadHostedPlugin(TUMBALO_VST3_MULTI_BUNDLE); }

// Every pad on its own output, as a session saved before pads could play on the main output
// restores: that state is the block the stereo edition saves.
void restoreStateWithOwnOutputs(juce::AudioPluginInstance& multi, juce::AudioPluginInstance& stereo)
{
    // Both instances also end up with the same parameter values, which the sample comparisons rely
    // on.
    juce::MemoryBlock state;
    stereo.getStateInformation(state);
    multi.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
}

std::vector<Note> everyPad()
{
    std::vector<Note> notes;
    // Three pads per block at staggered offsets and rising velocities. Pad 0 hits in block 0 at
    // sample 9 with velocity 50, pad 11 in block 3 at sample 460 with velocity 116, still inside
    // the 512 samples.
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        notes.push_back({ pad / 3, 41 * pad + 9, drum::kPads[pad].note, 50 + 6 * pad });
    return notes;
}
} // namespace

TEST(Vst3MultiOutput, AMainOutputAndTwelveStereoPadOutputsNamedAfterThePads)
{
    auto plugin = loadMulti();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getName(), "Tumbalo Oase Multi");
    EXPECT_EQ(plugin->getBusCount(true), 0);
    ASSERT_EQ(plugin->getBusCount(false), 1 + drum::kNumPads);
    EXPECT_EQ(plugin->getBus(false, 0)->getName(), "Output");
    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        const auto* bus = plugin->getBus(false, 1 + pad);
        EXPECT_EQ(bus->getName(), juce::String::fromUTF8(drum::kPads[pad].name));
        EXPECT_EQ(bus->getLastEnabledLayout(), juce::AudioChannelSet::stereo());
    }
}

TEST(Vst3MultiOutput, ANewInstancePlaysEveryPadOnTheMainOutputAsTheStereoEditionDoes)
{
    auto multi = loadMulti();
    auto stereo = loadHostedPlugin();
    ASSERT_TRUE(multi != nullptr && stereo != nullptr);
    const auto fromMulti = play(*multi, everyPad(), 10);
    const auto fromStereo = play(*stereo, everyPad(), 10);
    // Rules out a match between two silent renders.
    EXPECT_GT(fromStereo.getMagnitude(0, 0, fromStereo.getNumSamples()), 0.1f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < fromStereo.getNumSamples(); ++i)
            ASSERT_EQ(fromMulti.getSample(c, i), fromStereo.getSample(c, i)) << "channel " << c << " sample " << i;
    // Channels 0 and 1 are the main output; everything from 2 on belongs to pad outputs.
    for (int c = 2; c < fromMulti.getNumChannels(); ++c)
        EXPECT_EQ(fromMulti.getMagnitude(c, 0, fromMulti.getNumSamples()), 0.0f) << "channel " << c;
}

TEST(Vst3MultiOutput, APadOutputSwitchedOffPlaysOnTheMainOutputAsTheStereoEditionDoes)
{
    auto multi = loadMulti();
    auto stereo = loadHostedPlugin();
    ASSERT_TRUE(multi != nullptr && stereo != nullptr);
    // The state has to come first: without it a new instance plays its pads on the main output
    // anyway, and switching one off would prove nothing.
    restoreStateWithOwnOutputs(*multi, *stereo);
    auto layout = multi->getBusesLayout();
    layout.outputBuses.getReference(1 + drum::hihatOpen) = juce::AudioChannelSet::disabled();
    ASSERT_TRUE(multi->setBusesLayout(layout));
    // 26 channels less the two of the output switched off.
    ASSERT_EQ(multi->getTotalNumOutputChannels(), 24);

    // The second, softer hit falls at sample 2 * 512 + 400 = 1424 of the render.
    const std::vector<Note> notes = { { 0, 3, 46, 110 }, { 2, 400, 46, 60 } };
    const auto fromMulti = play(*multi, notes, 6);
    const auto fromStereo = play(*stereo, notes, 6);
    EXPECT_GT(fromStereo.getMagnitude(0, 0, fromStereo.getNumSamples()), 0.01f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < fromStereo.getNumSamples(); ++i)
            ASSERT_EQ(fromMulti.getSample(c, i), fromStereo.getSample(c, i)) << "channel " << c << " sample " << i;
    // The pad outputs still switched on must not pick up the sound.
    for (int c = 2; c < fromMulti.getNumChannels(); ++c)
        EXPECT_EQ(fromMulti.getMagnitude(c, 0, fromMulti.getNumSamples()), 0.0f) << "channel " << c;
}

TEST(Vst3MultiOutput, AllOutputsAddUpToTheStereoEditionAheadOfTheSoftClip)
{
    auto multi = loadMulti();
    auto stereo = loadHostedPlugin();
    ASSERT_TRUE(multi != nullptr && stereo != nullptr);
    restoreStateWithOwnOutputs(*multi, *stereo);
    const auto fromMulti = play(*multi, everyPad(), 10);
    const auto fromStereo = play(*stereo, everyPad(), 10);
    // Two main channels and twelve stereo pairs. Pad p has its left channel at 2 + 2 * p, so pad 0
    // starts at 2 and pad 11 at 24; the indices below depend on this.
    ASSERT_EQ(fromMulti.getNumChannels(), 26);
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        EXPECT_GT(fromMulti.getMagnitude(2 + 2 * pad, 0, fromMulti.getNumSamples()), 0.0f) << drum::kPads[pad].name;

    // The soft clip is tanh; its inverse gives back what went into it.
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < fromStereo.getNumSamples(); ++i)
        {
            // Clipped signals cannot simply be added: two parts of 0.5 clip to about 0.462 each,
            // 0.924 together, while their sum clips to tanh(1), about 0.762. So each output is
            // unclipped before it is added.
            float sum = std::atanh(fromMulti.getSample(side, i));
            for (int pad = 0; pad < drum::kNumPads; ++pad)
                sum += std::atanh(fromMulti.getSample(2 + 2 * pad + side, i));
            const float mix = std::atanh(fromStereo.getSample(side, i));
            // The relative part grows with the level, because atanh steepens towards 1 and
            // magnifies float rounding. At a mix of 0.5 the allowance is 0.00006.
            ASSERT_NEAR(sum, mix, 1.0e-5f + 1.0e-4f * std::fabs(mix)) << "side " << side << " sample " << i;
        }
    EXPECT_GT(fromStereo.getMagnitude(0, 0, fromStereo.getNumSamples()), 0.1f);
}
