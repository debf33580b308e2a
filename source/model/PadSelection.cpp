/*
 * Gives the selected pad one way in and one way out: select writes the host parameter, current
 * reads it back as an index, and strikeFor uses current for notes without a pad of their own.
 */
#include "model/PadSelection.h"

#include "kit/PadCatalogue.h"
#include "kit/PadParamTable.h"
#include "model/MidiNoteMap.h"
#include "model/ParameterIds.h"

// Both lookups are dereferenced at once, so the layout must already contain this parameter.
PadSelection::PadSelection(juce::AudioProcessorValueTreeState& parameters)
    : parameter(*parameters.getParameter(ids::selectedPad)), value(*parameters.getRawParameterValue(ids::selectedPad))
{
}

int PadSelection::current() const { return drum::choiceCode(value.load(), drum::kNumPads); }

void PadSelection::select(int pad)
{
    parameter.setValueNotifyingHost(
        parameter.convertTo0to1(static_cast<float>(juce::jlimit(0, drum::kNumPads - 1, pad))));
}

PadSelection::Strike PadSelection::strikeFor(int note) const
{
    const auto target = notemap::targetOf(note);
    if (target.pad == notemap::kIgnored)
        return {};
    return { target.pad == notemap::kSelectedPad ? current() : target.pad, target.pitchRatio };
}
