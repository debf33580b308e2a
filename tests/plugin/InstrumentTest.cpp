// The instrument driven directly gives the plug-in's output sample for sample: the plug-in only
// translates the host's buffers, MIDI and parameters.
#include "dsp/Instrument.h"
#include "SetParameter.h"
#include "dsp/OutputStage.h"
#include "plugin/TumbaloProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// One beat at 120 bpm lasts 24000 samples, and a quarter of that is 6000. This is no multiple of
// the block length, so strikes fall at changing offsets within the blocks.
constexpr int kSixteenth = 6000;                                                      // at 120 bpm
constexpr int kSteps = 64;                                                            // four bars
// Integer division: (384000 + 96000) / 512 is 937.5, so 937 blocks are played and the last half
// block is dropped.
constexpr int kBlocks = (kSteps * kSixteenth + 2 * static_cast<int>(kRate)) / kBlock; // and 2 s of tail

// One strike of the groove, with its velocity on the MIDI scale up to 127.
struct Hit
{
    int position; // sample from the start
    int pad;
    int velocity;
};

// A groove over the first kit: strikes fall inside blocks, some at the same sample, with ghost
// notes, an open hat choking into closed ones and a fill of toms.
std::vector<Hit> groove()
{
    // Filled step by step, so positions never decrease. The playing loop relies on this, as it
    // walks the list once.
    std::vector<Hit> hits;
    for (int step = 0; step < kSteps; ++step)
    {
        const auto hit = [&](int pad, int velocity) { hits.push_back({ step * kSixteenth, pad, velocity }); };
        // Steps 0, 8 and 10 of each bar.
        if (step % 8 == 0 || step % 16 == 10)
            hit(drum::bassdrum, 120);
        if (step % 8 == 4)
            hit(drum::snare, 110);
        // The open hat takes the place of the closed one on this step; the next closed hat, two
        // steps later, is the one that chokes it.
        if (step % 16 == 14)
        {
            hit(drum::snare, 40);
            hit(drum::hihatOpen, 90);
        }
        else if (step % 2 == 0 && step < 56)
            hit(drum::hihatClosed, step % 4 == 0 ? 95 : 60);
        // The last eight steps alternate between two toms, while the closed hat has stopped.
        if (step >= 56)
            hit(step % 2 == 0 ? drum::tomMid : drum::tomLow, 100);
        if (step % 32 == 0)
            hit(drum::cymbal, 100);
        if (step == 20 || step == 52)
            hit(drum::rimshot, 80);
        if (step == 36)
            hit(drum::clap, 127);
        if (step == 44)
            hit(drum::zap, 70);
        if (step == 50)
            hit(drum::cowbell, 90);
    }
    return hits;
}

// Automation between blocks: the master volume and the room move while the groove plays.
struct Change
{
    int block;
    const char* id;
    float value;
};
// Block 420 starts at sample 215040 and the last strike falls at 378000, so each change happens
// while strikes are still coming.
constexpr Change kChanges[] = { { 200, "gain", -6.0f }, { 300, "roomSize", 0.8f }, { 420, "gain", 2.0f } };

// One way of running the plug-in. Bit n of the mask stands for pad n.
struct Case
{
    const char* name;
    Edition edition;
    bool mono;
    std::uint32_t ownOutputs; // pads on their own output
};

// Reads the value in the parameter's own units, so the gain comes in decibels.
float raw(TumbaloProcessor& processor, const char* id)
{
    return processor.getParameterState().getRawParameterValue(id)->load();
}

// Takes the channel count from the current bus layout, so the layout must be set before the call.
juce::AudioBuffer<float> bufferFor(TumbaloProcessor& processor)
{
    juce::AudioBuffer<float> buffer(processor.getTotalNumOutputChannels(), kBlock);
    buffer.clear();
    return buffer;
}

// Compares bit patterns, not numbers: even 0.0 and -0.0 count as different. Both buffers must hold
// at least kBlock samples.
bool sameBits(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel)
{
    return std::memcmp(a.getReadPointer(channel), b.getReadPointer(channel), sizeof(float) * kBlock) == 0;
}
} // namespace

// Two renderings run side by side, block by block: the plug-in gets MIDI and parameter changes,
// the instrument gets the matching direct calls. They must agree in every channel of every block,
// since a small deviation could otherwise carry on in the reverberation.
TEST(Instrument, DrivenDirectlyGivesThePluginsOutputForAGrooveWithTheRoomRinging)
{
    const Case cases[] = {
        { "stereo", Edition::stereo, false, 0 },
        { "mono", Edition::stereo, true, 0 },
        { "multi, four pads on their own outputs", Edition::multiOutput, false,
          1u << drum::bassdrum | 1u << drum::snare | 1u << drum::hihatClosed | 1u << drum::cymbal },
    };
    const auto hits = groove();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TumbaloProcessor processor(c.edition);
        if (c.mono)
        {
            // The layout is changed before prepareToPlay, so the processor prepares for the
            // channels it will really render.
            auto layout = processor.getBusesLayout();
            layout.outputBuses.getReference(0) = juce::AudioChannelSet::mono();
            ASSERT_TRUE(processor.setBusesLayout(layout));
        }
        processor.getOutputAssignment().setOwnOutputs(c.ownOutputs);
        processor.prepareToPlay(kRate, kBlock);

        const juce::ScopedNoDenormals noDenormals; // as the processor renders
        drum::Instrument instrument;
        // The starting values come from the processor, so both sides begin with the same room and
        // gain. The gain is turned from decibels into a factor first.
        instrument.prepare(kRate, kBlock, raw(processor, "roomSize"),
                           drum::outputstage::gainFactor(raw(processor, "gain")));
        // Copying the pad settings once is enough, because the changes during the groove touch
        // only the gain and the room.
        for (int pad = 0; pad < drum::kNumPads; ++pad)
            instrument.getEngine().pads[pad] = processor.getPadParameters().record(pad);

        auto pluginOut = bufferFor(processor);
        auto instrumentOut = bufferFor(processor);
        const int channels = pluginOut.getNumChannels();
        // Mono gives 1 channel, stereo 2, and the multi-output edition 2 + 2 * 12 = 26. The
        // pointers below rely on these numbers.
        ASSERT_EQ(channels, (c.mono ? 1 : 2) + (c.edition == Edition::multiOutput ? 2 * drum::kNumPads : 0));
        drum::InstrumentOutputs outputs;
        outputs.left = instrumentOut.getWritePointer(0);
        // A null right channel marks mono output.
        outputs.right = c.mono ? nullptr : instrumentOut.getWritePointer(1);
        for (int pad = 0; pad < drum::kNumPads; ++pad)
            if ((c.ownOutputs & (1u << pad)) != 0)
            {
                // Pad n owns channels 2 + 2n and 3 + 2n, so pad 3 uses 8 and 9. The channels of
                // other pads get no pointer and stay cleared, and the comparison then requires the
                // plug-in to leave them silent too.
                outputs.padLeft[pad] = instrumentOut.getWritePointer(2 + 2 * pad);
                outputs.padRight[pad] = instrumentOut.getWritePointer(3 + 2 * pad);
            }

        std::vector<float> peak(static_cast<std::size_t>(channels), 0.0f);
        // Kept across blocks: each block takes up where the one before it stopped.
        auto next = hits.begin();
        for (int block = 0; block < kBlocks; ++block)
        {
            // Changes are made before either side renders the block, so both apply them from the
            // same sample on.
            for (const auto& change : kChanges)
                if (change.block == block)
                {
                    // The instrument then gets the value read back from the parameter, not the
                    // table's number, so any rounding to the parameter's step reaches both sides.
                    setInOwnUnits(processor.getParameterState(), change.id, change.value);
                    if (std::strcmp(change.id, "gain") == 0)
                        instrument.setGain(drum::outputstage::gainFactor(raw(processor, "gain")));
                    else
                        instrument.setRoomSize(raw(processor, "roomSize"));
                }

            juce::MidiBuffer midi;
            // The instrument's order of calls: begin the block with its outputs, strike at rising
            // offsets, then finish it.
            instrument.beginBlock(outputs, kBlock);
            // The end is exclusive: a strike exactly on a block boundary belongs to the next
            // block, at offset 0.
            for (; next != hits.end() && next->position < (block + 1) * kBlock; ++next)
            {
                // The strike at 6000 falls into block 11, which starts at 5632, so its offset is
                // 368.
                const int at = next->position - block * kBlock;
                midi.addEvent(juce::MidiMessage::noteOn(10, drum::kPads[next->pad].note,
                                                        static_cast<juce::uint8>(next->velocity)),
                              at);
                // The direct counterpart of the note: velocity divided by 127, and a pitch ratio
                // of 1 because the pad's own drum note plays it untransposed.
                instrument.strike(at, next->pad, static_cast<float>(next->velocity) / 127.0f, 1.0f);
            }
            instrument.finishBlock();
            processor.processBlock(pluginOut, midi);

            // Goes through all channels, including those of pads without an output of their own.
            for (int channel = 0; channel < channels; ++channel)
            {
                if (!sameBits(pluginOut, instrumentOut, channel))
                {
                    int i = 0;
                    while (pluginOut.getSample(channel, i) == instrumentOut.getSample(channel, i))
                        ++i;
                    // FAIL leaves the test at once, so the first difference is reported and not
                    // the many that would follow from it.
                    FAIL() << "block " << block << ", channel " << channel << ", sample " << i << ": "
                           << pluginOut.getSample(channel, i) << " against " << instrumentOut.getSample(channel, i);
                }
                // The largest level over the whole run, kept for the check against silence after
                // the loop.
                auto& largest = peak[static_cast<std::size_t>(channel)];
                largest = std::max(largest, pluginOut.getMagnitude(channel, 0, kBlock));
            }
        }
        // Not two silences agreeing: the groove sounded on the main output and on each pad's own.
        EXPECT_GT(peak[0], 0.1f);
        for (int pad = 0; pad < drum::kNumPads; ++pad)
            if ((c.ownOutputs & (1u << pad)) != 0)
            {
                // Looks at the left channel of the pad's pair; the right one was covered by the
                // comparison.
                EXPECT_GT(peak[static_cast<std::size_t>(2 + 2 * pad)], 0.01f) << pad;
            }
        // The room still rang when the last block ended.
        EXPECT_GT(pluginOut.getMagnitude(0, 0, kBlock), 0.0f);
    }
}
