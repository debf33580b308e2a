/*
 * Builds the host's parameter list from the pad parameter table. createParameterLayout adds the
 * global parameters and then has addPadGroups walk the table twice, once for the rows before the
 * first strike setting and once for the rest. makePadParameter turns each row into a choice or a
 * float parameter, with its ID from padParamId. editName goes the other way and takes such an ID
 * apart to find the pad and the row.
 */
#include "model/ParameterLayout.h"

#include "kit/FactoryKits.h"
#include "kit/PadParamTable.h"
#include "model/ParameterIds.h"
#include "text/ValueText.h"

#include <cmath>

namespace
{
using juce::String;

// The skew that puts `centre` at the middle of the travel, in single precision.
float skewFor(float start, float end, float centre)
{
    // JUCE raises the position within the range, 0 to 1, to the power of the skew, so this solves
    // p^skew = 0.5. For a range of 0 to 100 with its centre at 25, p is 0.25 and the skew 0.5. The
    // centre must lie strictly between start and end.
    return std::log(0.5f) / std::log((centre - start) / (end - start));
}

juce::StringArray namesOf(const drum::ChoiceList& list)
{
    juce::StringArray names;
    for (int i = 0; i < list.count; ++i)
        names.add(String::fromUTF8(list.names[i]));
    return names;
}

juce::AudioParameterFloatAttributes textsFor(drum::Unit unit)
{
    const auto texts = valuetext::textsFor(unit);
    return juce::AudioParameterFloatAttributes()
        .withStringFromValueFunction(texts.toText)
        .withValueFromStringFunction(texts.fromText);
}

// The adapter from a table row to a host parameter of one pad.
std::unique_ptr<juce::RangedAudioParameter> makePadParameter(int pad, const drum::PadParamInfo& info,
                                                             float defaultValue)
{
    const juce::ParameterID id(padParamId(pad, info.param), 1);
    const String name = padDisplayName(pad) + ": " + String::fromUTF8(info.name);
    // The default of a choice is an index into its names, so the codes in the record have to
    // follow the order of the list.
    if (info.choices != nullptr)
        return std::make_unique<juce::AudioParameterChoice>(id, name, namesOf(*info.choices),
                                                            static_cast<int>(defaultValue));
    // A centre of 0 stands for a linear range, so no row can have its real centre at 0.
    const float skew = info.centre != 0.0f ? skewFor(info.start, info.end, info.centre) : 1.0f;
    return std::make_unique<juce::AudioParameterFloat>(
        id, name, juce::NormalisableRange<float>(info.start, info.end, info.interval, skew, false), defaultValue,
        textsFor(info.unit));
}

// For each pad, one group of the table's rows [first, end).
void addPadGroups(juce::AudioProcessorValueTreeState::ParameterLayout& layout, const String& idPrefix,
                  const String& nameSuffix, int first, int end)
{
    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        // The defaults are the pads of factory kit 0, so changing that kit also changes what a
        // host resets a parameter to.
        const drum::PadParams defaults = drum::factoryPad(0, pad);
        auto group = std::make_unique<juce::AudioProcessorParameterGroup>(idPrefix + String(pad + 1),
                                                                          padDisplayName(pad) + nameSuffix, " | ");
        for (int i = first; i < end; ++i)
        {
            const auto& info = drum::kPadParamTable[i];
            group->addChild(makePadParameter(pad, info, drum::fieldValue(defaults, info.param)));
        }
        layout.add(std::move(group));
    }
}
} // namespace

juce::String padDisplayName(int pad) { return String(pad + 1) + " " + String::fromUTF8(drum::kPads[pad].name); }

juce::String editName(const juce::AudioProcessorParameter& parameter)
{
    const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*>(&parameter);
    const auto id = withId != nullptr ? withId->paramID : String();
    // An ID beginning "p3_" gives pad 2. The selected pad's own ID, "pad", also starts with p, but
    // "ad" reads as 0 and gives -1, so it falls through to the parameter's plain name, as does a
    // parameter without an ID.
    const int pad = id.startsWithChar('p') ? id.substring(1).getIntValue() - 1 : -1;
    // Cuts at the first underscore only, so a row's ID may contain more of them.
    const auto suffix = id.fromFirstOccurrenceOf("_", false, false);
    if (pad >= 0 && pad < drum::kNumPads)
        for (const auto& row : drum::kPadParamTable)
            if (suffix == row.id)
                return String::fromUTF8(row.name) + " auf " + String::fromUTF8(drum::kPads[pad].name);
    return parameter.getName(64);
}

juce::String padParamId(int pad, drum::PadParam param)
{
    return "p" + String(pad + 1) + "_" + drum::padParamInfo(param).id;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    juce::StringArray padNames;
    // The position in this list is the pad's index, which is what the parameter's value means.
    for (const auto& pad : drum::kPads)
        padNames.add(String::fromUTF8(pad.name));

    layout.add(
        std::make_unique<juce::AudioParameterChoice>(juce::ParameterID(ids::selectedPad, 1), "Pad", padNames, 0));
    layout.add(std::make_unique<juce::AudioParameterFloat>(
        juce::ParameterID(ids::roomSize, 1), String::fromUTF8("Raumgröße"),
        juce::NormalisableRange<float>(0.0f, 1.0f, 0.001f, 1.0f), 0.45f, textsFor(drum::Unit::percent)));
    layout.add(std::make_unique<juce::AudioParameterFloat>(
        juce::ParameterID(ids::gain, 1), String::fromUTF8("Lautstärke"),
        juce::NormalisableRange<float>(-24.0f, 6.0f, 0.1f, 1.0f), 0.0f, textsFor(drum::Unit::decibels)));

    // The sound's settings pad by pad, then each pad's strike settings, which came later: hosts keep
    // the parameters they knew at the indices they knew.
    const int firstStrike = drum::indexOf(drum::kFirstStrikeParam);
    // The split relies on the table keeping its strike rows together at the end. As the parameters
    // run pad by pad within each range, a row added to either one would move the indices of the
    // pads after it.
    addPadGroups(layout, "pad", "", 0, firstStrike);
    addPadGroups(layout, "strike", String::fromUTF8(" · Dynamik"), firstStrike, drum::kNumPadParams);
    return layout;
}
