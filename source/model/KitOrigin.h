#pragma once

#include "kit/PadCatalogue.h"
#include "kit/PadParams.h"
#include "model/PadParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// Where the pads came from (a factory kit, or a user kit by name), the pads as that kit brings
// them, and whether any has been edited since. A saved state carries "userKit" (only for a user
// kit) and "kitEdited" (only once edited): new attributes, which an older version ignores. Kept
// here under a lock, not on the live state, as the host's state calls and the editor share it.
class KitOrigin
{
public:
    using Pads = std::array<drum::PadParams, drum::kNumPads>;

    KitOrigin(juce::AudioProcessorValueTreeState& parameters, const PadParameters& pads);

    // The pads have just been written from a kit: a user kit's name, or empty for a factory kit.
    void loaded(const juce::String& userKitName);
    // A state has just been restored into the parameters (on the thread that restored it).
    void restored();
    // Marks a copy of the state about to be saved.
    void describe(juce::ValueTree& savedState) const;

    // After a restored session names a user kit, its file gives the pads to compare with (message thread).
    bool wantsUserKitPads() const;
    void adoptUserKitPads(const Pads& pads);

    juce::String userKitName() const;
    bool isEdited() const;
    // A pad as its kit brings it, as the parameters hold it.
    drum::PadParams kitPad(int pad) const;

    // All of the above, to put back when the edit that loaded a kit is undone or redone.
    struct Memento
    {
        juce::var factoryKit;
        juce::String userKit;
        Pads kitPads;
        bool editedBeforeRestore = false;
        bool awaitingUserKitPads = false;
        bool operator==(const Memento& other) const;
    };
    Memento remember() const;
    void restore(const Memento& memento);

private:
    Pads currentPads() const;
    Pads asHeld(const Pads& pads) const;

    juce::AudioProcessorValueTreeState& parameters;
    const PadParameters& padParameters;
    mutable juce::SpinLock lock;
    juce::String userKit;
    Pads kitPads;
    bool editedBeforeRestore = false; // as saved, for a restored user kit awaiting its file's pads
    bool awaitingUserKitPads = false;
};
