/*
 * Checks the records that factoryPad builds for kits 0 to 4, where kit 0 is the base and the
 * others are compared with it or with fixed values. A table pins single fields, whole-record
 * comparisons catch changes to fields no rule names, and a last test renders each pad through
 * measure::renderVoice to see that it falls silent.
 */
#include "Measure.h"

#include "kit/FactoryKits.h"
#include "kit/PadParamTable.h"

#include <gtest/gtest.h>

using drum::factoryPad;
using drum::PadParam;

using namespace drum; // pad names

namespace
{
// Reads a field as a float whatever its type, so the table below can list choices such as wave1 or
// noiseType as 1.0f or 2.0f beside real quantities.
float valueOf(int kit, int pad, PadParam p) { return drum::fieldValue(factoryPad(kit, pad), p); }
} // namespace

TEST(FactoryKits, ResultingValuesOfTheKitRules)
{
    struct Case
    {
        int kit, pad;
        PadParam field;
        float expected;
    };
    // clang-format off
    const Case cases[] = {
        // Techno: room x 0.6, hi-hat decays x 0.7
        { 1, bassdrum, PadParam::room, 0.024f },   { 1, rimshot, PadParam::room, 0.06f },
        { 1, cowbell, PadParam::room, 0.09f },     { 1, snare, PadParam::room, 0.12f },
        { 1, zap, PadParam::room, 0.15f },         { 1, clap, PadParam::room, 0.18f },
        { 1, hihatClosed, PadParam::noiseDecay, 0.042f }, { 1, hihatOpen, PadParam::noiseDecay, 0.35f },
        { 1, bassdrum, PadParam::pitch, 52.0f },   { 1, tomMid, PadParam::wave1, 1.0f },
        // Industrie: drive + 0.5, resonance + 0.2, level - 3, room + 0.2 up to 1
        { 2, bassdrum, PadParam::level, -3.0f },   { 2, zap, PadParam::level, -11.0f },
        { 2, clap, PadParam::drive, 0.5f },        { 2, bassdrum, PadParam::drive, 0.65f },
        { 2, rimshot, PadParam::drive, 0.8f },     { 2, snare, PadParam::resonance, 0.3f },
        { 2, zap, PadParam::resonance, 0.8f },     { 2, bassdrum, PadParam::room, 0.24f },
        { 2, clap, PadParam::room, 0.5f },         { 2, snare, PadParam::noiseType, 2.0f },
        // Weltraum: room + 0.3 up to 1, tom decays x 1.8
        { 3, bassdrum, PadParam::room, 0.34f },    { 3, clap, PadParam::room, 0.6f },
        { 3, bassdrum, PadParam::decay, 1.2f },    { 3, tomLow, PadParam::decay, 0.99f },
        { 3, tomMid, PadParam::decay, 0.81f },     { 3, tomHigh, PadParam::decay, 0.684f },
        { 3, hihatOpen, PadParam::filterEnv, -0.3f }, { 3, cowbell, PadParam::detune, 15.86f },
        { 3, cowbell, PadParam::filterType, 0.0f },
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(valueOf(c.kit, c.pad, c.field), c.expected)
            << "kit " << c.kit << " pad " << c.pad << " " << drum::kPadParamTable[drum::indexOf(c.field)].id;
}

TEST(FactoryKits, KitsChangeOnlyTheFieldsTheirRulesName)
{
    // Rimshot, Becken and Kuhglocke in Techno differ from the base kit only in their room send.
    for (int pad : { rimshot, cymbal, cowbell })
    {
        // The room send is taken from the kit under test, so this comparison covers every field
        // but that one; the table above pins it for rimshot and cowbell.
        drum::PadParams expected = factoryPad(0, pad);
        expected.room = factoryPad(1, pad).room;
        EXPECT_TRUE(factoryPad(1, pad) == expected) << pad;
    }
    // Industrie's pads without changes of their own differ only by its all-pad rules.
    drum::PadParams hat = factoryPad(0, hihatClosed);
    // The records are compared with ==, so these steps must round as the kit's own do. Keep the f
    // suffixes: 0.2 as a double could end on a neighbouring float.
    hat.drive += 0.5f;
    hat.resonance += 0.2f;
    hat.level -= 3.0f;
    hat.room = std::min(hat.room + 0.2f, 1.0f);
    EXPECT_TRUE(factoryPad(2, hihatClosed) == hat);
}

TEST(FactoryKits, GrundklangIsTheNeutralSoundWithTheBasePanAndGroups)
{
    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        const drum::PadParams p = factoryPad(4, pad);
        drum::PadParams neutral;
        neutral.level = -6.0f;
        neutral.pan = factoryPad(0, pad).pan;
        neutral.group = factoryPad(0, pad).group;
        EXPECT_TRUE(p == neutral) << pad;
    }
    // The loop compares kit 4 with kit 0 only, so it would still pass if both lost their pans or
    // groups. These fixed values rule that out.
    EXPECT_EQ(factoryPad(4, tomLow).pan, -0.3f);
    EXPECT_EQ(factoryPad(4, cymbal).pan, -0.25f);
    EXPECT_EQ(factoryPad(4, zap).pan, 0.25f);
    EXPECT_EQ(factoryPad(4, hihatClosed).group, 1);
    EXPECT_EQ(factoryPad(4, hihatOpen).group, 1);
    EXPECT_EQ(factoryPad(4, snare).group, 0);
}

TEST(FactoryKits, KitsOutsideTheRangeGiveTheBaseKit)
{
    for (int kit : { -1, 5, 99 })
        for (int pad = 0; pad < drum::kNumPads; ++pad)
            EXPECT_TRUE(factoryPad(kit, pad) == factoryPad(0, pad)) << kit << " " << pad;
}

// A voice that never ended would hold its place in the engine's pool until it was choked or
// stolen. The limit is 12 x 48000 = 576000 samples for each pad.
TEST(FactoryKits, EveryFactoryPadEndsByItself)
{
    for (int kit = 0; kit < drum::kNumKits; ++kit)
        for (int pad = 0; pad < drum::kNumPads; ++pad)
        {
            const auto out = measure::renderVoice(factoryPad(kit, pad), 48000.0f, 12L * 48000L);
            EXPECT_TRUE(out.ended) << "kit " << kit << " pad " << pad << " still sounds after 12 s";
        }
}
