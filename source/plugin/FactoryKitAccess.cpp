/*
 * Loads factory kits into the host's parameters and tells which one was loaded last. loadKit sends
 * each pad through applyPad, which finds the parameters with padParameter and sets each in its own
 * change gesture, and then notes the kit's index on the state tree, where getCurrentKit reads it.
 */
#include "plugin/TumbaloProcessor.h"

#include "dsp/FactoryKits.h"

namespace
{
const juce::Identifier kKitProperty("kit");
}

void TumbaloProcessor::loadKit(int kit)
{
    const int k = juce::jlimit(0, drum::kNumKits - 1, kit);
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        applyPad(pad, drum::factoryPad(k, pad));
    // Stores the clamped index, so a request for kit -1 is noted as 0, the kit whose pads were
    // loaded.
    parameters.state.setProperty(kKitProperty, k, nullptr);
}

int TumbaloProcessor::getCurrentKit() const
{
    const int kit = parameters.state.getProperty(kKitProperty, 0);
    // The number may come from a restored state, so it is clamped again before anyone uses it as
    // an index.
    return juce::jlimit(0, drum::kNumKits - 1, kit);
}

void TumbaloProcessor::applyPad(int pad, const drum::PadParams& params)
{
    for (int i = 0; i < drum::kNumPadParams; ++i)
    {
        const auto param = drum::padParamAt(i);
        if (auto* parameter = padParameter(pad, param))
        {
            const float normalised = parameter->convertTo0to1(drum::fieldValue(params, param));
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost(normalised);
            parameter->endChangeGesture();
        }
    }
}

juce::RangedAudioParameter* TumbaloProcessor::padParameter(int pad, drum::PadParam param) const
{
    // With null for a bad pad, applyPad skips every field and changes nothing.
    if (pad < 0 || pad >= drum::kNumPads)
        return nullptr;
    return parameters.getParameter(padParamId(pad, param));
}

const juce::String TumbaloProcessor::getProgramName(int index)
{
    if (index < 0 || index >= drum::kNumKits)
        return {};
    return juce::String::fromUTF8(drum::kKitNames[index]);
}
