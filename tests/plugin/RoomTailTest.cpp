// The room and its tail: the transcribed reverb against the framework's, the tail's end against
// the processor's output without it, and a strike after a long silence against a fresh instance.
#include "ProcessorFixture.h"

#include "plugin/OutputStage.h"
#include "plugin/RoomReverb.h"

#include <cmath>

namespace
{
struct Stereo
{
    std::vector<float> left, right;
};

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

void setParameter(TumbaloProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.getParameterState().getParameter(id);
    parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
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
        RoomReverb ours;
        juce::Random random(7);
        std::vector<float> left(700), right(700), ourLeft(700), ourRight(700);
        const juce::ScopedNoDenormals noDenormals;
        for (int block = 0; block < 200; ++block)
        {
            if (block == 0)
            {
                theirs.setSampleRate(rate);
                ours.setSampleRate(rate);
                theirs.reset();
                ours.reset();
            }
            if (block % 50 == 0)
            {
                theirs.setParameters(outputstage::roomSettings(static_cast<float>(block) / 200.0f));
                ours.setParameters(outputstage::roomSettings(static_cast<float>(block) / 200.0f));
            }
            for (std::size_t i = 0; i < left.size(); ++i)
            {
                const bool burst = block % 50 < 2;
                left[i] = burst ? random.nextFloat() - 0.5f : 0.0f;
                right[i] = burst ? random.nextFloat() - 0.5f : 0.0f;
            }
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
    EXPECT_GT(largest, 0.1f);
    EXPECT_GT(apart, 0.0f) << "the rounding is gone, so something must differ";
    EXPECT_LT(apart, 2.0e-6f) << "largest difference " << apart;
}

TEST(RoomTail, EndsOnceTheRoomHoldsNothingAboveTheFloorAndChangesNothingAbove120Decibels)
{
    constexpr int kBlocks = 1400; // about 15 s at 48 kHz
    TumbaloProcessor processor;
    processor.prepareToPlay(48000.0, 512);
    setParameter(processor, "roomSize", 1.0f); // the longest tail
    play(processor, 1);                        // the room's settings glide to their place
    const auto output = play(processor, kBlocks, 38);

    // The same, uncut: the engine, the room set up as the processor sets it up, and the output
    // stage at 0 dB.
    const juce::ScopedNoDenormals noDenormals;
    drum::Engine engine;
    engine.prepare(48000.0f);
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        engine.pads[pad] = processor.getPadParameters().record(pad);
    RoomReverb reverb;
    reverb.setSampleRate(48000.0);
    reverb.reset();
    reverb.setParameters(outputstage::roomSettings(0.45f));
    reverb.setParameters(outputstage::roomSettings(1.0f));
    std::vector<float> l(512, 0.0f), r(512, 0.0f), sendL(512, 0.0f), sendR(512, 0.0f);
    reverb.processStereo(sendL.data(), sendR.data(), 512);
    Stereo uncut;
    engine.trigger(drum::snare, 1.0f, 1.0f);
    for (int b = 0; b < kBlocks; ++b)
    {
        std::fill(l.begin(), l.end(), 0.0f);
        std::fill(r.begin(), r.end(), 0.0f);
        std::fill(sendL.begin(), sendL.end(), 0.0f);
        engine.render(l.data(), r.data(), sendL.data(), 512);
        sendR = sendL;
        reverb.processStereo(sendL.data(), sendR.data(), 512);
        for (std::size_t i = 0; i < 512; ++i)
        {
            uncut.left.push_back(outputstage::softClip(outputstage::kHeadroom * (l[i] + sendL[i])));
            uncut.right.push_back(outputstage::softClip(outputstage::kHeadroom * (r[i] + sendR[i])));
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
    EXPECT_LT(removed, 1.0e-6f) << "ended at " << static_cast<double>(cut) / 48000.0 << " s";
}

TEST(RoomTail, AStrikeAfterALongSilenceSoundsAsInAFreshInstance)
{
    // A pad of tones only, so that the engine's noise seeds, which move on with every strike,
    // play no part.
    const auto tonesOnly = [](TumbaloProcessor& processor) {
        setParameter(processor, "p1_noise", 0.0f);
        setParameter(processor, "p1_click", 0.0f);
    };
    TumbaloProcessor played, fresh;
    tonesOnly(played);
    tonesOnly(fresh);
    played.prepareToPlay(48000.0, 512);
    fresh.prepareToPlay(48000.0, 512);

    play(played, 1500, 36); // a strike and 16 s of silence: the room has ended its tail
    play(fresh, 2);         // past the room's first glide
    const auto late = play(played, 200, 36);
    const auto first = play(fresh, 200, 36);
    EXPECT_GT(*std::max_element(first.left.begin(), first.left.end()), 0.01f);
    EXPECT_TRUE(late.left == first.left && late.right == first.right);
}
