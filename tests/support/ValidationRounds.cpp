/*
 * Drives a juce::AudioProcessor as a host would and reaches it only through the base class
 * interface. The rounds that render share one cycle: prepare, fill a MIDI buffer, process in
 * place, check the buffer, release. Random choices come from a generator seeded with a constant
 * inside the round, so the same sequence of choices is drawn on the next run. A failed ASSERT
 * leaves its round at once and skips the closing releaseResources, while a failed EXPECT is
 * recorded and the round goes on.
 */
#include "ValidationRounds.h"

#include <cmath>
#include <map>
#include <vector>

namespace validation
{
::testing::AssertionResult outputIsSound(const juce::AudioBuffer<float>& buffer)
{
    // Stops at the first bad sample, so the message names the earliest one in the lowest failing
    // channel.
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float v = buffer.getSample(c, i);
            // Exactly 1.0 and exactly 0.0 pass. Subnormals need their own test because they are
            // finite and tiny, so the first two conditions let them through.
            if (!std::isfinite(v) || std::fabs(v) > 1.0f || std::fpclassify(v) == FP_SUBNORMAL)
                return ::testing::AssertionFailure() << "sample " << i << " of channel " << c << " is " << v;
        }
    return ::testing::AssertionSuccess();
}

void addRandomNotes(juce::MidiBuffer& midi, juce::Random& rng, int samples, int count)
{
    for (int e = 0; e < count; ++e)
    {
        // nextInt needs a positive limit, so an empty block falls back to position 0. Otherwise
        // positions run from 0 to samples - 1.
        const int position = samples > 0 ? rng.nextInt(samples) : 0;
        // Notes 30 to 101. Channels below run from 1 to 16, and velocities from 1 to 127, because
        // a note-on with velocity 0 counts as a note-off in MIDI.
        const int note = 30 + rng.nextInt(72);
        if (rng.nextBool())
            midi.addEvent(
                juce::MidiMessage::noteOn(1 + rng.nextInt(16), note, static_cast<juce::uint8>(1 + rng.nextInt(127))),
                position);
        else
            midi.addEvent(juce::MidiMessage::noteOff(1 + rng.nextInt(16), note), position);
    }
}

namespace
{
int outputChannels(const juce::AudioProcessor& processor)
{
    // processBlock reads its input from and writes its output to the same buffer, so the buffer
    // needs the larger of the two channel counts.
    return std::max(processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
}
} // namespace

void ratesAndBlockSizes(juce::AudioProcessor& processor, bool releaseBetween)
{
    const double rates[] = { 1234.5678, 8000, 22050, 44100, 48000, 96000, 192000, 384000, 1234567.8 };
    const int blocks[] = { 1, 7, 17, 64, 333, 512, 1024, 4096 };
    juce::Random rng(6);
    for (double rate : rates)
        for (int block : blocks)
        {
            SCOPED_TRACE(testing::Message()
                         << rate << " Hz, blocks of " << block << (releaseBetween ? ", released" : ""));
            // On the first pass this comes before the round has prepared anything, so a release
            // without a preceding prepare is exercised too.
            if (releaseBetween)
                processor.releaseResources();
            processor.prepareToPlay(rate, block);
            juce::AudioBuffer<float> buffer(outputChannels(processor), block);
            juce::MidiBuffer midi;
            processor.processBlock(buffer, midi); // hosts like to start with an empty call
            juce::AudioBuffer<float> none(outputChannels(processor), 0);
            processor.processBlock(none, midi);
            float peak = 0.0f;
            // Renders about 8192 samples whatever the block size, but at least three blocks: size
            // 1 gives 8192 blocks, 333 gives 24, and 4096 would give 2 and is raised to 3.
            for (int n = 0; n < std::max(3, 8192 / block); ++n)
            {
                // Without this, events from earlier blocks would pile up and be sent again.
                midi.clear();
                addRandomNotes(midi, rng, block, 3);
                processor.processBlock(buffer, midi);
                ASSERT_TRUE(outputIsSound(buffer));
                // The peak is gathered over all blocks, since a single block may draw nothing but
                // note-offs and stay silent.
                peak = std::max(peak, buffer.getMagnitude(0, block));
            }
            EXPECT_GT(peak, 0.01f) << "the notes made no sound";
        }
    processor.releaseResources();
}

void randomAutomation(juce::AudioProcessor& processor, juce::AudioProcessorParameter& pad, int blocks)
{
    processor.prepareToPlay(48000.0, 32);
    const auto& parameters = processor.getParameters();
    juce::Random rng(99);
    juce::AudioBuffer<float> buffer(outputChannels(processor), 32);
    juce::MidiBuffer midi;
    for (int block = 0; block < blocks; ++block)
    {
        // The same parameter may be drawn twice in a block; the later value then stands.
        for (int k = 0; k < 10; ++k)
            parameters[rng.nextInt(parameters.size())]->setValueNotifyingHost(rng.nextFloat());
        pad.setValueNotifyingHost(rng.nextFloat()); // moves the chromatic notes
        midi.clear();
        // Two events in blocks 0, 4, 8 and so on. The blocks between carry no MIDI, so parameters
        // also move while earlier notes ring out.
        addRandomNotes(midi, rng, 32, block % 4 == 0 ? 2 : 0);
        processor.processBlock(buffer, midi);
        ASSERT_TRUE(outputIsSound(buffer)) << "block " << block;
    }
    processor.releaseResources();
}

void programSwitching(juce::AudioProcessor& processor, bool indicesOutsideTheList)
{
    juce::StringArray names;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        names.add(processor.getProgramName(i));
    // Comparing one joined string checks number, order and spelling together.
    EXPECT_EQ(names.joinIntoString("|"), "Analog-Klassik|Techno|Industrie|Weltraum|Grundklang");

    processor.prepareToPlay(44100.0, 256);
    juce::Random rng(3);
    juce::AudioBuffer<float> buffer(outputChannels(processor), 256);
    juce::MidiBuffer midi;
    // Nothing else moves a parameter here, so each program must always bring the same values.
    std::map<int, std::vector<float>> valuesOfProgram;
    for (int n = 0; n < 200; ++n)
    {
        // With five names this draws nextInt(9) - 2, that is -2 to 6: two indices too low, five
        // valid ones and two too high.
        const int program = indicesOutsideTheList ? rng.nextInt(names.size() + 4) - 2 : rng.nextInt(names.size());
        processor.setCurrentProgram(program);
        const int current = processor.getCurrentProgram();
        ASSERT_TRUE(current >= 0 && current < names.size()) << current;
        // An index outside the list must land on the nearest end: -2 gives 0 and 6 gives 4.
        EXPECT_EQ(current, juce::jlimit(0, names.size() - 1, program));

        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back(parameter->getValue());
        // emplace keeps an existing entry, so `known` points at the values from the program's
        // first visit and `first` is true only on that visit. Later visits are compared with it
        // exactly.
        const auto [known, first] = valuesOfProgram.emplace(current, values);
        EXPECT_TRUE(first || known->second == values) << "program " << current << " came back with other values";

        midi.clear();
        addRandomNotes(midi, rng, 256, 2);
        processor.processBlock(buffer, midi);
        ASSERT_TRUE(outputIsSound(buffer));
    }
    // Each program must have come up at least once. This also keeps operator[] below from
    // inserting empty entries, which would make the comparison meaningless.
    ASSERT_EQ(valuesOfProgram.size(), static_cast<size_t>(names.size()));
    // Compares each program with the first only; two later programs with equal values would not
    // show here.
    for (int k = 1; k < names.size(); ++k)
        EXPECT_NE(valuesOfProgram[k], valuesOfProgram[0]) << "program " << k << " sounds like the first";
    processor.releaseResources();
}

void stateRoundTrip(juce::AudioProcessor& source, juce::AudioProcessor& restored)
{
    juce::Random rng(17);
    for (auto* parameter : source.getParameters())
        parameter->setValueNotifyingHost(rng.nextFloat());
    // The program is chosen between two rounds of random values, so the saved state holds program
    // 3 with roughly a third of the parameters edited on top.
    source.setCurrentProgram(3);
    for (auto* parameter : source.getParameters())
        if (rng.nextInt(3) == 0)
            parameter->setValueNotifyingHost(rng.nextFloat());

    // Stepped parameters keep the value they snap to, which a host may only learn from the next
    // state: one save and restore settles what the host shows.
    juce::MemoryBlock saved;
    source.getStateInformation(saved);
    source.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    source.getStateInformation(saved);

    restored.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    const auto& a = source.getParameters();
    const auto& b = restored.getParameters();
    // Must hold before the loop, which indexes both lists with the same i.
    ASSERT_EQ(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i)
        EXPECT_EQ(b[i]->getValue(), a[i]->getValue()) << a[i]->getName(100);
    EXPECT_EQ(restored.getCurrentProgram(), source.getCurrentProgram());

    juce::MemoryBlock again;
    restored.getStateInformation(again);
    EXPECT_EQ(again, saved);
}

void textsReadBack(juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto name = parameter->getName(100);
        for (float normalised : { 0.0f, parameter->getDefaultValue(), 1.0f })
            EXPECT_TRUE(parameter->getText(normalised, 100).isNotEmpty()) << name << " at " << normalised;
        // The read-back check is for continuous parameters; stepped ones and switches have had
        // their three texts checked above.
        if (parameter->isDiscrete() || parameter->isBoolean())
            continue;
        // 21 points from 0 to 1 in steps of 0.05.
        for (int k = 0; k <= 20; ++k)
        {
            const auto text = parameter->getText(static_cast<float>(k) / 20.0f, 100);
            const float back = parameter->getValueForText(text);
            // Compares texts and not values, because a text is rounded: `back` may differ from the
            // value that was shown as long as it is displayed the same way.
            EXPECT_EQ(parameter->getText(back, 100), text) << name << " reads \"" << text << "\" back as " << back;
        }
    }
}

void monoAndStereoOnly(juce::AudioProcessor& processor)
{
    // The main output in each layout, the pad outputs of the multi-output edition as they are.
    const auto own = processor.getBusesLayout();
    // Works on a copy, so `own` stays the layout the processor arrived with.
    const auto withMain = [&own](const juce::AudioChannelSet& set) {
        auto layout = own;
        layout.outputBuses.getReference(0) = set;
        return layout;
    };
    for (const auto& set : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() })
    {
        // The layout is set before prepareToPlay, and the buffer is sized after it, because the
        // total channel count changes with the main output.
        ASSERT_TRUE(processor.setBusesLayout(withMain(set))) << set.getDescription();
        processor.prepareToPlay(48000.0, 512);
        juce::AudioBuffer<float> buffer(processor.getTotalNumOutputChannels(), 512);
        juce::MidiBuffer midi;
        // Full velocity at sample 0, as the level is judged from this single block.
        midi.addEvent(juce::MidiMessage::noteOn(10, 38, static_cast<juce::uint8>(127)), 0);
        processor.processBlock(buffer, midi);
        EXPECT_TRUE(outputIsSound(buffer));
        EXPECT_GT(buffer.getMagnitude(0, 512), 0.05f) << set.getDescription();
        processor.releaseResources();
    }
    for (const auto& set : { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::quadraphonic() })
        EXPECT_FALSE(processor.setBusesLayout(withMain(set))) << set.getDescription();
    // Pad outputs are stereo or off.
    if (own.outputBuses.size() > 1)
    {
        auto layout = own;
        layout.outputBuses.getReference(1) = juce::AudioChannelSet::mono();
        EXPECT_FALSE(processor.setBusesLayout(layout));
        // Replaces the refused mono entry in the same copy, so only this output differs from
        // `own`.
        layout.outputBuses.getReference(1) = juce::AudioChannelSet::disabled();
        EXPECT_TRUE(processor.setBusesLayout(layout));
        // Leaves the processor in the layout it came with.
        EXPECT_TRUE(processor.setBusesLayout(own));
    }
}
} // namespace validation
