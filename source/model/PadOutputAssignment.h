#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cstdint>

// Where each pad of the multi-output edition plays: on the main output ("Haupt") or on its own
// stereo output. Set on the message thread; the audio thread reads all twelve at once, lock-free.
//
// A new instance has every pad on the main output, so it sounds on a track like the stereo edition.
// The multi-output edition saves the pads on the main output as the property "mainOutputPads" (pad
// numbers from 1); a state without it was saved before pads could play on the main output, when
// every pad had its own, and restores that way. With every pad on its own output the property is
// left out, so such a state stays what it was. The stereo edition neither saves nor keeps it.
class PadOutputAssignment
{
public:
    explicit PadOutputAssignment(bool writtenToState) : savedWithState(writtenToState) {}

    bool hasOwnOutput(int pad) const noexcept;
    // One bit per pad, set for the pads on their own output. Any thread.
    std::uint32_t ownOutputs() const noexcept { return own.load(std::memory_order_acquire); }

    void setOwnOutput(int pad, bool ownOutput);
    void setAll(bool ownOutputs);
    void setOwnOutputs(std::uint32_t bits);

    // Marks a copy of the state about to be saved.
    void describe(juce::ValueTree& savedState) const;
    // A state has just been restored into `liveState`: takes the assignment from it, and the
    // property off it.
    void restored(juce::ValueTree& liveState);

private:
    const bool savedWithState;
    std::atomic<std::uint32_t> own { 0 };
};
