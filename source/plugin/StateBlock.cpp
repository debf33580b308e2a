#include "plugin/StateBlock.h"

#include "kit/PadCatalogue.h"
#include "kit/PadParamTable.h"
#include "model/ParameterLayout.h"

#include <algorithm>

namespace stateblock
{
namespace
{
// XML with an attribute repeated on one element is not well-formed. JUCE reads such text anyway
// and keeps both values; the parameter then takes one and a later save writes the other.
bool hasRepeatedAttribute(const juce::XmlElement& element)
{
    juce::StringArray names;
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        if (names.contains(element.getAttributeName(i)))
            return true;
        names.add(element.getAttributeName(i));
    }
    for (auto* child : element.getChildIterator())
        if (hasRepeatedAttribute(*child))
            return true;
    return false;
}

const juce::Identifier idProperty("id");

// The IDs of every pad's strike settings, which came after the rest.
juce::StringArray strikeSettingIds()
{
    juce::StringArray ids;
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        for (int i = drum::indexOf(drum::kFirstStrikeParam); i < drum::kNumPadParams; ++i)
            ids.add(padParamId(pad, drum::padParamAt(i)));
    return ids;
}

// The parameter state object resets a parameter that has no "PARAM" child in a new tree to its
// default. A block that leaves a parameter out should leave it as it is, so give it its current value.
// A block saved before the pads had strike settings holds none of them and sounds as saved only with
// them at their defaults, so those it leaves to the reset.
void keepParametersTheBlockLeavesOut(const juce::AudioProcessorValueTreeState& parameters, juce::ValueTree& tree)
{
    static const juce::Identifier paramType("PARAM"), valueProperty("value");
    const auto strikeIds = strikeSettingIds();
    const bool older = std::none_of(strikeIds.begin(), strikeIds.end(), [&tree](const juce::String& id) {
        return tree.getChildWithProperty(idProperty, id).isValid();
    });
    for (auto* parameter : parameters.processor.getParameters())
    {
        const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*>(parameter);
        if (withId == nullptr || tree.getChildWithProperty(idProperty, withId->paramID).isValid())
            continue;
        if (older && strikeIds.contains(withId->paramID))
            continue;
        juce::ValueTree child(paramType);
        child.setProperty(idProperty, withId->paramID, nullptr);
        child.setProperty(valueProperty, parameters.getRawParameterValue(withId->paramID)->load(), nullptr);
        tree.appendChild(child, nullptr);
    }
}
} // namespace

void write(const juce::ValueTree& state, juce::MemoryBlock& destination)
{
    if (const auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary(*xml, destination);
}

bool read(juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes)
{
    // The framework's binary wrapper, read step by step: magic number, a positive length, then at
    // most that many bytes of text. Text that is not valid UTF-8 is refused before parsing: JUCE's
    // XML reader runs past the end of a string with malformed sequences (a fuzzer found this).
    constexpr juce::uint32 kMagic = 0x21324356;
    if (data == nullptr || sizeInBytes < 9 || juce::ByteOrder::littleEndianInt(data) != kMagic)
        return false;
    const auto length = static_cast<int>(juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4)));
    if (length <= 0)
        return false;
    const auto* text = static_cast<const char*>(data) + 8;
    const int textBytes = std::min(length, sizeInBytes - 8);
    if (!juce::CharPointer_UTF8::isValidString(text, textBytes))
        return false;
    const auto xml = juce::parseXML(juce::String::fromUTF8(text, textBytes));
    if (xml == nullptr || hasRepeatedAttribute(*xml))
        return false;
    // Compared without regard to case, and without the framework's tag check, which asserts on a
    // case-only difference.
    if (!xml->getTagName().equalsIgnoreCase(parameters.state.getType().toString()))
        return false;
    auto tree = juce::ValueTree::fromXml(*xml);
    keepParametersTheBlockLeavesOut(parameters, tree);
    parameters.replaceState(tree);
    return true;
}
} // namespace stateblock
