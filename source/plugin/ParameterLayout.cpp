/*
 * Builds the host's parameters from one table. specFor turns a table row into a name with either a
 * list of choices or a range and its text conversions. createLayout asks for that once per pad and
 * parameter, and adds the pad's own id, name prefix and default from factory kit 0. Ranges and
 * choices are therefore the same for every pad. Rows are found by position, so the table must stay
 * in the order drum::indexOf counts in.
 */
#include "plugin/ParameterLayout.h"

#include "dsp/FactoryKits.h"
#include "plugin/TumbaloProcessor.h"
#include "plugin/ValueText.h"

#include <cmath>

namespace
{
using juce::String;
using TextFunction = String (*)(float, int);
using ParseFunction = float (*)(const String&);

// In these lists the position is the value: a choice parameter stores the index, so reordering
// changes what saved settings mean. Adding an entry also moves the normalised values hosts
// automate: index 1 of four sits at 1/3, of five at 1/4. The lengths have to agree with
// drum::codeCount, which padRecord clamps the indices to.
const char* const kWaveChoices[] = { "Sinus", "Dreieck", "Sägezahn", "Rechteck" };
const char* const kNoiseChoices[] = { "Weiß", "Metall", "Knistern", "Klatschen" };
const char* const kFilterChoices[] = { "Tiefpass", "Bandpass", "Hochpass" };
const char* const kGroupChoices[] = { "Aus", "A", "B", "C" };

// A count of 0 marks a parameter that is not a choice; specFor decides by it.
struct ChoiceList
{
    const char* const* names = nullptr;
    int count = 0;
};

// Takes the length from the array's type, so the count follows when a list grows.
template <std::size_t N>
constexpr ChoiceList choices(const char* const (&names)[N])
{
    return { names, static_cast<int>(N) };
}

// A row is one of two kinds. A choice row fills choiceList and leaves both text functions null,
// and its range is ignored. The others leave choiceList empty and give the range in the
// parameter's own unit, with toText and fromText as a pair, for showing a value and for reading
// typed text.
struct ParameterRow
{
    drum::PadParam param;
    const char* name; // UTF-8, as the source file
    float start, end, interval;
    float centre; // the value at the middle of the control's travel; 0 for a linear range
    TextFunction toText;
    ChoiceList choiceList;
    ParseFunction fromText;
};

using P = drum::PadParam;
using namespace valuetext;

// One row per pad parameter, in record order.
const ParameterRow kParameterRows[drum::kNumPadParams] = {
    { P::wave1, "Osz 1 Welle", 0, 1, 0, 0, nullptr, choices(kWaveChoices), nullptr },
    { P::pitch, "Tonhöhe", 20, 5000, 0.01f, 200, hertzText, {}, hertzValue },
    { P::pitchEnv, "Tonhöhe Hülle", 0, 48, 0.01f, 0, semitoneText, {}, semitoneValue },
    { P::pitchDecay, "Tonhöhe Abfall", 0.002f, 1, 0.0001f, 0.05f, secondsText, {}, secondsValue },
    { P::oscLevel, "Osz Pegel", 0, 1, 0.001f, 0, percentText, {}, percentValue },
    { P::wave2, "Osz 2 Welle", 0, 1, 0, 0, nullptr, choices(kWaveChoices), nullptr },
    { P::detune, "Osz 2 Verstimmung", -24, 24, 0.01f, 0, semitoneText, {}, semitoneValue },
    { P::mix, "Osz Mix", 0, 1, 0.001f, 0, mixText, {}, mixValue },
    { P::fm, "FM", 0, 1, 0.001f, 0, percentText, {}, percentValue },
    { P::ring, "Ringmodulation", 0, 1, 0.001f, 0, percentText, {}, percentValue },
    { P::noiseType, "Geräusch Art", 0, 1, 0, 0, nullptr, choices(kNoiseChoices), nullptr },
    { P::noise, "Geräusch Pegel", 0, 1, 0.001f, 0, percentText, {}, percentValue },
    { P::noiseColour, "Geräusch Farbe", 0, 1, 0.001f, 0, colourText, {}, colourValue },
    { P::noiseDecay, "Geräusch Abfall", 0.005f, 3, 0.0001f, 0.2f, secondsText, {}, secondsValue },
    { P::click, "Klick", 0, 1, 0.001f, 0, percentText, {}, percentValue },
    { P::filterType, "Filtertyp", 0, 1, 0, 0, nullptr, choices(kFilterChoices), nullptr },
    { P::cutoff, "Cutoff", 20, 20000, 1, 1000, hertzText, {}, hertzValue },
    { P::resonance, "Resonanz", 0, 1, 0.001f, 0, percentText, {}, percentValue },
    { P::filterEnv, "Filter Hülle", -1, 1, 0.001f, 0, octaveText, {}, octaveValue },
    { P::filterDecay, "Filter Abfall", 0.002f, 2, 0.0001f, 0.1f, secondsText, {}, secondsValue },
    { P::attack, "Anstieg", 0, 0.5f, 0.0001f, 0.02f, secondsText, {}, secondsValue },
    { P::decay, "Abfall", 0.01f, 5, 0.0001f, 0.4f, secondsText, {}, secondsValue },
    { P::drive, "Verzerrung", 0, 1, 0.001f, 0, percentText, {}, percentValue },
    { P::group, "Sperrgruppe", 0, 1, 0, 0, nullptr, choices(kGroupChoices), nullptr },
    { P::level, "Pegel", -36, 6, 0.1f, 0, decibelText, {}, decibelValue },
    { P::pan, "Panorama", -1, 1, 0.001f, 0, panText, {}, panValue },
    { P::velocity, "Anschlag", 0, 1, 0.001f, 0, percentText, {}, percentValue },
    { P::room, "Raum", 0, 1, 0.001f, 0, percentText, {}, percentValue },
};

// The skew that puts `centre` at the middle of the travel, in single precision.
float skewFor(float start, float end, float centre)
{
    // NormalisableRange places a value at ((value - start) / (end - start)) to the power of the
    // skew; solving for a position of 0.5 gives this quotient. For the attack, 0 to 0.5 with
    // centre 0.02, the fraction is 0.04 and the skew about 0.215. The centre must lie strictly
    // between start and end, or a logarithm becomes infinite or the divisor zero.
    return std::log(0.5f) / std::log((centre - start) / (end - start));
}

// Counts from 1 for the reader. The index is not clamped, so it must be a valid pad.
String padName(int pad) { return String(pad + 1) + " " + String::fromUTF8(drum::kPads[pad].name); }
} // namespace

Spec specFor(drum::PadParam param)
{
    const ParameterRow& row = kParameterRows[drum::indexOf(param)];
    // Catches a row out of order in debug builds; otherwise a parameter would silently get its
    // neighbour's name and range.
    jassert(row.param == param);
    Spec description;
    description.name = String::fromUTF8(row.name);
    if (row.choiceList.count > 0)
    {
        for (int i = 0; i < row.choiceList.count; ++i)
            description.choices.add(String::fromUTF8(row.choiceList.names[i]));
        return description; // range left at 0..1, interval 0: not used
    }
    // As 0 stands for linear, no skewed range can have its centre at 0. The ranges that run evenly
    // to both sides of zero, such as the panorama, are linear and have 0 in the middle anyway.
    const float skew = row.centre != 0.0f ? skewFor(row.start, row.end, row.centre) : 1.0f;
    description.range = juce::NormalisableRange<float>(row.start, row.end, row.interval, skew, false);
    description.toText = row.toText;
    description.fromText = row.fromText;
    return description;
}

juce::String TumbaloProcessor::padParamId(int pad, drum::PadParam param)
{
    // Saved states and hosts find parameters by this id, so it must not change once in use. Pad 0
    // gives ids beginning with "p1_".
    return "p" + String(pad + 1) + "_" + drum::kPadParamIds[drum::indexOf(param)];
}

juce::AudioProcessorValueTreeState::ParameterLayout TumbaloProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    juce::StringArray padNames;
    for (const auto& pad : drum::kPads)
        padNames.add(String::fromUTF8(pad.name));

    // The 1 in each ParameterID is JUCE's version hint, which Audio Unit hosts need to keep
    // parameters in order when later ones are added.
    layout.add(std::make_unique<juce::AudioParameterChoice>(juce::ParameterID("pad", 1), "Pad", padNames, 0));
    layout.add(std::make_unique<juce::AudioParameterFloat>(
        juce::ParameterID("roomSize", 1), String::fromUTF8("Raumgröße"),
        juce::NormalisableRange<float>(0.0f, 1.0f, 0.001f, 1.0f), 0.45f,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction(percentText).withValueFromStringFunction(percentValue)));
    // In decibels; gainFactor makes the default 0 a factor of 1, the top about 2 and the bottom
    // about 0.063, so the lowest setting is quiet but not silent.
    layout.add(std::make_unique<juce::AudioParameterFloat>(
        juce::ParameterID("gain", 1), String::fromUTF8("Lautstärke"),
        juce::NormalisableRange<float>(-24.0f, 6.0f, 0.1f, 1.0f), 0.0f,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction(decibelText).withValueFromStringFunction(decibelValue)));

    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        // Kit 0 supplies the defaults, so a fresh instance, and a parameter reset in the host, has
        // that kit's sound.
        const drum::PadParams defaults = drum::factoryPad(0, pad);
        auto group = std::make_unique<juce::AudioProcessorParameterGroup>("pad" + String(pad + 1), padName(pad), " | ");
        for (int i = 0; i < drum::kNumPadParams; ++i)
        {
            const auto param = drum::padParamAt(i);
            const Spec description = specFor(param);
            const juce::ParameterID id(padParamId(pad, param), 1);
            // The pad's name goes in front because a host may list parameters without their
            // groups, where the same parameter of different pads would look alike.
            const String name = padName(pad) + ": " + description.name;
            const float defaultValue = drum::fieldValue(defaults, param);
            // For a choice, the record's float field holds the index, so the cast gives the
            // default entry.
            if (!description.choices.isEmpty())
                group->addChild(std::make_unique<juce::AudioParameterChoice>(id, name, description.choices,
                                                                             static_cast<int>(defaultValue)));
            else
                group->addChild(std::make_unique<juce::AudioParameterFloat>(
                    id, name, description.range, defaultValue,
                    juce::AudioParameterFloatAttributes()
                        .withStringFromValueFunction(description.toText)
                        .withValueFromStringFunction(description.fromText)));
        }
        layout.add(std::move(group));
    }
    return layout;
}
