/*
 * Checks the plug-in's parameters as a host sees them, along with the functions that turn their
 * values into display text and back. The ValueText tests call the text functions and readers
 * directly from tables of cases, then repeat some of them under foreign number locales. The
 * LayoutTest tests ask the fixture's processor about its parameters: order and IDs first, then
 * names, groups, ranges, choices and defaults. Both halves meet where a parameter's current value
 * is read as text. The locale test changes process-wide state and has to put it back, or later
 * tests would run under it.
 */
#include "ProcessorFixture.h"

#include "kit/FactoryKits.h"
#include "model/ParameterLayout.h"
#include "text/ValueText.h"

#include <clocale>
#include <cmath>
#include <locale>
#include <stdexcept>
#include <vector>

using namespace valuetext;

namespace
{
// A multi-byte minus sign, not the ASCII hyphen. It goes through CharPointer_UTF8 because a plain
// char literal handed to juce::String is expected to be ASCII.
const juce::String kMinus = juce::String(juce::CharPointer_UTF8("\xe2\x88\x92"));

// One row of the table: a value and the exact text its function must give.
struct TextCase
{
    // The signature matches JUCE's value-to-text callback, whose int is a maximum length. The
    // tests pass 0 there and still expect the full text.
    juce::String (*function)(float, int);
    float value;
    juce::String expected;
};
} // namespace

// Many rows sit on both sides of a switch in format. Seconds turn to ms below 1 and drop a zero
// decimal from 10 ms up, so 0.0099 gives "9.9 ms" but 0.01 gives "10 ms". Semitones lose a decimal
// at 10, and values that round to zero carry no sign. Colour is the distance from 0.5, doubled:
// 0.62 gives (0.62 - 0.5) * 2 = 24 %, while 0.52 would be 4 % and still counts as "Neutral". The
// octave text scales by 7, so 0.6 reads +4.2.
TEST(ValueText, ExamplesOfEveryUnit)
{
    // clang-format off
    const TextCase cases[] = {
        { percentText, 0.45f, "45 %" },
        { hertzText, 200.0f, "200 Hz" },
        { hertzText, 3500.0f, "3.50 kHz" },
        { hertzText, 999.6f, "1000 Hz" }, // the test against 1000 comes before rounding
        { hertzText, 1000.0f, "1.00 kHz" },
        { hertzText, 20000.0f, "20.00 kHz" },
        { semitoneText, 12.0f, "+12.0 HT" },
        { semitoneText, -0.5f, kMinus + "0.50 HT" },
        { semitoneText, 0.0f, "0.00 HT" },
        { semitoneText, 0.004f, "0.00 HT" },
        { semitoneText, -0.004f, "0.00 HT" },
        { semitoneText, 9.99f, "+9.99 HT" },
        { semitoneText, 10.0f, "+10.0 HT" },
        { semitoneText, -24.0f, kMinus + "24.0 HT" },
        { secondsText, 0.005f, "5.0 ms" },
        { secondsText, 0.022f, "22 ms" },
        { secondsText, 0.0123f, "12.3 ms" },
        { secondsText, 1.2f, "1.20 s" },
        { secondsText, 0.0099f, "9.9 ms" },
        { secondsText, 0.01f, "10 ms" },
        { secondsText, 0.9999f, "999.9 ms" },
        { secondsText, 1.0f, "1.00 s" },
        { secondsText, 5.0f, "5.00 s" },
        { mixText, 0.45f, "55 : 45" },
        { mixText, 0.0f, "100 : 0" },
        { mixText, 1.0f, "0 : 100" },
        { colourText, 0.62f, "Hell 24 %" },
        { colourText, 0.4f, "Dunkel 20 %" },
        { colourText, 0.5f, "Neutral" },
        { colourText, 0.52f, "Neutral" },
        { colourText, 0.54f, "Hell 8 %" },
        { colourText, 0.46f, "Dunkel 8 %" },
        { colourText, 0.0f, "Dunkel 100 %" },
        { colourText, 1.0f, "Hell 100 %" },
        { octaveText, 0.6f, "+4.2 Okt" },
        { octaveText, -1.0f, kMinus + "7.0 Okt" },
        { decibelText, -6.0f, "-6.0 dB" }, // ASCII hyphen-minus here
        { decibelText, 0.0f, "0.0 dB" },
        { panText, -0.3f, "L 30" },
        { panText, 0.25f, "R 25" },
        { panText, 0.01f, "Mitte" },
        { panText, -1.0f, "L 100" },
        { panText, 1.0f, "R 100" },
        { centText, 35.0f, "35 Cent" },
        { centText, 0.0f, "0 Cent" },
        { signedPercentText, 0.25f, "+25 %" },
        { signedPercentText, -1.0f, kMinus + "100 %" },
        { signedPercentText, 0.0f, "0 %" },
        { octaveShiftText, -2.0f, kMinus + "2.0 Okt" },
        { octaveShiftText, 0.5f, "+0.5 Okt" },
        { octaveSpreadText, 0.25f, "0.25 Okt" },
    };
    // clang-format on
    for (const TextCase& c : cases)
        EXPECT_EQ(c.function(c.value, 0), c.expected) << "value " << c.value;
}

TEST(ValueText, TextsReadBackIntoValues)
{
    // The mirror image of TextCase: typed or displayed text and the parameter value it stands for.
    struct ParseCase
    {
        float (*function)(const juce::String&);
        juce::String text;
        float expected;
    };
    // clang-format off
    const ParseCase cases[] = {
        { percentValue, "45 %", 0.45f },       { percentValue, "7", 0.07f },
        { hertzValue, "3.50 kHz", 3500.0f },   { hertzValue, "200 Hz", 200.0f },   { hertzValue, "1.2k", 1200.0f },
        { semitoneValue, kMinus + "0.50 HT", -0.5f }, { semitoneValue, "+12.0 HT", 12.0f }, { semitoneValue, "-3", -3.0f },
        { secondsValue, "22 ms", 0.022f },     { secondsValue, "1.20 s", 1.2f },   { secondsValue, "5.0 ms", 0.005f },
        { mixValue, "55 : 45", 0.45f },        { mixValue, "30", 0.3f },
        { colourValue, "Neutral", 0.5f },      { colourValue, "Hell 24 %", 0.62f }, { colourValue, "Dunkel 20 %", 0.4f },
        { octaveValue, "+4.2 Okt", 0.6f },     { octaveValue, kMinus + "7.0 Okt", -1.0f },
        { decibelValue, "-6.0 dB", -6.0f },    { decibelValue, "3", 3.0f },
        { panValue, "Mitte", 0.0f },           { panValue, "L 30", -0.3f },        { panValue, "R 25", 0.25f },
        { plainValue, "35 Cent", 35.0f },      { plainValue, kMinus + "2.0 Okt", -2.0f }, { plainValue, "0,5", 0.5f },
        { percentValue, kMinus + "25 %", -0.25f },
    };
    // clang-format on
    for (const ParseCase& c : cases)
        EXPECT_NEAR(c.function(c.text), c.expected, 1e-6f) << c.text;
}

namespace
{
// A number format with a decimal comma and grouped thousands, as a German locale has; built here,
// so the test needs no installed locale.
struct CommaNumbers : std::numpunct<char>
{
    // A stream that follows this facet would write 12.3 as "12,3".
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character with value 3, not the digit: groups of three digits, so 1234.5 would come out
    // as "1.234,5".
    std::string do_grouping() const override { return "\3"; }
};

// Runs under whatever locale the caller has just set, and leaves restoring it to the caller. The
// argument names that locale in failure messages, since the same lines run several times.
void expectTextsInDecimalPoint(const std::string& where)
{
    EXPECT_EQ(secondsText(0.0123f, 0), "12.3 ms") << where;
    EXPECT_EQ(secondsText(1.5f, 0), "1.50 s") << where;
    EXPECT_EQ(hertzText(3500.0f, 0), "3.50 kHz") << where;
    EXPECT_EQ(decibelText(0.0f, 0), "0.0 dB") << where;
    // Four digits before the point, so a grouping separator would show up here.
    EXPECT_EQ(decibelText(-1234.5f, 0), "-1234.5 dB") << where;
    EXPECT_EQ(semitoneText(-0.5f, 0), kMinus + "0.50 HT") << where;
    EXPECT_EQ(octaveText(0.5f, 0), "+3.5 Okt") << where;
    // Writing and reading must agree under the same locale, not just each on its own.
    EXPECT_FLOAT_EQ(decibelValue(decibelText(-12.5f, 0)), -12.5f) << where;
    // The text keeps two decimals in kHz: 1234 becomes "1.23 kHz", which reads back as 1230.
    EXPECT_FLOAT_EQ(hertzValue(hertzText(1234.0f, 0)), 1230.0f) << where;

    // Built while the foreign locale is active, so the constructor runs under it as well as the
    // text call.
    TumbaloProcessor processor; // as the host reads it
    EXPECT_EQ(processor.getParameterState().getParameter("gain")->getCurrentValueAsText(), "0.0 dB") << where;
}
} // namespace

// A host may set a process-wide locale with a decimal comma, for C (setlocale) or for C++
// (std::locale::global, which JUCE's number texts follow).
TEST(ValueText, IgnoresTheHostsNumberLocale)
{
    // A null locale argument only asks for the current setting.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because later setlocale calls may overwrite the storage the returned pointer
    // refers to.
    const std::string saved = previous ? previous : "C";
    // The second name is tried only if the German locale is missing. If neither is installed, the
    // C part is skipped and the test goes on with the C++ locales.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr || std::setlocale(LC_NUMERIC, "C.UTF-8") != nullptr)
        expectTextsInDecimalPoint(std::string("C locale ") + std::setlocale(LC_NUMERIC, nullptr));
    // Restored before the C++ part starts, so that each mechanism is tried by itself.
    std::setlocale(LC_NUMERIC, saved.c_str());

    // The classic locale with only its number format replaced. The locale object takes over the
    // facet and deletes it with its last copy, so the bare new needs no matching delete.
    std::vector<std::locale> locales { std::locale(std::locale::classic(), new CommaNumbers) };
    try
    {
        // Constructing a locale by a name the system does not know throws std::runtime_error.
        locales.emplace_back("de_DE.UTF-8");
    }
    catch (const std::runtime_error&)
    {
        // not installed here: the built format above stands in for it
    }
    for (const auto& locale : locales)
    {
        // global() returns the locale it replaces, which is kept to be put back after the checks.
        // A locale put together from facets has no name of its own, so name() gives "*" in the
        // failure text.
        const auto previousLocale = std::locale::global(locale);
        expectTextsInDecimalPoint("global locale " + locale.name());
        std::locale::global(previousLocale);
    }
}

// Independent of the locale in force: a comma in typed text counts as the decimal point, so "3,5
// kHz" is 3.5 times 1000.
TEST(ValueText, ReadersTakeADecimalComma)
{
    EXPECT_FLOAT_EQ(decibelValue("-6,5 dB"), -6.5f);
    EXPECT_FLOAT_EQ(secondsValue("1,20 s"), 1.2f);
    EXPECT_FLOAT_EQ(hertzValue("3,5 kHz"), 3500.0f);
    EXPECT_FLOAT_EQ(percentValue("12,5"), 0.125f);
}

// Adds nothing to the fixture; it gives these tests their own suite name. GoogleTest builds a new
// fixture object for each test, so changes to one do not carry over.
class LayoutTest : public ProcessorFixture
{
};

// The expected order is 3 global parameters, then 28 sound parameters for each of the 12 pads,
// then 8 strike settings for each pad: 3 + 336 + 96 = 435. With the strike settings at the end,
// indices 0 to 338 do not depend on them.
TEST_F(LayoutTest, HostSeesAll435ParametersInOrderTheStrikeSettingsLast)
{
    const auto& params = processor.getParameters();
    ASSERT_EQ(params.size(), 435);
    // The ID is a member of the derived class, not of AudioProcessorParameter, hence the cast.
    auto idAt = [&](int i) { return dynamic_cast<juce::AudioProcessorParameterWithID*>(params[i])->paramID; };
    EXPECT_EQ(idAt(0), "pad");
    EXPECT_EQ(idAt(1), "roomSize");
    EXPECT_EQ(idAt(2), "gain");
    EXPECT_EQ(idAt(3), "p1_wave1");
    EXPECT_EQ(idAt(30), "p1_room");
    EXPECT_EQ(idAt(31), "p2_wave1");
    EXPECT_EQ(idAt(338), "p12_room");
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        for (int i = 0; i < drum::kNumPadParams; ++i)
        {
            // The first strike parameter's index equals the number of sound parameters, 28, which
            // leaves 8 for the strike settings.
            const int sound = drum::indexOf(drum::kFirstStrikeParam), strike = drum::kNumPadParams - sound;
            // For pad index 8, the first sound parameter lies at 3 + 8 * 28 = 227 and the first
            // strike setting at 339 + 8 * 8 = 403.
            const int index = i < sound ? 3 + pad * sound + i : 339 + pad * strike + (i - sound);
            EXPECT_EQ(idAt(index), padParamId(pad, drum::padParamAt(i)));
        }
    EXPECT_EQ(idAt(339), "p1_velPitch");
    EXPECT_EQ(idAt(346), "p1_varCutoff");
    EXPECT_EQ(idAt(434), "p12_varCutoff");
    EXPECT_EQ(padParamId(9, drum::PadParam::room), "p10_room");
    // JUCE's Audio Unit wrapper orders parameters by this hint, so the first and the last are
    // expected to share it.
    EXPECT_EQ(params[0]->getVersionHint(), 1);
    EXPECT_EQ(params[434]->getVersionHint(), 1);
}

// IDs and names count pads from 1, while the group array counts from 0. The 12 pad groups come
// first and the 12 strike groups after them, so pad 9 is found at 8 and again at 12 + 8 = 20.
TEST_F(LayoutTest, NamesAndGroups)
{
    auto* cutoff = processor.getParameterState().getParameter("p9_cutoff");
    EXPECT_EQ(cutoff->getName(100), "9 HiHat offen: Cutoff");
    EXPECT_EQ(processor.getParameterState().getParameter("p1_pitch")->getName(100),
              juce::String::fromUTF8("1 Bassdrum: Tonhöhe"));
    EXPECT_EQ(processor.getParameterState().getParameter("roomSize")->getName(100),
              juce::String::fromUTF8("Raumgröße"));
    EXPECT_EQ(processor.getParameterState().getParameter("gain")->getName(100), juce::String::fromUTF8("Lautstärke"));

    // Without recursion, this gives just the groups directly under the root.
    const auto groups = processor.getParameterTree().getSubgroups(false);
    ASSERT_EQ(groups.size(), 24);
    EXPECT_EQ(groups[8]->getID(), "pad9");
    EXPECT_EQ(groups[8]->getName(), "9 HiHat offen");
    EXPECT_EQ(groups[8]->getSeparator(), " | ");
    EXPECT_EQ(groups[8]->getParameters(false).size(), 28);
    // Compares pointers: the group must hold the very parameter object that the state looks up by
    // ID.
    EXPECT_EQ(groups[8]->getParameters(false).getFirst(), processor.getParameterState().getParameter("p9_wave1"));
    EXPECT_EQ(groups[20]->getID(), "strike9");
    EXPECT_EQ(groups[20]->getName(), juce::String::fromUTF8("9 HiHat offen · Dynamik"));
    EXPECT_EQ(groups[20]->getParameters(false).size(), 8);
    EXPECT_EQ(processor.getParameterState().getParameter("p3_velCutoff")->getName(100),
              juce::String::fromUTF8("3 Snare: Anschlag → Filter"));
}

// Each centre value must land at half travel of the control.
TEST_F(LayoutTest, RangesStepsAndSkewsFollowTheCentres)
{
    struct RangeCase
    {
        const char* id;
        // The interval is the step the value snaps to; the centre is in the parameter's own units,
        // not 0 to 1.
        float start, end, interval, centre;
    };
    // clang-format off
    const RangeCase cases[] = {
        { "p1_pitch", 20, 5000, 0.01f, 200 },        { "p1_pitchDecay", 0.002f, 1, 0.0001f, 0.05f },
        { "p1_noiseDecay", 0.005f, 3, 0.0001f, 0.2f }, { "p1_cutoff", 20, 20000, 1, 1000 },
        { "p1_filterDecay", 0.002f, 2, 0.0001f, 0.1f }, { "p1_attack", 0, 0.5f, 0.0001f, 0.02f },
        { "p1_decay", 0.01f, 5, 0.0001f, 0.4f },     { "p1_level", -36, 6, 0.1f, -15 },
        { "p1_detune", -24, 24, 0.01f, 0 },          { "p1_filterEnv", -1, 1, 0.001f, 0 },
        { "p1_pitchEnv", 0, 48, 0.01f, 24 },         { "roomSize", 0, 1, 0.001f, 0.5f },
        { "gain", -24, 6, 0.1f, -9 },
        { "p1_velPitch", -24, 24, 0.01f, 0 },        { "p1_velDecay", -1, 1, 0.001f, 0 },
        { "p1_velCutoff", -4, 4, 0.01f, 0 },         { "p1_velNoise", -1, 1, 0.001f, 0 },
        { "p1_varPitch", 0, 100, 0.1f, 50 },         { "p1_varDecay", 0, 0.5f, 0.001f, 0.25f },
        { "p1_varLevel", 0, 6, 0.1f, 3 },            { "p1_varCutoff", 0, 1, 0.01f, 0.5f },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        auto* parameter = processor.getParameterState().getParameter(c.id);
        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ(range.start, c.start) << c.id;
        EXPECT_EQ(range.end, c.end) << c.id;
        EXPECT_FLOAT_EQ(range.interval, c.interval) << c.id;
        // A symmetric skew would bend both halves around the middle; here the curve runs in one
        // direction from the start of the range.
        EXPECT_FALSE(range.symmetricSkew) << c.id;
        EXPECT_NEAR(range.convertTo0to1(c.centre), 0.5f, 1e-4f) << c.id << ": centre not at mid travel";
    }
    // The skew follows from ln 0.5 / ln((centre - start) / (end - start)). For the pitch this is
    // ln 0.5 / ln(180 / 4980), about 0.20876.
    EXPECT_NEAR(processor.getParameterState().getParameter("p1_pitch")->getNormalisableRange().skew, 0.2087649f, 1e-6f);
    EXPECT_NEAR(processor.getParameterState().getParameter("p1_decay")->getNormalisableRange().skew, 0.2719243f, 1e-6f);
}

TEST_F(LayoutTest, ChoiceParametersAndTheirNames)
{
    // Gives null for a parameter that is not a choice, which the loop below uses as its test.
    auto choicesOf = [&](const char* id) {
        return dynamic_cast<juce::AudioParameterChoice*>(processor.getParameterState().getParameter(id));
    };
    ASSERT_NE(choicesOf("pad"), nullptr);
    EXPECT_EQ(choicesOf("pad")->choices[11], "Kuhglocke");
    EXPECT_EQ(choicesOf("p1_wave2")->choices.joinIntoString(","),
              juce::String::fromUTF8("Sinus,Dreieck,Sägezahn,Rechteck"));
    EXPECT_EQ(choicesOf("p1_noiseType")->choices.joinIntoString(","),
              juce::String::fromUTF8("Weiß,Metall,Knistern,Klatschen"));
    EXPECT_EQ(choicesOf("p1_filterType")->choices.joinIntoString(","), "Tiefpass,Bandpass,Hochpass");
    EXPECT_EQ(choicesOf("p1_group")->choices.joinIntoString(","), "Aus,A,B,C");
    // Ties the parameter type to the table: a parameter is a choice exactly when its code count is
    // above zero, and then it has one name for each code.
    for (int i = 0; i < drum::kNumPadParams; ++i)
    {
        const auto param = drum::padParamAt(i);
        // The temporary string lives until the end of the full expression, so the raw pointer
        // stays valid during the call.
        const bool isChoice = choicesOf(padParamId(0, param).toRawUTF8()) != nullptr;
        EXPECT_EQ(isChoice, drum::codeCount(param) > 0) << drum::kPadParamTable[i].id;
        if (isChoice)
        {
            EXPECT_EQ(choicesOf(padParamId(0, param).toRawUTF8())->choices.size(), drum::codeCount(param));
        }
    }
}

// A newly built processor must sound like factory kit 0. Both the default a host resets to and the
// value currently held are compared with the kit.
TEST_F(LayoutTest, DefaultsAreTheFirstFactoryKit)
{
    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        const drum::PadParams kit = drum::factoryPad(0, pad);
        for (int i = 0; i < drum::kNumPadParams; ++i)
        {
            const auto param = drum::padParamAt(i);
            auto* parameter = processor.getPadParameters().parameter(pad, param);
            // The framework keeps values on the parameter's step grid: equal up to that rounding.
            const float kitValue = drum::fieldValue(kit, param);
            // Relative for large values, absolute below 1: a value of 1000 may be off by 0.001,
            // one of 0.5 by 0.000001.
            const float tolerance = 1e-6f * std::max(1.0f, std::fabs(kitValue));
            // The default is stored normalised, so it is converted back to the parameter's own
            // units first.
            EXPECT_NEAR(parameter->convertFrom0to1(parameter->getDefaultValue()), kitValue, tolerance)
                << parameter->paramID;
            EXPECT_NEAR(raw(parameter->paramID), kitValue, tolerance) << parameter->paramID;
        }
    }
    EXPECT_EQ(raw("pad"), 0.0f);
    EXPECT_EQ(processor.getParameterState().getParameter("roomSize")->getCurrentValueAsText(), "45 %");
    EXPECT_EQ(processor.getParameterState().getParameter("gain")->getCurrentValueAsText(), "0.0 dB");
    EXPECT_EQ(processor.getParameterState().getParameter("p1_pitchDecay")->getCurrentValueAsText(), "22 ms");
    EXPECT_EQ(processor.getParameterState().getParameter("p8_pan")->getCurrentValueAsText(), "Mitte");
    EXPECT_EQ(processor.getParameterState().getParameter("p2_wave1")->getCurrentValueAsText(), "Dreieck");
}
