/*
 * Checks the text format for kits and single pads in both directions, all in memory. Records must
 * read back bit for bit after writing, and numbers must be short and exact. Hand-written JSON then
 * goes to the readers: a text that is broken, of the wrong kind, too new or too large is refused,
 * while a bad field in an accepted text is repaired on its own and leaves the others at their
 * defaults.
 */
#include "kit/KitFile.h"
#include "kit/FactoryKits.h"
#include "kit/PadParamTable.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
// Wraps the fields in a valid pad file with the fixed name x. Empty fields add no comma, since a
// trailing one would make the text invalid JSON. A name among the fields becomes a second,
// duplicate key.
std::string fieldsAsJson(const std::string& fields)
{
    return R"({"format": "tumbalo-pad", "version": 1, "name": "x")" + (fields.empty() ? "" : ", " + fields) + "}";
}

// Records at the edges of every range, and values with long decimal expansions.
std::vector<drum::PadParams> extremeRecords()
{
    drum::PadParams low, high, odd;
    for (const auto& row : drum::kPadParamTable)
    {
        // Choice fields hold an index, so their edges are 0 and count - 1; odd keeps its default
        // there.
        if (row.choices != nullptr)
        {
            drum::setFieldValue(low, row.param, 0.0f);
            drum::setFieldValue(high, row.param, static_cast<float>(row.choices->count - 1));
            continue;
        }
        drum::setFieldValue(low, row.param, row.start);
        drum::setFieldValue(high, row.param, row.end);
        // A third of the way through the range, then one float step towards the end, so the value
        // is unlikely to be a short decimal.
        drum::setFieldValue(odd, row.param, std::nextafter(row.start + (row.end - row.start) / 3.0f, row.end));
    }
    // The smallest denormal, the smallest normal float and negative zero: a writer that rounds
    // small values away or drops the sign of zero would lose them.
    drum::PadParams tiny;
    tiny.pan = std::numeric_limits<float>::denorm_min();
    tiny.fm = std::numeric_limits<float>::min();
    tiny.detune = -0.0f;
    return { low, high, odd, tiny };
}
} // namespace

TEST(KitFile, KitsAndPadsReadBackBitIdentical)
{
    std::vector<kitfile::Kit> kits;
    for (int k = 0; k < drum::kNumKits; ++k)
    {
        kitfile::Kit kit { drum::kKitNames[k], {} };
        for (int pad = 0; pad < drum::kNumPads; ++pad)
            kit.pads[static_cast<std::size_t>(pad)] = drum::factoryPad(k, pad);
        kits.push_back(kit);
    }
    const auto extremes = extremeRecords();
    kitfile::Kit edges { "Kanten \"und\" Ränder\n\t\\ ✓", {} };
    for (std::size_t pad = 0; pad < edges.pads.size(); ++pad)
        edges.pads[pad] = extremes[pad % extremes.size()];
    kits.push_back(edges);

    for (const auto& kit : kits)
    {
        const auto reading = kitfile::readKit(kitfile::writeKit(kit));
        ASSERT_EQ(reading.refusal, kitfile::Refusal::none) << kit.name;
        EXPECT_EQ(reading.content.name, kit.name);
        for (std::size_t pad = 0; pad < kit.pads.size(); ++pad)
        {
            // memcmp rather than ==, because -0.0f == 0.0f would hide a lost sign. It also
            // compares any padding bytes in PadParams.
            EXPECT_EQ(std::memcmp(&reading.content.pads[pad], &kit.pads[pad], sizeof(drum::PadParams)), 0)
                << kit.name << " pad " << pad;

            const auto padReading = kitfile::readPad(kitfile::writePad({ "Einzeln", kit.pads[pad] }));
            ASSERT_EQ(padReading.refusal, kitfile::Refusal::none);
            EXPECT_EQ(padReading.content.name, "Einzeln");
            EXPECT_EQ(std::memcmp(&padReading.content.params, &kit.pads[pad], sizeof(drum::PadParams)), 0)
                << kit.name << " pad " << pad;
        }
    }
}

TEST(KitFile, ReadableKeysAndNumbers)
{
    kitfile::Kit kit { "Analog-Klassik", {} };
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        kit.pads[static_cast<std::size_t>(pad)] = drum::factoryPad(0, pad);
    const std::string text = kitfile::writeKit(kit);
    // Where an entry ends in a comma, the comma is part of the check: it proves that the number
    // stops there, so 48.0 would not match.
    for (const char* expected : { R"("format": "tumbalo-kit")", R"("version": 1)", R"("name": "Analog-Klassik")",
                                  R"("name": "Bassdrum")", R"("pitch": 48,)", R"("pitchDecay": 0.022,)",
                                  R"("wave1": 3,)", R"("room": 0.04)", R"("name": "Kuhglocke")" })
        EXPECT_NE(text.find(expected), std::string::npos) << expected;

    // A fixed seed gives the same patterns on every run. Random bits instead of random values
    // spread the samples over the whole exponent range and both signs.
    std::mt19937 rng(20261217);
    std::uniform_int_distribution<std::uint32_t> bits;
    for (int i = 0; i < 200000; ++i)
    {
        const std::uint32_t pattern = bits(rng);
        float value;
        std::memcpy(&value, &pattern, sizeof value);
        if (!std::isfinite(value))
            continue;
        const std::string written = kitfile::floatText(value);
        // Parsed as a double and then narrowed, so the text has to survive both roundings. If
        // parsing fails, back stays 0 and a nonzero value fails the comparison.
        double back = 0.0;
        std::from_chars(written.data(), written.data() + written.size(), back);
        ASSERT_EQ(static_cast<float>(back), value) << written;
        ASSERT_LE(written.size(), 24u) << written;
    }
}

TEST(KitFile, RefusesWhatIsNotAKitOrPadFile)
{
    struct Case
    {
        std::string text;
        kitfile::Refusal refusal;
    };
    // Unclosed, this is broken JSON; closed, it is valid JSON but an array and not an object. Both
    // must end in a refusal, not in a stack overflow from 100000 levels of nesting.
    const std::string deep(100000, '[');
    // Bytes that are not UTF-8 count as broken JSON. The version must be a whole number of at
    // least 1: 0, 1.5 and the string "1" are the wrong format, while 2 is a newer version. The
    // last entry exceeds the limit by the length of its JSON.
    const Case cases[] = {
        { "", kitfile::Refusal::notJson },
        { "Bassdrum", kitfile::Refusal::notJson },
        { R"({"format": "tumbalo-pad", "version": 1,})", kitfile::Refusal::notJson },
        { "{\"format\": \"tumbalo-pad\", \"version\": 1, \"name\": \"\xff\xfe\"}", kitfile::Refusal::notJson },
        { deep, kitfile::Refusal::notJson },
        { deep + std::string(100000, ']'), kitfile::Refusal::wrongFormat },
        { "[1, 2]", kitfile::Refusal::wrongFormat },
        { R"({"version": 1})", kitfile::Refusal::wrongFormat },
        { R"({"format": "tumbalo-kit", "version": 1})", kitfile::Refusal::wrongFormat },
        { R"({"format": "tumbalo-pad"})", kitfile::Refusal::wrongFormat },
        { R"({"format": "tumbalo-pad", "version": "1"})", kitfile::Refusal::wrongFormat },
        { R"({"format": "tumbalo-pad", "version": 0})", kitfile::Refusal::wrongFormat },
        { R"({"format": "tumbalo-pad", "version": 1.5})", kitfile::Refusal::wrongFormat },
        { R"({"format": "tumbalo-pad", "version": 2})", kitfile::Refusal::newerVersion },
        { fieldsAsJson("") + std::string(kitfile::kMaxBytes, ' '), kitfile::Refusal::tooLarge },
    };
    for (const Case& c : cases)
        EXPECT_EQ(kitfile::readPad(c.text).refusal, c.refusal) << c.text.substr(0, 80);
    EXPECT_EQ(kitfile::readKit(R"({"format": "tumbalo-pad", "version": 1})").refusal, kitfile::Refusal::wrongFormat);
    // Spaces fill the text up to exactly kMaxBytes, so the limit is inclusive.
    EXPECT_EQ(
        kitfile::readPad(fieldsAsJson("") + std::string(kitfile::kMaxBytes - fieldsAsJson("").size(), ' ')).refusal,
        kitfile::Refusal::none)
        << "exactly 1 MiB is still read";
}

// Field by field: what can be repaired is, and every value ends within its parameter's range.
TEST(KitFile, RepairsFieldsOneByOne)
{
    const drum::PadParams defaults;
    struct Case
    {
        std::string fields;
        drum::PadParam param;
        float expected;
    };
    // Finite numbers are clamped to the range, even when a float cannot hold them: -1e300 gives
    // 20. 1e999, NaN and wrong types give the default, while 1e-999 counts as a tiny number and is
    // raised to 20. Choices are rounded, so 1.6 becomes 2, and 7 is clamped to 3. Of duplicate
    // keys the last wins, keys are case-sensitive, and NaN inside a name string must stay text.
    const Case cases[] = {
        { R"("pitch": 480)", drum::PadParam::pitch, 480.0f },
        { R"("pitch": 5)", drum::PadParam::pitch, 20.0f },
        { R"("pitch": 1e999)", drum::PadParam::pitch, defaults.pitch },
        { R"("pitch": -1e300)", drum::PadParam::pitch, 20.0f },
        { R"("pitch": NaN)", drum::PadParam::pitch, defaults.pitch },
        { R"("pitch": -Infinity)", drum::PadParam::pitch, defaults.pitch },
        { R"("name": "NaN 1e999", "pitch": 1e-999)", drum::PadParam::pitch, 20.0f },
        { R"("pitch": "480")", drum::PadParam::pitch, defaults.pitch },
        { R"("pitch": null)", drum::PadParam::pitch, defaults.pitch },
        { R"("pitch": [480])", drum::PadParam::pitch, defaults.pitch },
        { R"("pitch": true)", drum::PadParam::pitch, defaults.pitch },
        { R"("pitch": 480, "pitch": 300)", drum::PadParam::pitch, 300.0f },
        { R"("Pitch": 480, "unknown": {"deep": [1, 2]})", drum::PadParam::pitch, defaults.pitch },
        { R"("wave1": 7)", drum::PadParam::wave1, 3.0f },
        { R"("wave1": -2)", drum::PadParam::wave1, 0.0f },
        { R"("wave1": 1.6)", drum::PadParam::wave1, 2.0f },
        { R"("filterType": 1e30)", drum::PadParam::filterType, 2.0f },
        { R"("group": 18446744073709551615)", drum::PadParam::group, 3.0f },
        { R"("pan": -3)", drum::PadParam::pan, -1.0f },
        { R"("level": 99)", drum::PadParam::level, 6.0f },
        { R"("decay": 0)", drum::PadParam::decay, 0.01f },
        { R"("velPitch": -12.5)", drum::PadParam::velPitch, -12.5f },
        { R"("velCutoff": 9)", drum::PadParam::velCutoff, 4.0f },
        { R"("velNoise": -3)", drum::PadParam::velNoise, -1.0f },
        { R"("varDecay": 0.9)", drum::PadParam::varDecay, 0.5f },
        { R"("varPitch": -1)", drum::PadParam::varPitch, 0.0f },
    };
    for (const Case& c : cases)
    {
        const auto reading = kitfile::readPad(fieldsAsJson(c.fields));
        ASSERT_EQ(reading.refusal, kitfile::Refusal::none) << c.fields;
        EXPECT_EQ(drum::fieldValue(reading.content.params, c.param), c.expected) << c.fields;
        // A repair must not spill over into the other fields.
        for (const auto& row : drum::kPadParamTable)
        {
            if (row.param == c.param)
                continue;
            EXPECT_EQ(drum::fieldValue(reading.content.params, row.param), drum::fieldValue(defaults, row.param))
                << c.fields << ": " << row.id;
        }
    }

    // A kit with too few pads, a pad that is not an object and one pad with a value: the rest default.
    const auto reading = kitfile::readKit(
        R"({"format": "tumbalo-kit", "version": 1, "name": 5, "pads": [7, {"pitch": 100}]})");
    // The name 5 is not a string and becomes empty without a refusal. The bad pad 7 still takes up
    // slot 0, so pitch 100 lands in pad 1.
    ASSERT_EQ(reading.refusal, kitfile::Refusal::none);
    EXPECT_EQ(reading.content.name, "");
    EXPECT_TRUE(reading.content.pads[0] == defaults);
    EXPECT_EQ(reading.content.pads[1].pitch, 100.0f);
    for (std::size_t pad = 2; pad < reading.content.pads.size(); ++pad)
        EXPECT_TRUE(reading.content.pads[pad] == defaults) << pad;
}
