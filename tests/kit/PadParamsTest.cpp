/*
 * Pins down the parameter record: its equality, its defaults, access to it by field, and the ids,
 * pads and kit names that go with it. Several tests walk the fields by index and reach them
 * through fieldValue and setFieldValue, so a new field joins them by itself. The literal lists of
 * ids, code counts, pads and kits have to be edited together with the tables. Each test builds its
 * own default records and shares nothing with the others.
 */
#include "kit/PadParams.h"
#include "kit/PadCatalogue.h"
#include "kit/PadParamTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <set>
#include <string>

using drum::PadParam;
using drum::PadParams;

namespace
{
// A positive code count marks an integer field; the tests choose their step and probe value by it.
bool isIntegerField(PadParam p) { return drum::codeCount(p) > 0; }
} // namespace

TEST(PadParams, DefaultRecordsAreEqual) { EXPECT_TRUE(PadParams {} == PadParams {}); }

TEST(PadParams, AnySingleFieldChangeByTheSmallestStepMakesRecordsUnequal)
{
    for (int i = 0; i < drum::kNumPadParams; ++i)
    {
        const PadParam p = drum::padParamAt(i);
        PadParams changed;
        const float v = drum::fieldValue(changed, p);
        // For a float this is the next representable value upwards, which a comparison with a
        // tolerance would miss. An integer field needs a whole code, since a step below a half
        // would round back to the old one.
        drum::setFieldValue(changed, p, isIntegerField(p) ? v + 1.0f : std::nextafter(v, 1e9f));
        EXPECT_FALSE(changed == PadParams {}) << drum::kPadParamTable[i].id;
        EXPECT_FALSE(PadParams {} == changed) << drum::kPadParamTable[i].id;
    }
}

TEST(PadParams, NanIsUnequalToItselfWhileSignedZerosAreEqual)
{
    PadParams nanPitch;
    nanPitch.pitch = std::numeric_limits<float>::quiet_NaN();
    // Equality follows float values, not bytes: a NaN field makes a record differ even from
    // itself, so a caller looking for changes with == sees one each time.
    EXPECT_FALSE(nanPitch == nanPitch);

    PadParams negativeZero;
    negativeZero.pan = -0.0f;
    // The two zeros differ in their sign bit, so a byte comparison would fail here.
    EXPECT_TRUE(negativeZero == PadParams {});
}

TEST(PadParams, DefaultRecordIsAPlain200HzSine)
{
    const PadParams p;
    EXPECT_EQ(p.wave1, drum::Wave::sine);
    EXPECT_EQ(p.pitch, 200.0f);
    EXPECT_EQ(p.decay, 0.3f);
    EXPECT_EQ(p.cutoff, 12000.0f);
    EXPECT_EQ(p.noise, 0.0f);
    EXPECT_EQ(p.click, 0.0f);
    EXPECT_EQ(p.velocity, 0.6f);
    EXPECT_EQ(p.room, 0.15f);
    // The strike parameters run from kFirstStrikeParam to the end of the record, so a field
    // appended there must default to 0 as well.
    for (int i = drum::indexOf(drum::kFirstStrikeParam); i < drum::kNumPadParams; ++i)
        EXPECT_EQ(drum::fieldValue(p, drum::padParamAt(i)), 0.0f) << drum::kPadParamTable[i].id;
    // 36 fields of four bytes give 144 with no padding; a field added or widened fails here.
    EXPECT_EQ(sizeof(PadParams), 36u * 4u);
}

TEST(PadParams, FieldAccessRoundTripsEveryField)
{
    for (int i = 0; i < drum::kNumPadParams; ++i)
    {
        const PadParam p = drum::padParamAt(i);
        PadParams record;
        // 2 is a valid code in each integer field, the shortest list having three, so no clamp
        // interferes.
        const float value = isIntegerField(p) ? 2.0f : 0.123f;
        drum::setFieldValue(record, p, value);
        EXPECT_EQ(drum::fieldValue(record, p), value) << drum::kPadParamTable[i].id;
        // Only that field moved.
        PadParams expected;
        drum::setFieldValue(expected, p, value);
        EXPECT_TRUE(record == expected);
    }
    PadParams record;
    // 1.6 becomes code 2, the last filter type; cutting off the fraction would give 1.
    drum::setFieldValue(record, PadParam::filterType, 1.6f); // integer fields round to the nearest code
    EXPECT_EQ(record.filterType, drum::FilterType::highpass);
}

TEST(PadParams, IntegerFieldsAndTheirCodeCounts)
{
    EXPECT_EQ(drum::codeCount(PadParam::wave1), 4);
    EXPECT_EQ(drum::codeCount(PadParam::wave2), 4);
    EXPECT_EQ(drum::codeCount(PadParam::noiseType), 4);
    EXPECT_EQ(drum::codeCount(PadParam::filterType), 3);
    EXPECT_EQ(drum::codeCount(PadParam::group), 4);
    // The total catches an integer field that is missing from the list above.
    int integerFields = 0;
    for (int i = 0; i < drum::kNumPadParams; ++i)
        integerFields += drum::codeCount(drum::padParamAt(i)) > 0;
    EXPECT_EQ(integerFields, 5);
}

// Order and spelling both count, and the static_assert stops the build when the lengths differ.
// The plug-in's parameter URIs end in these ids, as in p3_cutoff, so renaming one changes that
// address for all pads.
TEST(PadParams, IdsAreTheSavedStateSuffixesInRecordOrder)
{
    // clang-format off
    const char* expected[] = { "wave1",      "pitch",     "pitchEnv",   "pitchDecay", "oscLevel", "wave2",
                               "detune",     "mix",       "fm",         "ring",       "noiseType", "noise",
                               "noiseColour", "noiseDecay", "click",     "filterType", "cutoff",   "resonance",
                               "filterEnv",  "filterDecay", "attack",   "decay",      "drive",    "group",
                               "level",      "pan",       "velocity",   "room",
                               "velPitch",   "velDecay",  "velCutoff",  "velNoise",   "varPitch", "varDecay",
                               "varLevel",   "varCutoff" };
    // clang-format on
    static_assert(std::size(expected) == drum::kNumPadParams);
    for (int i = 0; i < drum::kNumPadParams; ++i)
        EXPECT_STREQ(drum::kPadParamTable[i].id, expected[i]);
    EXPECT_STREQ(drum::kPadParamTable[drum::indexOf(PadParam::noiseColour)].id, "noiseColour");
    EXPECT_STREQ(drum::kPadParamTable[drum::indexOf(PadParam::room)].id, "room");
}

// Position matters as much as content: index 2 is the snare on note 38, and parameter ids call it
// p3.
TEST(PadParams, PadsAndKitsTables)
{
    // clang-format off
    const std::pair<const char*, int> pads[] = { { "Bassdrum", 36 },   { "Rimshot", 37 },     { "Snare", 38 },
                                                 { "Klatschen", 39 },  { "Zap", 40 },         { "Tom tief", 41 },
                                                 { "HiHat zu", 42 },   { "Tom mittel", 45 },  { "HiHat offen", 46 },
                                                 { "Tom hoch", 48 },   { "Becken", 49 },      { "Kuhglocke", 56 } };
    // clang-format on
    for (int i = 0; i < drum::kNumPads; ++i)
    {
        EXPECT_STREQ(drum::kPads[i].name, pads[i].first);
        EXPECT_EQ(drum::kPads[i].note, pads[i].second);
    }
    const char* kits[] = { "Analog-Klassik", "Techno", "Industrie", "Weltraum", "Grundklang" };
    for (int i = 0; i < drum::kNumKits; ++i)
        EXPECT_STREQ(drum::kKitNames[i], kits[i]);
}
