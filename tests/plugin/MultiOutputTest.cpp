// The multi-output edition: each pad's dry sound on the main output or on its own stereo output,
// the room on the main one, a switched-off output folded into the main, and all of it adding up to
// the stereo mix.
#include "SetParameter.h"
#include "kit/PadCatalogue.h"
#include "plugin/TumbaloProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

struct Note
{
    // The position is in samples from the start of the note's own block, so it has to stay below
    // kBlock.
    int block, position, note, velocity;
};

// Pads count from 0 in code and from 1 in parameter ids: padId(3, "pitch") is "p4_pitch".
juce::String padId(int pad, const char* field) { return "p" + juce::String(pad + 1) + "_" + field; }

// Every output channel of `blocks` blocks, each note in its block (channel 10); `beforeBlock` runs
// ahead of each block, as automation would.
juce::AudioBuffer<float> play(TumbaloProcessor& processor, const std::vector<Note>& notes, int blocks,
                              const std::function<void(int)>& beforeBlock = {})
{
    // The channel count comes from the current layout, so a switched-off output makes the buffer
    // narrower. The block buffer is reused without being cleared: a channel that processBlock left
    // unwritten would show old content, and the tests for exact silence rely on that not
    // happening.
    const int channels = processor.getTotalNumOutputChannels();
    juce::AudioBuffer<float> whole(channels, blocks * kBlock), block(channels, kBlock);
    for (int b = 0; b < blocks; ++b)
    {
        if (beforeBlock)
            beforeBlock(b);
        juce::MidiBuffer midi;
        // Notes may come in any order, since MidiBuffer sorts its events by position. A note whose
        // block is not below `blocks` is never played.
        for (const auto& n : notes)
            if (n.block == b)
                midi.addEvent(juce::MidiMessage::noteOn(10, n.note, static_cast<juce::uint8>(n.velocity)), n.position);
        processor.processBlock(block, midi);
        for (int c = 0; c < channels; ++c)
            whole.copyFrom(c, b * kBlock, block, c, 0, kBlock);
    }
    return whole;
}

// The louder side counts, so a result of exactly 0 means that both channels are silent over the
// whole buffer.
float peakOfPair(const juce::AudioBuffer<float>& buffer, int firstChannel)
{
    return std::max(buffer.getMagnitude(firstChannel, 0, buffer.getNumSamples()),
                    buffer.getMagnitude(firstChannel + 1, 0, buffer.getNumSamples()));
}

// The main output takes channels 0 and 1, so pad 2 starts at channel 6. This holds only while
// every output is on: switching one off moves the later pads down by two channels.
int firstChannelOfPad(int pad) { return 2 + 2 * pad; }

// Works on a copy of the layout. The processor itself changes only when the result is handed to
// setBusesLayout.
juce::AudioProcessor::BusesLayout withPadOutputOff(const juce::AudioProcessor& processor, int pad)
{
    auto layout = processor.getBusesLayout();
    layout.outputBuses.getReference(1 + pad) = juce::AudioChannelSet::disabled();
    return layout;
}
} // namespace

class MultiOutputTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // All instances run at the same rate and block size, without which their outputs could not
        // be compared sample by sample.
        fresh.prepareToPlay(kRate, kBlock);
        // Most tests here are about pads on their own outputs.
        multi.getOutputAssignment().setAll(true);
        multi.prepareToPlay(kRate, kBlock);
        stereo.prepareToPlay(kRate, kBlock);
    }

    // Keeps the routing of a new instance until a test changes it, whereas `multi` has every pad
    // assigned to its own output in SetUp.
    TumbaloProcessor fresh { Edition::multiOutput };

    TumbaloProcessor multi { Edition::multiOutput };
    TumbaloProcessor stereo;
};

TEST_F(MultiOutputTest, TwelveStereoPadOutputsBesideTheMainOneThatAHostMaySwitchOff)
{
    EXPECT_EQ(multi.getName(), "Tumbalo Oase Multi");
    ASSERT_EQ(multi.getBusCount(false), 1 + drum::kNumPads);
    EXPECT_EQ(multi.getBus(false, 0)->getName(), "Output");
    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        const auto* bus = multi.getBus(false, 1 + pad);
        EXPECT_EQ(bus->getName(), juce::String::fromUTF8(drum::kPads[pad].name));
        EXPECT_EQ(bus->getDefaultLayout(), juce::AudioChannelSet::stereo());
        EXPECT_TRUE(bus->isEnabled());
    }
    // Two main channels and twelve pairs.
    EXPECT_EQ(multi.getTotalNumOutputChannels(), 26);

    auto layout = multi.getBusesLayout();
    EXPECT_TRUE(multi.checkBusesLayoutSupported(withPadOutputOff(multi, 5)));
    // The main output may be mono. It stays mono in the next check too, so the refusal there is
    // due to bus 3, which belongs to pad 2.
    layout.outputBuses.getReference(0) = juce::AudioChannelSet::mono();
    EXPECT_TRUE(multi.checkBusesLayoutSupported(layout));
    layout.outputBuses.getReference(3) = juce::AudioChannelSet::mono();
    EXPECT_FALSE(multi.checkBusesLayoutSupported(layout)) << "pad outputs are stereo or off";
}

TEST_F(MultiOutputTest, StatesCarryOverBetweenTheEditions)
{
    setInOwnUnits(stereo.getParameterState(), padId(3, "pitch"), 333.0f);
    setInOwnUnits(stereo.getParameterState(), "roomSize", 0.8f);
    juce::MemoryBlock saved;
    stereo.getStateInformation(saved);
    // A state saved by the stereo edition is loaded here and saved again. The blocks are compared
    // byte for byte, so the edition and the assignments made in SetUp must leave no trace in them.
    ASSERT_TRUE(multi.restoreState(saved.getData(), static_cast<int>(saved.getSize())));
    juce::MemoryBlock again;
    multi.getStateInformation(again);
    EXPECT_EQ(again, saved);
    EXPECT_EQ(multi.getParameters().size(), stereo.getParameters().size());
}

TEST_F(MultiOutputTest, ANewInstanceSoundsOnTheMainOutputAsTheStereoEdition)
{
    std::vector<Note> notes;
    // Three strikes in each of blocks 0 to 3, at uneven positions. The last pad gets position 454
    // and velocity 116, still inside the block and the MIDI range.
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        notes.push_back({ pad / 3, 41 * pad + 3, drum::kPads[pad].note, 50 + 6 * pad });
    const auto fromMulti = play(fresh, notes, 8);
    const auto fromStereo = play(stereo, notes, 8);
    // Exact equality, not a tolerance: with nothing assigned, both editions have to compute the
    // same mix in the same way.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < fromStereo.getNumSamples(); ++i)
            ASSERT_EQ(fromMulti.getSample(c, i), fromStereo.getSample(c, i)) << "channel " << c << " sample " << i;
    // Two silent outputs would be equal as well, so the mix must be audible for the comparison to
    // count.
    EXPECT_GT(peakOfPair(fromStereo, 0), 0.1f);
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        EXPECT_EQ(peakOfPair(fromMulti, firstChannelOfPad(pad)), 0.0f) << drum::kPads[pad].name;
}

TEST_F(MultiOutputTest, AssignmentsMoveAPadBetweenItsPairAndTheMainOutput)
{
    // The room always goes to the main output. With the sends at zero, whatever is heard there is
    // a pad's dry sound.
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        setInOwnUnits(fresh.getParameterState(), padId(pad, "room"), 0.0f);
    auto& assignment = fresh.getOutputAssignment();
    // Each call plays on in the same instance without preparing it again, so an assignment has to
    // take effect while running, even for a voice still ringing from the strike before.
    const auto snareStrike = [&] { return play(fresh, { { 0, 10, 38, 127 } }, 4); };

    assignment.setOwnOutput(drum::snare, true);
    auto out = snareStrike();
    EXPECT_EQ(peakOfPair(out, 0), 0.0f);
    EXPECT_GT(peakOfPair(out, firstChannelOfPad(drum::snare)), 0.001f);

    assignment.setOwnOutput(drum::bassdrum, true); // another pad's choice leaves the snare where it is
    assignment.setOwnOutput(drum::snare, false);
    out = snareStrike();
    EXPECT_GT(peakOfPair(out, 0), 0.001f);
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        EXPECT_EQ(peakOfPair(out, firstChannelOfPad(pad)), 0.0f) << drum::kPads[pad].name;
}

TEST_F(MultiOutputTest, EachPadSoundsOnItsOwnPairAndNowhereElse)
{
    // Without room sends the main output carries nothing at all.
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        setInOwnUnits(multi.getParameterState(), padId(pad, "room"), 0.0f);

    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        // Preparing again ends the previous pad's voice. Otherwise a long sound could still ring
        // on its own pair and break the check for silence there.
        multi.prepareToPlay(kRate, kBlock);
        const auto out = play(multi, { { 0, 10, drum::kPads[pad].note, 127 } }, 4);
        EXPECT_EQ(peakOfPair(out, 0), 0.0f) << drum::kPads[pad].name << " on the main output";
        for (int other = 0; other < drum::kNumPads; ++other)
        {
            const float peak = peakOfPair(out, firstChannelOfPad(other));
            if (other == pad)
                EXPECT_GT(peak, 0.001f) << drum::kPads[pad].name;
            else
                EXPECT_EQ(peak, 0.0f) << drum::kPads[pad].name << " on " << drum::kPads[other].name;
        }
    }
}

TEST_F(MultiOutputTest, TheRoomStaysOnTheMainOutput)
{
    setInOwnUnits(multi.getParameterState(), padId(drum::snare, "room"), 0.6f);
    const auto out = play(multi, { { 0, 0, 38, 127 } }, 8);
    // The snare's dry sound is on its own pair and nothing else was struck, so this peak is the
    // room alone.
    const float mainPeak = peakOfPair(out, 0);
    EXPECT_GT(mainPeak, 0.001f);
    EXPECT_GT(peakOfPair(out, firstChannelOfPad(drum::snare)), mainPeak) << "dry on the pad, wet on main";
    EXPECT_EQ(peakOfPair(out, firstChannelOfPad(drum::bassdrum)), 0.0f);
}

TEST_F(MultiOutputTest, APadWhoseOutputIsOffPlaysOnTheMainOutputAsInTheStereoEdition)
{
    // The snare stays assigned to its own output, but that output no longer exists for the host.
    // The assignment must then give way and the pad fall back to the main mix.
    ASSERT_TRUE(multi.setBusesLayout(withPadOutputOff(multi, drum::snare)));
    multi.prepareToPlay(kRate, kBlock);
    // 26 channels less the snare's pair.
    ASSERT_EQ(multi.getTotalNumOutputChannels(), 24);

    const std::vector<Note> notes = { { 0, 7, 38, 127 }, { 1, 300, 38, 64 } };
    const auto fromMulti = play(multi, notes, 6);
    const auto fromStereo = play(stereo, notes, 6);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < fromStereo.getNumSamples(); ++i)
            ASSERT_EQ(fromMulti.getSample(c, i), fromStereo.getSample(c, i)) << "channel " << c << " sample " << i;
    // Walks the plain channel numbers, because firstChannelOfPad no longer fits once an output is
    // missing.
    for (int c = 2; c < fromMulti.getNumChannels(); ++c)
        EXPECT_EQ(fromMulti.getMagnitude(c, 0, fromMulti.getNumSamples()), 0.0f) << "channel " << c;
}

TEST_F(MultiOutputTest, AllOutputsAddUpToTheStereoMixAheadOfTheSoftClip)
{
    // Every pad, some at once, some in the same block, with a volume change whose ramp every
    // output must follow alike.
    std::vector<Note> notes;
    // Four strikes in each of blocks 0 to 2. The two added below share one sample position in
    // block 1, where sounds from earlier strikes may still be ringing.
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        notes.push_back({ pad / 4, 37 * pad + 5, drum::kPads[pad].note, 40 + 7 * pad });
    notes.push_back({ 1, 100, 36, 127 });
    notes.push_back({ 1, 100, 38, 127 });
    // Makes a callback bound to one processor, so that both editions get the same gain change just
    // ahead of block 2. It holds a reference, so the processor has to outlive the play call.
    const auto volume = [](TumbaloProcessor& p) {
        return [&p](int block) {
            if (block == 2)
                setInOwnUnits(p.getParameterState(), "gain", -9.0f);
        };
    };
    const auto fromStereo = play(stereo, notes, 10, volume(stereo));

    // Every pad on its own output, and half of them (the room with the rest on the main output).
    for (const std::uint32_t own : { 0xfffu, 0x5a5u })
    {
        // A new instance for each mask, since the stereo reference was played from a new start as
        // well.
        TumbaloProcessor assigned(Edition::multiOutput);
        assigned.getOutputAssignment().setOwnOutputs(own);
        assigned.prepareToPlay(kRate, kBlock);
        const auto fromMulti = play(assigned, notes, 10, volume(assigned));

        // The soft clip is tanh; its inverse gives back what went into it.
        float largest = 0.0f;
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < fromStereo.getNumSamples(); ++i)
            {
                // Each output is clipped by itself, so the outputs can't be added as they are: two
                // parts of 0.5 leave as 0.462 each, 0.924 together, while the stereo mix gives
                // tanh(1) = 0.762. Undoing the clip first brings the parts back to 0.5 and their
                // sum to 1.
                float sum = std::atanh(fromMulti.getSample(side, i));
                for (int pad = 0; pad < drum::kNumPads; ++pad)
                    sum += std::atanh(fromMulti.getSample(firstChannelOfPad(pad) + side, i));
                const float mix = std::atanh(fromStereo.getSample(side, i));
                largest = std::max(largest, std::fabs(mix));
                // The allowed error grows with the level, as float rounding does: at a mix of 0.5
                // it is 6e-5.
                ASSERT_NEAR(sum, mix, 1.0e-5f + 1.0e-4f * std::fabs(mix))
                    << "own outputs " << own << ", side " << side << " sample " << i;
            }
        EXPECT_GT(largest, 0.1f) << "the mix must be loud enough to compare";
        // A pad without its bit must leave its pair at exactly 0, so its sound can't be counted
        // twice in the sum.
        for (int pad = 0; pad < drum::kNumPads; ++pad)
            EXPECT_TRUE((own & (1u << pad)) != 0 || peakOfPair(fromMulti, firstChannelOfPad(pad)) == 0.0f)
                << drum::kPads[pad].name << " on the main output, and on its own too";
    }
}
