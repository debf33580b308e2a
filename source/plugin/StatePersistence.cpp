#include "plugin/TumbaloProcessor.h"

// The state block is the framework's binary wrapper around one line of XML: the parameter state
// tree with every parameter's value and the "kit" property.

void TumbaloProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    const auto state = parameters.copyState();
    if (const auto xml = state.createXml())
        copyXmlToBinary(*xml, destData);
}

void TumbaloProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary(data, sizeInBytes); // null for a malformed block
    if (xml == nullptr)
        return;
    // Compared without regard to case, and without the framework's tag check, which asserts on a
    // case-only difference.
    if (!xml->getTagName().equalsIgnoreCase(parameters.state.getType().toString()))
        return;
    auto tree = juce::ValueTree::fromXml(*xml);
    keepParametersTheBlockLeavesOut(tree);
    parameters.replaceState(tree);
}

// The parameter state object resets a parameter that has no "PARAM" child in a new tree to its
// default. A block that leaves a parameter out should leave it as it is, so give it its current value.
void TumbaloProcessor::keepParametersTheBlockLeavesOut(juce::ValueTree& tree) const
{
    static const juce::Identifier paramType("PARAM"), idProperty("id"), valueProperty("value");
    for (auto* parameter : getParameters())
    {
        const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*>(parameter);
        if (withId == nullptr || tree.getChildWithProperty(idProperty, withId->paramID).isValid())
            continue;
        juce::ValueTree child(paramType);
        child.setProperty(idProperty, withId->paramID, nullptr);
        child.setProperty(valueProperty, parameters.getRawParameterValue(withId->paramID)->load(), nullptr);
        tree.appendChild(child, nullptr);
    }
}
