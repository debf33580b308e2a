/*
 * Holds the output choice of all pads in one atomic word, bit n for pad n, and converts it to and
 * from a property of the state. setOwnOutput changes a single bit in place, while setAll and
 * restored go through setOwnOutputs, which replaces the whole word. describe lists the pads whose
 * bit is clear, and restored starts with every bit set and clears the listed ones.
 */
#include "model/PadOutputAssignment.h"

#include "kit/PadCatalogue.h"

namespace
{
const juce::Identifier kMainOutputPads("mainOutputPads");
// With 12 pads this is 0xFFF; bits above it never enter the word, so comparing with it is a full
// test for "every pad on its own output".
constexpr std::uint32_t kAllPads = (1u << drum::kNumPads) - 1u;
} // namespace

bool PadOutputAssignment::hasOwnOutput(int pad) const noexcept
{
    return pad >= 0 && pad < drum::kNumPads && (ownOutputs() & (1u << pad)) != 0;
}

void PadOutputAssignment::setOwnOutput(int pad, bool ownOutput)
{
    if (pad < 0 || pad >= drum::kNumPads)
        return;
    const std::uint32_t bit = 1u << pad;
    if (ownOutput)
        own.fetch_or(bit, std::memory_order_acq_rel);
    else
        own.fetch_and(~bit, std::memory_order_acq_rel);
}

void PadOutputAssignment::setAll(bool ownOutputs) { setOwnOutputs(ownOutputs ? kAllPads : 0u); }

void PadOutputAssignment::setOwnOutputs(std::uint32_t bits) { own.store(bits & kAllPads, std::memory_order_release); }

void PadOutputAssignment::describe(juce::ValueTree& savedState) const
{
    // Removed first, so that the early return below cannot leave an older list in the copy.
    savedState.removeProperty(kMainOutputPads, nullptr);
    const std::uint32_t bits = ownOutputs();
    if (!savedWithState || bits == kAllPads)
        return;
    juce::StringArray onMain;
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        if ((bits & (1u << pad)) == 0)
            onMain.add(juce::String(pad + 1));
    savedState.setProperty(kMainOutputPads, onMain.joinIntoString(" "), nullptr);
}

void PadOutputAssignment::restored(juce::ValueTree& liveState)
{
    const auto onMain = juce::StringArray::fromTokens(liveState.getProperty(kMainOutputPads).toString(), false);
    liveState.removeProperty(kMainOutputPads, nullptr);
    if (!savedWithState)
        return;

    // Without the property every pad keeps its own output, as before pads could play on the main one.
    std::uint32_t bits = kAllPads;
    // The token "3" clears bit 2, while "0" and "13" fall outside the pads and are skipped.
    // getIntValue alone would read "3x" as 3, hence the check for digits.
    for (const auto& number : onMain)
        if (const int pad = number.getIntValue() - 1;
            number.containsOnly("0123456789") && pad >= 0 && pad < drum::kNumPads)
            bits &= ~(1u << pad);
    setOwnOutputs(bits);
}
