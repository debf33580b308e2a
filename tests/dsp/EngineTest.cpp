/*
 * Strikes pads on a real drum::Engine, renders short blocks, and checks the output buffers as well
 * as the engine's voices, counters and pad records. Each test has its own engine, so its first
 * strike lands in voices[0] with order 1 and the next in voices[1]. trigger picks a voice and
 * gives it the pad's record; render refreshes that record from engine.pads and mixes the sounding
 * voices into the buffers. Several tests depend on this split and read the state between the two
 * calls.
 */
#include "dsp/Engine.h"
#include "kit/FactoryKits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using drum::Engine;

namespace
{
constexpr int kBassdrum = drum::bassdrum, kSnare = drum::snare, kHiHatClosed = drum::hihatClosed,
              kHiHatOpen = drum::hihatOpen, kBecken = drum::cymbal;

// An engine prepared at 48 kHz with the first factory kit, plus output buffers.
class EngineTest : public testing::Test
{
protected:
    void SetUp() override
    {
        engine.prepare(48000.0f);
        for (int pad = 0; pad < drum::kNumPads; ++pad)
            engine.pads[pad] = drum::factoryPad(0, pad);
    }

    void render(int n)
    {
        // Engine::render adds to what the buffers hold, so they are zeroed for every block;
        // otherwise the previous block would still be in the result. After the call they hold just
        // these n samples.
        left.assign(static_cast<std::size_t>(n), 0.0f);
        right = room = left;
        engine.render(left.data(), right.data(), room.data(), n);
    }

    const drum::Voice* newestVoiceOf(int pad) const
    {
        const drum::Voice* found = nullptr;
        for (const auto& v : engine.voices)
            if (v.active && v.pad == pad && (!found || v.order > found->order))
                found = &v;
        return found;
    }

    int activeVoices() const
    {
        return static_cast<int>(std::count_if(std::begin(engine.voices), std::end(engine.voices),
                                              [](const drum::Voice& v) { return v.active; }));
    }

    Engine engine;
    std::vector<float> left, right, room;
};
} // namespace

TEST_F(EngineTest, StrikesHandOutGoldenRatioSeedsAndRisingOrders)
{
    engine.trigger(kSnare, 0.8f, 1.0f);
    const drum::Voice& first = engine.voices[0];
    EXPECT_TRUE(first.active);
    EXPECT_EQ(first.pad, kSnare);
    EXPECT_EQ(first.order, 1u);
    EXPECT_EQ(first.rngState, 3279777354u);
    EXPECT_EQ(first.velocity, 0.8f);
    EXPECT_TRUE(first.params == engine.pads[kSnare]);

    engine.trigger(kBassdrum, 1.0f, 2.0f);
    EXPECT_EQ(engine.voices[1].order, 2u);
    // The sum wraps in unsigned 32-bit arithmetic: 5934213123 - 4294967296 = 1639245827.
    EXPECT_EQ(engine.voices[1].rngState, 3279777354u + 2654435769u); // modulo 2^32
    EXPECT_EQ(engine.voices[1].pitchRatio, 2.0f);
}

TEST_F(EngineTest, SeedCounterWrappingToZeroStartsWithTheDefaultSeed)
{
    // One step below zero: trigger adds 2654435769 before it uses the counter, which lands exactly
    // on 0. The counter keeps that 0, but the voice gets the default seed in its place.
    engine.seedCounter = 0u - 2654435769u;
    engine.trigger(kSnare, 1.0f, 1.0f);
    EXPECT_EQ(engine.seedCounter, 0u);
    EXPECT_EQ(engine.voices[0].rngState, 19088743u);
}

TEST_F(EngineTest, TheTwentyFifthStrikeStealsTheOldestVoice)
{
    // All strikes hit one pad of group 0, so none chokes another and the whole pool stays
    // occupied. A single free voice would take the next strike, and nothing would be stolen.
    for (int i = 0; i < Engine::kNumVoices; ++i)
        engine.trigger(kBecken, 1.0f, 1.0f); // long enough to keep sounding
    render(64);
    ASSERT_EQ(activeVoices(), Engine::kNumVoices);

    engine.trigger(kSnare, 1.0f, 1.0f);
    // The lowest order marks the oldest voice, here order 1 in voices[0]. The stolen voice gets
    // the next stamp, 25, while its neighbour keeps 2.
    EXPECT_EQ(engine.voices[0].pad, kSnare);
    EXPECT_EQ(engine.voices[0].order, 25u);
    EXPECT_EQ(engine.voices[0].time, 0.0f) << "restarted at once";
    EXPECT_EQ(engine.voices[1].order, 2u);

    // On equal stamps the lower index goes first.
    engine.voices[9].order = 0;
    // Voices 4 and 9 now tie at 0, below every other stamp, so only the index can decide between
    // them. Index 9 was set first to show that the order of writing plays no part.
    engine.voices[4].order = 0;
    engine.trigger(kSnare, 1.0f, 1.0f);
    EXPECT_EQ(engine.voices[4].order, 26u);
    EXPECT_EQ(engine.voices[9].order, 0u);
}

TEST_F(EngineTest, ChokeGroupFadesTheOtherPadWithinAbout37Ms)
{
    engine.trigger(kHiHatOpen, 1.0f, 1.0f);
    render(480);
    engine.trigger(kHiHatClosed, 1.0f, 1.0f);
    const drum::Voice& open = engine.voices[0];
    EXPECT_TRUE(open.choked);
    EXPECT_FALSE(engine.voices[1].choked) << "the striking pad is never choked";

    int samples = 0;
    // The choked voice is stepped one sample at a time to find where it goes inactive. The limit
    // of 4800 samples, 100 ms, ends the loop if the fade never finishes, and the check below then
    // fails instead of hanging.
    while (open.active && samples < 4800)
    {
        render(1);
        ++samples;
    }
    // chokeGain falls below 0.0001 after ln(10^4) time constants of 4 ms: 36.8 ms.
    EXPECT_NEAR(samples, 0.0368 * 48000.0, 3.0);
}

TEST_F(EngineTest, SecondStrikeOfTheSamePadLetsTheFirstRingOn)
{
    engine.trigger(kHiHatOpen, 1.0f, 1.0f);
    render(480);
    engine.trigger(kHiHatOpen, 1.0f, 1.0f);
    EXPECT_FALSE(engine.voices[0].choked);
    EXPECT_TRUE(engine.voices[0].active);
    EXPECT_EQ(activeVoices(), 2);
}

TEST_F(EngineTest, GroupZeroNeitherChokesNorIsChoked)
{
    engine.trigger(kBecken, 1.0f, 1.0f);    // group 0
    engine.trigger(kHiHatOpen, 1.0f, 1.0f); // group A
    engine.trigger(kHiHatClosed, 1.0f, 1.0f);
    EXPECT_FALSE(engine.voices[0].choked);
    EXPECT_TRUE(engine.voices[1].choked);

    engine.trigger(kSnare, 1.0f, 1.0f); // group 0 chokes nothing
    EXPECT_FALSE(engine.voices[2].choked);
}

TEST_F(EngineTest, ChokeReadsThePadsCurrentGroupsNotTheVoicesCopies)
{
    engine.trigger(kBecken, 1.0f, 1.0f);
    // No render may come between this change and the next strike: it would refresh the voice's own
    // copy of the group, and the test could no longer tell which of the two trigger reads.
    engine.pads[kBecken].group = 1; // moved into the hi-hats' group while ringing
    engine.trigger(kHiHatClosed, 1.0f, 1.0f);
    EXPECT_TRUE(engine.voices[0].choked);
}

TEST_F(EngineTest, RecordChangeReachesASoundingVoiceWithoutRestartingIt)
{
    engine.trigger(kSnare, 1.0f, 1.0f);
    render(100);
    const drum::Voice& voice = engine.voices[0];
    const float time = voice.time;
    const float phase = voice.phase1;
    const float ampEnv = voice.ampEnv;

    engine.pads[kSnare].cutoff = 500.0f;
    engine.render(nullptr, nullptr, nullptr, 0); // zero samples: only the refresh
    EXPECT_EQ(voice.params.cutoff, 500.0f);
    EXPECT_EQ(voice.time, time);
    EXPECT_EQ(voice.phase1, phase);
    EXPECT_EQ(voice.ampEnv, ampEnv);

    // It then sounds as a voice that was given the change at this point.
    drum::Voice copy = voice;
    // The copy was taken after the refresh and is stepped by hand, while render advances the
    // engine's voice. As this is the only voice and the buffer starts at zero, both must agree
    // exactly, without a tolerance.
    render(16);
    for (int i = 0; i < 16; ++i)
    {
        float l, r, s;
        copy.nextSample(l, r, s);
        ASSERT_EQ(left[static_cast<std::size_t>(i)], l);
    }
    EXPECT_EQ(voice.order, 1u);
}

TEST_F(EngineTest, AVoiceEndingInsideABlockAddsNothingAfterwards)
{
    engine.pads[kSnare] = drum::PadParams {};
    engine.pads[kSnare].oscLevel = 0.0f;
    engine.pads[kSnare].click = 1.0f; // a 1.2 ms burst: over in about 11 ms
    engine.trigger(kSnare, 1.0f, 1.0f);
    render(4800);
    EXPECT_FALSE(engine.voices[0].active);
    const auto lastSound = std::find_if(left.rbegin(), left.rend(), [](float v) { return v != 0.0f; });
    // lastSound is a reverse iterator, so its distance to rend() counts the samples up to and
    // including the last non-zero one: index 500 gives 501. A silent buffer gives 0 and fails the
    // first check; sound up to the last sample gives 4800 and fails the second.
    const auto soundingSamples = std::distance(lastSound, left.rend());
    EXPECT_GT(soundingSamples, 0);
    EXPECT_LT(soundingSamples, 4800);
}

TEST_F(EngineTest, RenderAddsToTheBuffers)
{
    engine.trigger(kSnare, 1.0f, 1.0f);
    // Copied after the strike and before any render, the twin starts from the same voice state and
    // produces the same samples. With one voice sounding, each result is a single float addition
    // to 0.5, so exact comparison holds.
    Engine twin = engine;
    render(64);
    std::vector<float> l(64, 0.5f), r(64, 0.5f), s(64, 0.5f);
    twin.render(l.data(), r.data(), s.data(), 64);
    for (std::size_t i = 0; i < 64; ++i)
    {
        EXPECT_EQ(l[i], left[i] + 0.5f);
        EXPECT_EQ(s[i], room[i] + 0.5f);
    }
}

TEST_F(EngineTest, AllSoundOffAndPrepareSilenceEveryVoice)
{
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        engine.trigger(pad, 1.0f, 1.0f);
    engine.allSoundOff();
    EXPECT_EQ(activeVoices(), 0);

    engine.trigger(kSnare, 1.0f, 1.0f);
    engine.prepare(96000.0f);
    EXPECT_EQ(activeVoices(), 0);
    // Voice 5 is idle at this point: the new rate has to reach the whole pool, not just the voices
    // in use, because a later strike may pick any of them.
    EXPECT_EQ(engine.voices[5].sampleRate, 96000.0f);
    EXPECT_EQ(engine.voices[5].invSampleRate, 1.0f / 96000.0f);
}

TEST_F(EngineTest, PrepareNeverGoesBelow8kHz)
{
    // NaN fails every comparison, so the way the limit is written matters: std::max(8000.0f, rate)
    // gives 8000, but std::max(rate, 8000.0f) would let NaN through.
    for (float rate : { 4000.0f, 0.0f, -48000.0f, NAN })
    {
        engine.prepare(rate);
        EXPECT_EQ(engine.voices[0].sampleRate, 8000.0f) << rate;
        EXPECT_EQ(engine.voices[23].sampleRate, 8000.0f) << rate;
    }
}

TEST_F(EngineTest, StrikesOfPadsOutsideTheKitAreIgnored)
{
    // 12 is the first index past the last pad. An ignored strike must not use up an order number
    // either.
    for (int pad : { -1, 12, 1000 })
        engine.trigger(pad, 1.0f, 1.0f);
    EXPECT_EQ(activeVoices(), 0);
    EXPECT_EQ(engine.orderCounter, 0u);
}
