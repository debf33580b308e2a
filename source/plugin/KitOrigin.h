#pragma once

#include "dsp/PadCatalogue.h"
#include "dsp/PadParams.h"
#include "plugin/PadParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// Where the pads came from (a factory kit, or a user kit by name), the pads as that kit brought
// them, and whether any has been edited since. On the saved state as "userKit" (only for a user
// kit) and "kitEdited" (only once edited): new attributes, which an older version ignores.
// The message thread and the host's state calls use it, never the audio thread.
class KitOrigin
{
public:
    KitOrigin(juce::AudioProcessorValueTreeState& parameters, const PadParameters& pads);

    // The pads have just been written from a kit: a user kit's name, or empty for a factory kit.
    void loaded(const juce::String& userKitName);
    // A state has just been restored: its pads are the kit's as they stand.
    void restored();
    // Marks a state about to be saved as edited, or not.
    void describe(juce::ValueTree& savedState) const;

    // All of the above, to put back when the edit that loaded a kit is undone or redone.
    struct Memento
    {
        juce::var factoryKit, userKit;
        std::array<drum::PadParams, drum::kNumPads> kitPads;
        bool editedBeforeRestore;
    };
    Memento remember() const;
    void restore(const Memento& memento);

    juce::String userKitName() const;
    bool isEdited() const;
    // A pad as its kit brought it.
    drum::PadParams kitPad(int pad) const;

private:
    void rememberPads();

    juce::AudioProcessorValueTreeState& parameters;
    const PadParameters& pads;
    mutable juce::SpinLock lock;
    std::array<drum::PadParams, drum::kNumPads> kitPads;
    bool editedBeforeRestore = false;
};
