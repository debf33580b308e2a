/*
 * Translates between a pad's record and the host's parameters. The constructor resolves each pad
 * and table index to two pointers: the raw value, which record reads, and the parameter object,
 * which asHeld and apply use for converting and writing. Since the lookups happen once, the
 * parameters must already exist in the state when this is constructed.
 */
#include "model/PadParameters.h"

#include "kit/PadParamTable.h"
#include "model/ParameterLayout.h"

PadParameters::PadParameters(juce::AudioProcessorValueTreeState& state)
{
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        for (int i = 0; i < drum::kNumPadParams; ++i)
        {
            const auto id = padParamId(pad, drum::padParamAt(i));
            values[pad][i] = state.getRawParameterValue(id);
            parameters[pad][i] = state.getParameter(id);
        }
}

drum::PadParams PadParameters::record(int pad) const
{
    drum::PadParams record;
    for (int i = 0; i < drum::kNumPadParams; ++i)
    {
        const auto param = drum::padParamAt(i);
        const float raw = values[pad][i]->load();
        const int codes = drum::codeCount(param);
        // A field with codes is a choice and gets a whole code; one without passes through as the
        // raw value.
        drum::setFieldValue(record, param, codes > 0 ? static_cast<float>(drum::choiceCode(raw, codes)) : raw);
    }
    return record;
}

drum::PadParams PadParameters::asHeld(int pad, const drum::PadParams& params) const
{
    drum::PadParams held = params;
    for (int i = 0; i < drum::kNumPadParams; ++i)
    {
        const auto param = drum::padParamAt(i);
        if (const auto* target = parameter(pad, param))
        {
            // The trip to 0..1 and back puts the value through the parameter's range and step, as
            // apply and a later record would, so the result can be compared with what record
            // returns. For a pad out of range there is no parameter, and the record comes back
            // unchanged.
            const float value = target->convertFrom0to1(target->convertTo0to1(drum::fieldValue(params, param)));
            const int codes = drum::codeCount(param);
            drum::setFieldValue(held, param, codes > 0 ? static_cast<float>(drum::choiceCode(value, codes)) : value);
        }
    }
    return held;
}

void PadParameters::apply(int pad, const drum::PadParams& params)
{
    for (int i = 0; i < drum::kNumPadParams; ++i)
    {
        const auto param = drum::padParamAt(i);
        if (auto* target = parameter(pad, param))
        {
            // The host takes normalised values, so the field is converted from its own unit first.
            const float normalised = target->convertTo0to1(drum::fieldValue(params, param));
            target->beginChangeGesture();
            target->setValueNotifyingHost(normalised);
            target->endChangeGesture();
        }
    }
}

juce::RangedAudioParameter* PadParameters::parameter(int pad, drum::PadParam param) const
{
    if (pad < 0 || pad >= drum::kNumPads)
        return nullptr;
    return parameters[pad][drum::indexOf(param)];
}
