/*
 * Holds drum::renderStrike against the live engine and checks where it stops. The first test plays
 * one record both ways and compares all three outputs exactly; the second looks at the returned
 * sample count and ended flag, with and without a limit that cuts the sound short.
 */
#include "dsp/OfflineStrike.h"
#include "dsp/Engine.h"
#include "kit/FactoryKits.h"

#include <gtest/gtest.h>

#include <vector>

// The offline strike is the engine's first strike of a fresh engine, sample for sample: the same
// rate, velocity, pitch and seed give the same sound.
TEST(OfflineStrike, IsTheEnginesFirstStrike)
{
    struct Case
    {
        int pad;
        float rate, velocity, pitchRatio;
    };
    const Case cases[] = { { drum::snare, 48000.0f, 1.0f, 1.0f },
                           { drum::hihatOpen, 44100.0f, 0.5f, 1.0f },
                           { drum::clap, 96000.0f, 0.8f, 1.5f } };
    for (const Case& c : cases)
    {
        const drum::PadParams params = drum::factoryPad(1, c.pad);
        constexpr int kLength = 4000;

        // A new engine for each case, because every strike moves the seed on: a reused one would
        // give the second case a different seed, and its noise would no longer match.
        drum::Engine engine;
        engine.prepare(c.rate);
        engine.pads[c.pad] = params;
        engine.trigger(c.pad, c.velocity, c.pitchRatio);
        std::vector<float> left(kLength), right(kLength), room(kLength);
        engine.render(left.data(), right.data(), room.data(), kLength);

        std::vector<float> offlineLeft, offlineRight, offlineRoom;
        const auto length = drum::renderStrike(params, { c.rate, c.velocity, c.pitchRatio }, kLength,
                                               [&](float l, float r, float s, const drum::Voice&) {
                                                   offlineLeft.push_back(l);
                                                   offlineRight.push_back(r);
                                                   offlineRoom.push_back(s);
                                               });
        // This has to stop the test on failure: had the strike ended early, the offline vectors
        // would be shorter than kLength and the loop below would read past their end.
        ASSERT_EQ(length.samples, kLength) << "every case outlasts the compared stretch";
        EXPECT_FALSE(length.ended);
        for (int i = 0; i < kLength; ++i)
        {
            const auto k = static_cast<std::size_t>(i);
            ASSERT_EQ(offlineLeft[k], left[k]) << "pad " << c.pad << " sample " << i;
            ASSERT_EQ(offlineRight[k], right[k]) << "pad " << c.pad << " sample " << i;
            ASSERT_EQ(offlineRoom[k], room[k]) << "pad " << c.pad << " sample " << i;
        }
    }
}

TEST(OfflineStrike, StopsWhereTheSoundEndsOrAtTheLimit)
{
    const drum::PadParams rimshot = drum::factoryPad(0, drum::rimshot);
    int calls = 0;
    const auto whole = drum::renderStrike(rimshot, {}, 1000000,
                                          [&calls](float, float, float, const drum::Voice&) { ++calls; });
    // Ended is true only when the voice finished before the limit, and the count then equals the
    // number of callback calls.
    EXPECT_TRUE(whole.ended);
    EXPECT_EQ(whole.samples, calls);
    EXPECT_GT(whole.samples, 0);

    // The same strike renders the same way again, so half its length surely falls inside the
    // sound. The division rounds down: 701 samples would give a limit of 350.
    const auto cut = drum::renderStrike(rimshot, {}, whole.samples / 2, [](float, float, float, const drum::Voice&) {});
    EXPECT_FALSE(cut.ended);
    EXPECT_EQ(cut.samples, whole.samples / 2);
}
