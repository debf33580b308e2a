/*
 * Sends MIDI into the processor and checks the audio, the engine's voices, the pad activity
 * counters and the answers given to a host. A note on strikes a pad, which counts a hit and starts
 * a voice. The mix then passes the gain and a tanh soft clip, which the level tests undo with
 * atanh. Calls to play on one processor continue from each other, so tests that need a known start
 * prepare it again or build another instance.
 */
#include "ProcessorFixture.h"

#include "kit/FactoryKits.h"

#include <cmath>

class ProcessorTest : public ProcessorFixture
{
};

TEST_F(ProcessorTest, HostFacingAnswers)
{
    EXPECT_EQ(processor.getName(), "Tumbalo Oase");
    EXPECT_TRUE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_FALSE(processor.isMidiEffect());
    EXPECT_TRUE(processor.hasEditor());
    EXPECT_EQ(processor.getTailLengthSeconds(), 3.0);
    EXPECT_EQ(processor.getBusCount(true), 0);
    ASSERT_EQ(processor.getBusCount(false), 1);
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(processor.getBus(false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());

    // The layout has one output and no inputs, matching the processor's bus counts, so an answer
    // depends on the channel set alone.
    auto layoutWith = [](const juce::AudioChannelSet& output) {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add(output);
        return layout;
    };
    EXPECT_TRUE(processor.checkBusesLayoutSupported(layoutWith(juce::AudioChannelSet::stereo())));
    EXPECT_TRUE(processor.checkBusesLayoutSupported(layoutWith(juce::AudioChannelSet::mono())));
    EXPECT_FALSE(processor.checkBusesLayoutSupported(layoutWith(juce::AudioChannelSet::create5point1())));
    // The main output can't be switched off, unlike the pad outputs of the multi-output edition.
    EXPECT_FALSE(processor.checkBusesLayoutSupported(layoutWith(juce::AudioChannelSet::disabled())));
}

TEST_F(ProcessorTest, SilentUntilTheFirstStrike)
{
    // firstNonZero gives -1 when every sample is exactly 0, so even the faintest noise would fail
    // here.
    for (int block = 0; block < 4; ++block)
    {
        const auto out = play({});
        EXPECT_EQ(firstNonZero(out, 0), -1);
        EXPECT_EQ(firstNonZero(out, 1), -1);
    }
}

TEST_F(ProcessorTest, NoteStartsExactlyAtItsSample)
{
    const auto out = play({ { 100, 38 } });
    // Both conditions are in this one number: samples 0 to 99 are exactly 0, and the strike's own
    // first sample is not.
    EXPECT_EQ(firstNonZero(out, 0), 100);
    EXPECT_EQ(firstNonZero(out, 1), 100);
    EXPECT_EQ(processor.getPadActivity().hits(drum::snare), 1);
}

TEST_F(ProcessorTest, TheFirstStrikeSoundsTheSameHoweverOftenTheHostPrepares)
{
    // The room starts at its settings: nothing of the reverb's own defaults glides in first.
    set("p3_room", 0.8f);
    const auto once = play({ { 7, 38 } });
    TumbaloProcessor twice;
    setInOwnUnits(twice.getParameterState(), "p3_room", 0.8f);
    // Preparing twice must leave nothing behind that a single preparation would not. The samples
    // are compared exactly, so even a small glide in the room would show.
    for (int round = 0; round < 2; ++round)
        twice.prepareToPlay(kRate, kBlock);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(10, 38, static_cast<juce::uint8>(127)), 7);
    juce::AudioBuffer<float> out(2, kBlock);
    twice.processBlock(out, midi);
    for (int i = 0; i < kBlock; ++i)
        ASSERT_EQ(out.getSample(0, i), once.getSample(0, i)) << "sample " << i;
}

TEST_F(ProcessorTest, TwoNotesAtOnePositionBothStartThere)
{
    const auto out = play({ { 100, 36 }, { 100, 38 } });
    EXPECT_EQ(firstNonZero(out, 0), 100);
    EXPECT_EQ(processor.getPadActivity().hits(drum::bassdrum), 1);
    EXPECT_EQ(processor.getPadActivity().hits(drum::snare), 1);
    const auto& voices = processor.getEngine().voices;
    // The two strikes take voices 0 and 1. Both must be active before their times can be compared.
    ASSERT_TRUE(voices[0].active && voices[1].active);
    EXPECT_EQ(voices[0].time, voices[1].time) << "both ran the same 412 samples";
}

TEST_F(ProcessorTest, EveryNoteOfTheMap)
{
    // Expected pad for every note 0..127; -1 ignored, 12 the selected pad.
    int expected[128];
    // -1 and 12 are outside the pad range 0..11, so neither can be mistaken for a pad.
    std::fill(std::begin(expected), std::end(expected), -1);
    // clang-format off
    const std::pair<int, int> drums[] = { { 35, 0 }, { 36, 0 }, { 37, 1 }, { 38, 2 }, { 39, 3 },  { 40, 4 },
                                          { 41, 5 }, { 43, 5 }, { 42, 6 }, { 44, 6 }, { 45, 7 },  { 47, 7 },
                                          { 46, 8 }, { 48, 9 }, { 50, 9 }, { 49, 10 }, { 51, 10 }, { 52, 10 },
                                          { 53, 10 }, { 55, 10 }, { 57, 10 }, { 59, 10 }, { 56, 11 } };
    // clang-format on
    for (const auto& d : drums)
        expected[d.first] = d.second;
    for (int note = 60; note <= 96; ++note)
        expected[note] = 12;

    for (int note = 0; note < 128; ++note)
    {
        // A new processor for each note: the hit counters start at 0, and voice 0 is certain to
        // belong to this strike.
        TumbaloProcessor fresh;
        fresh.prepareToPlay(kRate, kBlock);
        setInOwnUnits(fresh.getParameterState(), "pad", 4.0f); // chromatic notes play the Zap
        juce::MidiBuffer midi;
        // Sent on channel 1, while most other tests use channel 10: the map does not depend on the
        // channel.
        midi.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(100)), 0);
        juce::AudioBuffer<float> buffer(2, 64);
        fresh.processBlock(buffer, midi);

        const int pad = expected[note] == 12 ? 4 : expected[note];
        // Every pad is checked, so a note that strikes the right pad and another one as well would
        // fail.
        for (int p = 0; p < drum::kNumPads; ++p)
            EXPECT_EQ(fresh.getPadActivity().hits(p), p == pad ? 1 : 0) << "note " << note << " pad " << p;
        if (pad >= 0)
        {
            EXPECT_FLOAT_EQ(fresh.getPadActivity().lastVelocity(pad), 100.0f / 127.0f) << note;
            const auto& voice = fresh.getEngine().voices[0];
            EXPECT_EQ(voice.pad, pad);
            // Twelve semitones double the pitch: 84 gives 2 and 60 gives 0.5. Drum notes play at
            // the pad's own pitch, ratio 1.
            const float ratio = expected[note] == 12 ? std::exp2((note - 72) / 12.0f) : 1.0f;
            EXPECT_FLOAT_EQ(voice.pitchRatio, ratio) << "note " << note;
        }
        else
        {
            EXPECT_EQ(firstNonZero(buffer, 0), -1) << "note " << note << " must stay silent";
        }
    }
}

TEST_F(ProcessorTest, ChromaticNotesAroundTheOwnPitch)
{
    struct Case
    {
        int note;
        float ratio;
    };
    // Whole octaves give powers of two, which a float holds exactly, so the ratios can be compared
    // without a tolerance.
    for (const Case c : { Case { 72, 1.0f }, Case { 84, 2.0f }, Case { 60, 0.5f }, Case { 96, 4.0f } })
    {
        // Clears the voices, so that voice 0 belongs to the note just played and not to an earlier
        // round.
        processor.prepareToPlay(kRate, kBlock);
        play({ { 0, c.note } });
        EXPECT_EQ(processor.getEngine().voices[0].pitchRatio, c.ratio) << c.note;
        EXPECT_EQ(processor.getEngine().voices[0].pad, 0) << "selected pad";
    }
    set("pad", 11.0f);
    // Chromatic notes follow the "pad" parameter: 72 now strikes pad 11 at its own pitch.
    processor.prepareToPlay(kRate, kBlock);
    play({ { 0, 72 } });
    EXPECT_EQ(processor.getEngine().voices[0].pad, drum::cowbell);
}

TEST_F(ProcessorTest, NoteOffAndAllNotesOffDoNotStopVoicesButAllSoundOffDoes)
{
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(10, 49, static_cast<juce::uint8>(127)), 0);
    midi.addEvent(juce::MidiMessage::noteOff(10, 49), 10);
    midi.addEvent(juce::MidiMessage::allNotesOff(10), 20);                             // controller 123
    // In MIDI a note on with velocity 0 means note off, so it must neither count as a hit nor
    // start a voice.
    midi.addEvent(juce::MidiMessage::noteOn(10, 38, static_cast<juce::uint8>(0)), 30); // velocity 0: ignored
    process(midi);
    EXPECT_TRUE(processor.getEngine().voices[0].active);
    EXPECT_EQ(processor.getPadActivity().hits(drum::snare), 0);

    // In the MIDI standard 120 is all sound off and 121 is reset all controllers. Here both have
    // to end the voices.
    for (int controller : { 120, 121 })
    {
        juce::MidiBuffer strike;
        strike.addEvent(juce::MidiMessage::noteOn(10, 49, static_cast<juce::uint8>(127)), 0);
        process(strike);
        juce::MidiBuffer stop;
        // Sent on channel 3 although the strike came on channel 10, so a stop reaches voices from
        // other channels. It takes effect at its own sample: 199 must still sound, not fall silent
        // from the start of the block.
        stop.addEvent(juce::MidiMessage::controllerEvent(3, controller, 0), 200);
        const auto out = process(stop);
        for (const auto& voice : processor.getEngine().voices)
            EXPECT_FALSE(voice.active) << "controller " << controller;
        // Only the room's tail remains after the stop: the dry sound ends at once.
        EXPECT_NE(out.getSample(0, 199), 0.0f);
    }
}

TEST_F(ProcessorTest, HitsCountEveryStrikeAndKeepTheLastVelocity)
{
    // Three strikes in a single block must count as three, not as one per block. The velocity kept
    // is that of the last, 32 / 127, about 0.252.
    play({ { 0, 38, 127 }, { 100, 38, 64 }, { 200, 38, 32 } });
    EXPECT_EQ(processor.getPadActivity().hits(drum::snare), 3);
    EXPECT_FLOAT_EQ(processor.getPadActivity().lastVelocity(drum::snare), 32.0f / 127.0f);
    EXPECT_EQ(processor.getPadActivity().hits(drum::bassdrum), 0);
}

TEST_F(ProcessorTest, MonoOutputFoldsBothSidesAndTheRoom)
{
    // The same strike, stereo and mono: mono is tanh(g (0.5 (L + R) + 0.5 (RL + RR))).
    set("p2_pan", 1.0f); // all right, so a missing fold would be silent
    TumbaloProcessor stereo;
    stereo.prepareToPlay(kRate, kBlock);
    stereo.getParameterState().getParameter("p2_pan")->setValueNotifyingHost(1.0f);

    const auto mono = play({ { 0, 38 } }, kBlock, 1);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(10, 38, static_cast<juce::uint8>(127)), 0);
    juce::AudioBuffer<float> both(2, kBlock);
    stereo.processBlock(both, midi);

    for (int i = 0; i < kBlock; ++i)
    {
        // Undoes tanh and then the factor g, here 0.6: an output of 0.2913 gives 0.3 and then 0.5.
        // Only in this linear form is mono the mean of both sides; after the clip the relation
        // would not hold.
        const float l = std::atanh(both.getSample(0, i)) / 0.6f;
        const float r = std::atanh(both.getSample(1, i)) / 0.6f;
        EXPECT_NEAR(std::atanh(mono.getSample(0, i)) / 0.6f, 0.5f * (l + r), 1e-5f) << i;
    }
    // Silence would satisfy the loop above too, so the strike has to be clearly audible.
    EXPECT_GT(mono.getMagnitude(0, 0, kBlock), 0.1f);
}

TEST_F(ProcessorTest, GainChangeRampsLinearlyOver20Ms)
{
    // A constant input would be ideal; a long bass drum is close enough when we divide it out.
    TumbaloProcessor reference;
    // Gets the same strike as the fixture's processor but keeps its gain. Dividing one output by
    // the other then leaves the gain alone.
    reference.prepareToPlay(kRate, kBlock);
    play({ { 0, 49 } });
    {
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(10, 49, static_cast<juce::uint8>(127)), 0);
        juce::AudioBuffer<float> b(2, kBlock);
        reference.processBlock(b, midi);
    }
    set("gain", -24.0f);
    std::vector<float> changed, unchanged;
    // Both processors have to advance block by block together, or the samples divided below would
    // not belong to the same moment. Three blocks of 512 cover the ramp and 576 samples after it.
    for (int block = 0; block < 3; ++block)
    {
        auto out = play({});
        juce::MidiBuffer none;
        juce::AudioBuffer<float> ref(2, kBlock);
        reference.processBlock(ref, none);
        for (int i = 0; i < kBlock; ++i)
        {
            changed.push_back(std::atanh(out.getSample(0, i)));
            unchanged.push_back(std::atanh(ref.getSample(0, i)));
        }
    }
    const float target = std::pow(10.0f, -24.0f / 20.0f);
    EXPECT_NEAR(target, 0.0631f, 1e-4f);
    for (int i = 0; i < 3 * kBlock; i += 7)
    {
        // Near a zero crossing the quotient of two tiny numbers is mostly rounding error, so those
        // samples are left out.
        if (std::fabs(unchanged[static_cast<std::size_t>(i)]) < 1e-3f)
            continue;
        const float gain = changed[static_cast<std::size_t>(i)] / unchanged[static_cast<std::size_t>(i)];
        // 20 ms at 48 kHz are 960 samples. The first sample already has one step, so i = 0 expects
        // about 0.999, i = 479 the halfway point 0.532, and i = 959 reaches the target, where the
        // constant part takes over.
        const float expected = i >= 960 ? target : 1.0f + (target - 1.0f) * static_cast<float>(i + 1) / 960.0f;
        EXPECT_NEAR(gain, expected, 2e-3f) << "sample " << i;
    }
}

TEST_F(ProcessorTest, OddAndEmptyBlocksAndABlockLargerThanAnnounced)
{
    // One processor takes all sizes in a row, so voices of earlier strikes still run through the
    // odd ones. 4096 is more than was announced in prepareToPlay and must still be filled with
    // finite values.
    for (int samples : { 0, 1, 7, 333, 4096 })
    {
        const auto out = play({ { 0, 38 } }, samples);
        for (int i = 0; i < samples; ++i)
            ASSERT_TRUE(std::isfinite(out.getSample(0, i)) && std::fabs(out.getSample(0, i)) <= 1.0f);
    }
    // The strike in the empty block was taken and sounds in the next one.
    EXPECT_EQ(processor.getPadActivity().hits(drum::snare), 5);
}

TEST_F(ProcessorTest, OutputStaysBelowFullScaleWithEveryVoiceSounding)
{
    set("gain", 6.0f);
    for (int block = 0; block < 20; ++block)
    {
        std::vector<Note> notes;
        // Notes 35 to 58, 20 samples apart, the last at 460. 54 and 58 strike no pad, so each
        // block adds 22 strikes, faster than long sounds can fade.
        for (int i = 0; i < 24; ++i)
            notes.push_back({ i * 20, 35 + i % 25, 127 });
        const auto out = play(notes);
        // Not strictly below 1: tanh of a large input rounds to exactly 1 in a float.
        EXPECT_LE(out.getMagnitude(0, kBlock), 1.0f);
    }
}

TEST_F(ProcessorTest, EditorNotesJoinTheBlock)
{
    // The note waits in the keyboard state until the next block merges it with the incoming MIDI.
    // There its velocity becomes a 7-bit number: 0.9 * 127 = 114.3 is sent as 114 and read back as
    // about 0.898.
    processor.getKeyboardState().noteOn(10, 38, 0.9f);
    play({});
    EXPECT_EQ(processor.getPadActivity().hits(drum::snare), 1);
    EXPECT_NEAR(processor.getPadActivity().lastVelocity(drum::snare), std::round(0.9f * 127.0f) / 127.0f, 1e-6f);
    // Incoming notes show on the keyboard state.
    play({ { 10, 42 } });
    EXPECT_TRUE(processor.getKeyboardState().isNoteOn(10, 42));
}
