/*
 * Checks the table that describes the pad parameters against the record it describes and the data
 * that must fit it. Rows are held to the record's field order and to unique ids, then to what a
 * continuous or a choice row has to carry, and counted by panel. Whether a field is an integer is
 * found by writing a fraction and reading it back, so the table is not its own witness. The
 * factory kits are then measured against the rows' ranges, and the rounding of choice codes
 * against worked cases.
 */
#include "kit/PadParamTable.h"
#include "kit/FactoryKits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

using drum::PadParam;

TEST(PadParamTable, OneRowPerFieldInRecordOrderWithItsOwnId)
{
    std::set<std::string> ids;
    for (int i = 0; i < drum::kNumPadParams; ++i)
    {
        const auto& row = drum::kPadParamTable[i];
        EXPECT_EQ(row.param, drum::padParamAt(i)) << row.id;
        // Comparing addresses shows that the lookup returns the table's own row, not a copy or
        // another row with equal contents.
        EXPECT_EQ(&drum::padParamInfo(row.param), &row);
        ASSERT_NE(row.id, nullptr);
        ASSERT_NE(row.name, nullptr);
        EXPECT_TRUE(ids.insert(row.id).second) << "repeated id " << row.id;
    }
}

// Choice rows are exactly the record's integer fields, and each kind of row carries what its
// layers need: a continuous one a range, a unit and its knob; a choice one its list and no knob.
TEST(PadParamTable, EachRowCarriesWhatItsKindNeeds)
{
    for (const auto& row : drum::kPadParamTable)
    {
        drum::PadParams record;
        // 1.25 is the probe: an integer field rounds it to code 1, while a float field keeps it
        // exactly, as binary can hold it without error.
        drum::setFieldValue(record, row.param, 1.25f);
        const bool integerField = drum::fieldValue(record, row.param) == 1.0f;
        EXPECT_EQ(row.choices != nullptr, integerField) << row.id;
        if (row.choices != nullptr)
        {
            EXPECT_EQ(row.unit, drum::Unit::choice) << row.id;
            EXPECT_GE(row.choices->count, 2) << row.id;
            EXPECT_EQ(row.label, nullptr) << row.id;
            continue;
        }
        EXPECT_NE(row.unit, drum::Unit::choice) << row.id;
        EXPECT_LT(row.start, row.end) << row.id;
        EXPECT_GT(row.interval, 0.0f) << row.id;
        // A centre of 0 passes whatever the range; any other must lie strictly inside, so one
        // equal to start or end fails.
        EXPECT_TRUE(row.centre == 0.0f || (row.centre > row.start && row.centre < row.end)) << row.id;
        ASSERT_NE(row.label, nullptr) << row.id;
        ASSERT_NE(row.tooltip, nullptr) << row.id;
        EXPECT_EQ(row.choiceTooltips, nullptr) << row.id;
    }
}

TEST(PadParamTable, EveryPanelHasOneToFourKnobsAndAtMostOneChoiceRow)
{
    // The conditional below picks the array and the row's panel picks the slot, so each row is
    // counted once.
    int knobs[drum::kNumPanels] = {}, rows[drum::kNumPanels] = {};
    for (const auto& row : drum::kPadParamTable)
        ++(row.choices != nullptr ? rows : knobs)[static_cast<int>(row.panel)];
    for (int panel = 0; panel < drum::kNumPanels; ++panel)
    {
        EXPECT_GE(knobs[panel], 1) << panel;
        EXPECT_LE(knobs[panel], 4) << panel;
        EXPECT_LE(rows[panel], 1) << panel;
    }
}

// A factory value outside its parameter's range would reach the engine only until a host clamps it.
TEST(PadParamTable, EveryFactoryValueLiesWithinItsRow)
{
    for (int kit = 0; kit < drum::kNumKits; ++kit)
        for (int pad = 0; pad < drum::kNumPads; ++pad)
        {
            const drum::PadParams record = drum::factoryPad(kit, pad);
            for (const auto& row : drum::kPadParamTable)
            {
                const float value = drum::fieldValue(record, row.param);
                const float low = row.choices != nullptr ? 0.0f : row.start;
                // Codes start at 0, so a list of 4 choices ends at 3. A NaN would fail both
                // comparisons below.
                const float high = row.choices != nullptr ? static_cast<float>(row.choices->count - 1) : row.end;
                EXPECT_TRUE(value >= low && value <= high)
                    << row.id << " = " << value << " kit " << kit << " pad " << pad;
            }
        }
}

TEST(PadParamTable, ChoiceCodesRoundHalfAwayFromZeroAndClamp)
{
    // Rounding comes before the clamp: -0.5 goes to -1 and is lifted to 0, and 11.5 of 12 goes to
    // 12 and is cut to 11. NaN gives code 0 and infinity the last code.
    struct Case
    {
        float raw;
        int count;
        int code;
    };
    // clang-format off
    const Case cases[] = { { 2.5f, 4, 3 },  { 2.4999f, 4, 2 }, { -0.4f, 4, 0 }, { -0.5f, 4, 0 },
                           { 3.6f, 4, 3 },  { 9.0f, 3, 2 },    { -7.0f, 4, 0 }, { 11.5f, 12, 11 },
                           { std::numeric_limits<float>::quiet_NaN(), 4, 0 },
                           { std::numeric_limits<float>::infinity(), 12, 11 } };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(drum::choiceCode(c.raw, c.count), c.code) << c.raw << " of " << c.count;
}
