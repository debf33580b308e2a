// The room and its tail: the transcribed reverb against the framework's and against its own
// sample-by-sample loop, the tail's end against the processor's output without it, and a strike
// after a long silence against a fresh instance.
#include "FrameworkReverb.h"
#include "ProcessorFixture.h"

#include "dsp/OutputStage.h"
#include "dsp/RoomReverb.h"
#include "dsp/VectorMath.h"

#include <cmath>
#include <cstring>

namespace
{
// Both channels of a stretch of output. They are filled in step, so index i is the same moment in
// each.
struct Stereo
{
    std::vector<float> left, right;
};

// Runs the processor for a number of 512-sample blocks and returns its output joined end to end. A
// note of 0 or more strikes once, at full velocity on the first sample of the first block, and no
// note-off follows; the default of -1 adds no event and just lets time pass. The processor keeps
// its state from call to call, so calls in a row form one continuous session.
Stereo play(TumbaloProcessor& processor, int blocks, int note = -1)
{
    Stereo out;
    juce::AudioBuffer<float> buffer(2, 512);
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0 && note >= 0)
            midi.addEvent(juce::MidiMessage::noteOn(10, note, static_cast<juce::uint8>(127)), 0);
        processor.processBlock(buffer, midi);
        out.left.insert(out.left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + 512);
        out.right.insert(out.right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + 512);
    }
    return out;
}

// The room as it ran before its delay lines went through whole runs: one sample at a time through
// each comb and all-pass, every setting stepped per sample. RoomReverb must give its bits.
class SampleBySampleRoom
{
public:
    // Sets targets only; apart from the input gain, which switches at once, the values move there
    // sample by sample in processStereo. Width splits the wet level between a channel's own side
    // and the opposite one: wetLevel 0.33 gives wet 0.99, so width 1 yields 0.99 and 0 (no
    // crossing) and width 0 yields 0.495 for both (the same wet signal left and right).
    void setParameters(const drum::RoomSettings& p)
    {
        const float wet = p.wetLevel * 3.0f;
        dryGain.setTargetValue(p.dryLevel * 2.0f);
        wetGain1.setTargetValue(0.5f * wet * (1.0f + p.width));
        wetGain2.setTargetValue(0.5f * wet * (1.0f - p.width));
        // Frozen means no new input, no damping and a feedback of exactly 1, so the combs
        // circulate what they hold without loss. Otherwise the feedback stays below 1 for sizes up
        // to 1: 0.5 gives 0.84 and 1.0 gives 0.98.
        const bool frozen = p.freezeMode >= 0.5f;
        gain = frozen ? 0.0f : 0.015f;
        damping.setTargetValue(frozen ? 0.0f : p.damping * 0.4f);
        feedback.setTargetValue(frozen ? 1.0f : p.roomSize * 0.28f + 0.7f);
    }

    // Sizes the delay lines and restarts the glides. It has to run before processStereo, because
    // the lines start out empty and their index wraps by a modulo of their size.
    void setSampleRate(double sampleRate)
    {
        const int rate = static_cast<int>(sampleRate);
        const short combTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
        const short allPassTunings[] = { 556, 441, 341, 225 };
        for (int side = 0; side < 2; ++side)
        {
            // The tunings are sample counts at 44.1 kHz, scaled in integers and rounded down. The
            // right side is 23 longer, which keeps the two channels from sounding alike. The
            // longest comb at 192 kHz is 192000 * 1640 / 44100 = 7140 samples, and the product
            // still fits an int.
            for (int i = 0; i < 8; ++i)
                comb[side][i].setSize((rate * (combTunings[i] + side * 23)) / 44100);
            for (int i = 0; i < 4; ++i)
                allPass[side][i].setSize((rate * (allPassTunings[i] + side * 23)) / 44100);
        }
        // SmoothedValue::reset also jumps to the current target, so a glide under way ends here
        // and later ones take 10 ms, about 480 samples at 48 kHz.
        for (auto* smoothed : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
            smoothed->reset(sampleRate, 0.01);
    }

    // Silences the lines but leaves the smoothed values alone: a glide in progress carries on
    // after a reset.
    void reset()
    {
        for (int side = 0; side < 2; ++side)
        {
            for (auto& c : comb[side])
                c.clear();
            for (auto& a : allPass[side])
                a.clear();
        }
    }

    // Works in place. Both sides are fed the same mono sum, through eight combs in parallel and
    // then four all-passes in series, so stereo differences in the input survive only in the dry
    // part. Each smoothed value must advance exactly once per sample, whatever the number of
    // filters using it; otherwise the glides would run at the wrong speed.
    void processStereo(float* left, float* right, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // Read before left[i] and right[i] are overwritten below.
            const float input = (left[i] + right[i]) * gain;
            float outL = 0.0f, outR = 0.0f;
            const float damp = damping.getNextValue();
            const float feedbackLevel = feedback.getNextValue();
            for (int j = 0; j < 8; ++j)
            {
                outL += comb[0][j].process(input, damp, feedbackLevel);
                outR += comb[1][j].process(input, damp, feedbackLevel);
            }
            for (int j = 0; j < 4; ++j)
            {
                outL = allPass[0][j].process(outL);
                outR = allPass[1][j].process(outR);
            }
            const float dry = dryGain.getNextValue();
            const float wet1 = wetGain1.getNextValue();
            const float wet2 = wetGain2.getNextValue();
            left[i] = outL * wet1 + outR * wet2 + left[i] * dry;
            right[i] = outR * wet1 + outL * wet2 + right[i] * dry;
        }
    }

    // The largest magnitude stored anywhere in the room, the combs' damping memory included, since
    // that too feeds back into the lines. The test compares it with RoomReverb's own answer.
    float largestHeld() const
    {
        float largest = 0.0f;
        for (int side = 0; side < 2; ++side)
        {
            for (const auto& c : comb[side])
                largest = std::max({ largest, std::fabs(c.last), largestIn(c.buffer) });
            for (const auto& a : allPass[side])
                largest = std::max(largest, largestIn(a.buffer));
        }
        return largest;
    }

    // True while at least one of the five values is still on its way to its target. The input gain
    // has no glide and does not count.
    bool isGliding() const
    {
        return damping.isSmoothing() || feedback.isSmoothing() || dryGain.isSmoothing() || wetGain1.isSmoothing()
            || wetGain2.isSmoothing();
    }

private:
    static float largestIn(const std::vector<float>& values)
    {
        float largest = 0.0f;
        for (const float v : values)
            largest = std::max(largest, std::fabs(v));
        return largest;
    }

    // A circular delay line. The sample at the index is the oldest one, so reading it, overwriting
    // it and then stepping delays by exactly the buffer's size.
    struct Line
    {
        std::vector<float> buffer;
        int index = 0;
        float last = 0.0f;

        // Only a new size moves the index back to 0. With an unchanged size the contents are
        // zeroed and the index stays where it was, which is what the script's sameRate phase runs
        // into.
        void setSize(int size)
        {
            if (size != static_cast<int>(buffer.size()))
            {
                index = 0;
                buffer.assign(static_cast<std::size_t>(size), 0.0f);
            }
            clear();
        }
        void clear()
        {
            last = 0.0f;
            std::fill(buffer.begin(), buffer.end(), 0.0f);
        }
        float& at() { return buffer[static_cast<std::size_t>(index)]; }
        void step() { index = (index + 1) % static_cast<int>(buffer.size()); }
    };

    // A feedback comb with a one-pole low-pass in its loop: the delayed sample goes out undamped,
    // while its smoothed version, scaled by the feedback, returns to the line with the input. With
    // damp 0 the filter passes the sample unchanged.
    struct Comb : Line
    {
        float process(float input, float damp, float feedbackLevel)
        {
            const float output = at();
            last = (output * (1.0f - damp)) + (last * damp);
            at() = input + (last * feedbackLevel);
            step();
            return output;
        }
    };

    // Reads the delayed value before overwriting the slot, then returns it minus the input. The
    // base's last stays 0 here, which is why largestHeld looks only at these lines' buffers.
    struct AllPass : Line
    {
        float process(float input)
        {
            const float buffered = at();
            at() = input + (buffered * 0.5f);
            step();
            return buffered - input;
        }
    };

    float gain = 0.015f;
    Comb comb[2][8];
    AllPass allPass[2][4];
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
};

// Builds settings from plain numbers, in the order size, damping, wet, dry, width. The freeze flag
// becomes 1 or 0, on either side of the 0.5 threshold in setParameters.
drum::RoomSettings room(float size, float damping, float wet, float dry, float width, bool frozen = false)
{
    drum::RoomSettings p;
    p.roomSize = size;
    p.damping = damping;
    p.wetLevel = wet;
    p.dryLevel = dry;
    p.width = width;
    p.freezeMode = frozen ? 1.0f : 0.0f;
    return p;
}
} // namespace

TEST(RoomReverb, IsTheFrameworksReverbButForItsDenormalRounding)
{
    // Bursts of noise and silences, a new room while it rings, at three rates: the two apart by no
    // more than the framework's rounding of its stored values (steps of 2^-27 near zero) adds up to.
    float largest = 0.0f, apart = 0.0f;
    for (const double rate : { 22050.0, 48000.0, 96000.0 })
    {
        juce::Reverb theirs;
        drum::RoomReverb ours;
        juce::Random random(7);
        std::vector<float> left(700), right(700), ourLeft(700), ourRight(700);
        const juce::ScopedNoDenormals noDenormals;
        for (int block = 0; block < 200; ++block)
        {
            // Sample rate first, parameters after: the very first settings therefore arrive as a
            // glide in both reverbs.
            if (block == 0)
            {
                theirs.setSampleRate(rate);
                ours.setSampleRate(rate);
                theirs.reset();
                ours.reset();
            }
            // Four rooms per rate, at sizes 0, 0.25, 0.5 and 0.75. Each change comes with two
            // blocks of noise, followed by 48 silent blocks in which the tail rings on into the
            // next change.
            if (block % 50 == 0)
            {
                const auto settings = drum::outputstage::roomSettings(static_cast<float>(block) / 200.0f);
                theirs.setParameters(frameworkReverbSettings(settings));
                ours.setParameters(settings);
            }
            for (std::size_t i = 0; i < left.size(); ++i)
            {
                const bool burst = block % 50 < 2;
                left[i] = burst ? random.nextFloat() - 0.5f : 0.0f;
                right[i] = burst ? random.nextFloat() - 0.5f : 0.0f;
            }
            // Both reverbs overwrite their buffers, so ours needs its own copy of the input, taken
            // before theirs runs.
            ourLeft = left;
            ourRight = right;
            theirs.processStereo(left.data(), right.data(), static_cast<int>(left.size()));
            ours.processStereo(ourLeft.data(), ourRight.data(), static_cast<int>(left.size()));
            for (std::size_t i = 0; i < left.size(); ++i)
            {
                largest = std::max(largest, std::fabs(left[i]));
                apart = std::max({ apart, std::fabs(left[i] - ourLeft[i]), std::fabs(right[i] - ourRight[i]) });
            }
        }
    }
    // Guards against a comparison of two silent outputs, which would pass the limit below without
    // showing anything.
    EXPECT_GT(largest, 0.1f);
    EXPECT_GT(apart, 0.0f) << "the rounding is gone, so something must differ";
    EXPECT_LT(apart, 2.0e-6f) << "largest difference " << apart;
}

TEST(RoomReverb, GivesTheBitsOfTheSampleBySampleLoop)
{
    // One session per rate and block size: silence, bursts of noise into a ringing room, new
    // settings gliding across block ends (some arriving mid-glide, some moving only the levels or
    // only the feedback), freezing and thawing, a reset and a repeated setSampleRate mid-stream.
    // Every block's output and what each room says of itself after it must agree to the bit.
    enum class Input
    {
        silence,
        noise
    };
    enum class Action
    {
        none,
        newRoom,
        reset,
        sameRate
    };
    // One step of the session. The action hits both rooms before the phase's first block, and the
    // settings are read only for newRoom. The duration is rounded up to whole blocks: 0.004 s at 8
    // kHz is 32 samples, played as five blocks of 7 or a single one of 64.
    struct Phase
    {
        Action action;
        drum::RoomSettings settings;
        Input input;
        double seconds;
    };
    const auto plain = room(0.5f, 0.5f, 0.33f, 0.4f, 1.0f);
    const Phase script[] = {
        { Action::none, {}, Input::silence, 0.02 },
        { Action::none, {}, Input::noise, 0.01 },
        { Action::none, {}, Input::silence, 0.06 },
        { Action::newRoom, room(0.9f, 0.2f, 0.8f, 0.1f, 0.6f), Input::silence, 0.004 },
        { Action::newRoom, room(0.3f, 0.9f, 0.5f, 0.0f, 0.0f), Input::noise, 0.02 }, // mid-glide
        { Action::newRoom, room(0.99f, 0.45f, 0.9f, 0.0f, 1.0f), Input::silence, 0.05 },
        { Action::newRoom, room(0.99f, 0.45f, 0.5f, 0.3f, 0.5f), Input::silence, 0.02 }, // levels alone
        { Action::newRoom, room(0.99f, 0.45f, 0.9f, 0.0f, 1.0f, true), Input::noise, 0.04 },
        { Action::newRoom, plain, Input::silence, 0.004 },
        { Action::newRoom, room(0.8f, 0.5f, 0.33f, 0.4f, 1.0f), Input::silence, 0.04 }, // feedback alone, mid-glide
        { Action::reset, {}, Input::silence, 0.01 },
        { Action::none, {}, Input::noise, 0.005 },
        { Action::newRoom, room(0.7f, 0.1f, 0.6f, 0.2f, 0.8f), Input::silence, 0.02 },
        { Action::sameRate, {}, Input::noise, 0.01 }, // clears the lines but keeps their indices
        { Action::none, {}, Input::silence, 0.06 },
    };
    const std::vector<int> mixed { 1, 7, 64, 333, 512, 4096, 8192, 100, 3 };

    const juce::ScopedNoDenormals noDenormals;
    // On every path the processor has: each builds the runs with its own vectors.
    for (const drum::vecmath::Path path : drum::vecmath::kPaths)
        for (const double rate : { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
        {
            // A path that forcePath does not return as the one in effect is skipped, so the trace
            // below never names a path that was not run.
            if (drum::vecmath::forcePath(path) != path)
                continue;
            // 8192 is longer than the longest delay at every rate (7140 samples at 192 kHz).
            for (const auto& blocks :
                 std::vector<std::vector<int>> { { 1 }, { 7 }, { 64 }, { 333 }, { 512 }, { 4096 }, { 8192 }, mixed })
            {
                SCOPED_TRACE(testing::Message() << drum::vecmath::nameOf(path) << ", " << rate << " Hz, first block of "
                                                << blocks.front() << " in " << blocks.size());
                SampleBySampleRoom expected;
                drum::RoomReverb actual;
                // Parameters before the sample rate, the reverse of the test above: the smoothed
                // values have no ramp length yet and take these settings at once, so the session
                // starts without a glide.
                expected.setParameters(plain);
                actual.setParameters(plain);
                expected.setSampleRate(rate);
                actual.setSampleRate(rate);
                expected.reset();
                actual.reset();

                juce::Random random(11);
                std::vector<float> left, right, ourLeft, ourRight;
                float loudest = 0.0f; // while nothing goes in
                bool glidePassedABlockEnd = false;
                std::size_t nextBlock = 0;
                long played = 0;
                for (std::size_t p = 0; p < std::size(script); ++p)
                {
                    const Phase& phase = script[p];
                    SCOPED_TRACE(testing::Message() << "phase " << p);
                    switch (phase.action)
                    {
                        case Action::none: break;
                        case Action::newRoom:
                            expected.setParameters(phase.settings);
                            actual.setParameters(phase.settings);
                            break;
                        case Action::reset:
                            expected.reset();
                            actual.reset();
                            break;
                        case Action::sameRate:
                            expected.setSampleRate(rate);
                            actual.setSampleRate(rate);
                            break;
                    }
                    const int length = static_cast<int>(phase.seconds * rate);
                    for (int done = 0; done == 0 || done < length;)
                    {
                        // The position in the list carries on across phases, so with the mixed
                        // sizes a phase can begin with any of them.
                        const int n = blocks[nextBlock++ % blocks.size()];
                        left.resize(static_cast<std::size_t>(n));
                        right.resize(static_cast<std::size_t>(n));
                        for (int i = 0; i < n; ++i)
                        {
                            const bool noise = phase.input == Input::noise;
                            left[static_cast<std::size_t>(i)] = noise ? random.nextFloat() - 0.5f : 0.0f;
                            right[static_cast<std::size_t>(i)] = noise ? random.nextFloat() - 0.5f : 0.0f;
                        }
                        ourLeft = left;
                        ourRight = right;
                        expected.processStereo(left.data(), right.data(), n);
                        actual.processStereo(ourLeft.data(), ourRight.data(), n);

                        // Compared as bytes because == would let 0.0 and -0.0 pass as equal. On a
                        // mismatch the loop below finds the first differing sample; it needs no
                        // bounds check, as one is known to exist.
                        const auto bytes = left.size() * sizeof(float);
                        if (std::memcmp(left.data(), ourLeft.data(), bytes) != 0
                            || std::memcmp(right.data(), ourRight.data(), bytes) != 0)
                        {
                            std::size_t i = 0;
                            while (std::memcmp(&left[i], &ourLeft[i], sizeof(float)) == 0
                                   && std::memcmp(&right[i], &ourRight[i], sizeof(float)) == 0)
                                ++i;
                            FAIL() << "sample " << i << " of a block at " << done << ": " << left[i] << ", " << right[i]
                                   << " against " << ourLeft[i] << ", " << ourRight[i];
                        }
                        ASSERT_EQ(expected.isGliding(), actual.isGliding()) << "after the block at " << done;
                        // Looking through every line after each of thousands of tiny blocks would take
                        // minutes: as the processor does, every 1024 samples, and at the end of a phase.
                        const bool look = (played + n) / 1024 != played / 1024 || done + n >= length;
                        if (look)
                        {
                            ASSERT_EQ(expected.largestHeld(), actual.largestHeld()) << "after the block at " << done;
                        }
                        played += n;
                        glidePassedABlockEnd = glidePassedABlockEnd || actual.isGliding();
                        // With no input, whatever sounds is the room's own ringing, so noise
                        // passing through the dry path cannot satisfy the loudness check.
                        if (phase.input == Input::silence) // the room alone
                            for (const float v : left)
                                loudest = std::max(loudest, std::fabs(v));
                        done += n;
                    }
                }
                // Not two silent rooms agreeing: sound went through, and settings glided over block ends.
                EXPECT_GT(loudest, 0.01f);
                // Only a block shorter than the 10 ms glide is sure to end within one: at 48 kHz
                // that is below 480 samples, so 333 is checked and 512 is not. The mixed list is
                // left out.
                if (blocks.size() == 1 && blocks.front() < rate * 0.01)
                {
                    EXPECT_TRUE(glidePassedABlockEnd);
                }
            }
        }
    drum::vecmath::forceScalar(false);
}

TEST(RoomTail, EndsOnceTheRoomHoldsNothingAboveTheFloorAndChangesNothingAbove120Decibels)
{
    constexpr int kBlocks = 1400; // about 15 s at 48 kHz
    TumbaloProcessor processor;
    processor.prepareToPlay(48000.0, 512);
    setInOwnUnits(processor.getParameterState(), "roomSize", 1.0f); // the longest tail
    // One block of 512 samples outlasts the 10 ms glide of 480, so the strike meets a settled
    // room.
    play(processor, 1);                                             // the room's settings glide to their place
    const auto output = play(processor, kBlocks, 38);

    // The same, uncut: the engine, the room set up as the processor sets it up, and the output
    // stage at 0 dB.
    const juce::ScopedNoDenormals noDenormals;
    drum::Engine engine;
    engine.prepare(48000.0f);
    // Copies the pads as the processor's parameters hold them, so that both engines start from
    // identical floats.
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        engine.pads[pad] = processor.getPadParameters().record(pad);
    drum::RoomReverb reverb;
    reverb.setSampleRate(48000.0);
    reverb.reset();
    reverb.setParameters(drum::outputstage::roomSettings(0.45f));
    reverb.setParameters(drum::outputstage::roomSettings(1.0f));
    std::vector<float> l(512, 0.0f), r(512, 0.0f), sendL(512, 0.0f), sendR(512, 0.0f);
    // A silent block takes the reference through its glide too, matching the processor's one block
    // before the strike.
    reverb.processStereo(sendL.data(), sendR.data(), 512);
    Stereo uncut;
    // Stands for note 38 at velocity 127 on the processor's side: the snare pad at full level and
    // unchanged pitch.
    engine.trigger(drum::snare, 1.0f, 1.0f);
    for (int b = 0; b < kBlocks; ++b)
    {
        // The buffers are cleared for every block; sendL in particular still holds the previous
        // block's reverb output, which must not be fed back in.
        std::fill(l.begin(), l.end(), 0.0f);
        std::fill(r.begin(), r.end(), 0.0f);
        std::fill(sendL.begin(), sendL.end(), 0.0f);
        engine.render(l.data(), r.data(), sendL.data(), 512);
        // The engine gives a mono send, while the reverb takes two channels and overwrites both,
        // so the send is copied first.
        sendR = sendL;
        reverb.processStereo(sendL.data(), sendR.data(), 512);
        for (std::size_t i = 0; i < 512; ++i)
        {
            uncut.left.push_back(drum::outputstage::softClip(drum::outputstage::kHeadroom * (l[i] + sendL[i])));
            uncut.right.push_back(drum::outputstage::softClip(drum::outputstage::kHeadroom * (r[i] + sendR[i])));
        }
    }

    // Sample for sample the same up to the cut; exactly zero from there on.
    std::size_t cut = output.left.size();
    while (cut > 0 && output.left[cut - 1] == 0.0f && output.right[cut - 1] == 0.0f)
        --cut;
    ASSERT_LT(cut, output.left.size()) << "the tail never ended; its last level: " << std::fabs(output.left.back());
    for (std::size_t i = 0; i < cut; ++i)
        ASSERT_TRUE(output.left[i] == uncut.left[i] && output.right[i] == uncut.right[i]) << "sample " << i;

    // What the cut took away lay below -120 dBFS.
    float removed = 0.0f;
    for (std::size_t i = cut; i < uncut.left.size(); ++i)
        removed = std::max({ removed, std::fabs(uncut.left[i]), std::fabs(uncut.right[i]) });
    // 1.0e-6 of full scale is 20 * log10(1e-6) = -120 dB.
    EXPECT_LT(removed, 1.0e-6f) << "ended at " << static_cast<double>(cut) / 48000.0 << " s";
}

TEST(RoomTail, AStrikeAfterALongSilenceSoundsAsInAFreshInstance)
{
    // A pad of tones only, so that the engine's noise seeds, which move on with every strike,
    // play no part.
    const auto tonesOnly = [](TumbaloProcessor& processor) {
        setInOwnUnits(processor.getParameterState(), "p1_noise", 0.0f);
        setInOwnUnits(processor.getParameterState(), "p1_click", 0.0f);
    };
    TumbaloProcessor played, fresh;
    tonesOnly(played);
    tonesOnly(fresh);
    played.prepareToPlay(48000.0, 512);
    fresh.prepareToPlay(48000.0, 512);

    // 1500 blocks of 512 are 768000 samples, 16 s at 48 kHz. Anything left in the delay lines
    // after that would show up in the exact comparison below.
    play(played, 1500, 36); // a strike and 16 s of silence: the room has ended its tail
    // 1024 samples, more than the 480 of a glide. Without them the fresh room would still be
    // moving to its settings during the strike, and the outputs would differ for that reason
    // alone.
    play(fresh, 2);         // past the room's first glide
    const auto late = play(played, 200, 36);
    const auto first = play(fresh, 200, 36);
    // Makes sure the strike was heard, since two silent outputs would also be equal.
    EXPECT_GT(*std::max_element(first.left.begin(), first.left.end()), 0.01f);
    EXPECT_TRUE(late.left == first.left && late.right == first.right);
}
