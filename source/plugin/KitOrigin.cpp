/*
 * Tells whether the pads still match the kit they came from. rememberPads takes a snapshot of all
 * pad records at construction, after a kit is loaded and after a state is restored, and isEdited
 * compares the live parameters with it. A restored state brings no unedited original, so its saved
 * flag is kept in editedBeforeRestore and counts until the next load or restore. The lock covers
 * the snapshot and that flag.
 */
#include "plugin/KitOrigin.h"

#include "plugin/ParameterIds.h"

namespace
{
const juce::Identifier kFactoryKit(ids::kitProperty), kUserKit("userKit"), kKitEdited("kitEdited");

void setOrRemove(juce::ValueTree& tree, const juce::Identifier& property, const juce::var& value)
{
    // getProperty gives a void value for a missing property, so a memento taken without one
    // removes it again.
    if (value.isVoid())
        tree.removeProperty(property, nullptr);
    else
        tree.setProperty(property, value, nullptr);
}
} // namespace

KitOrigin::KitOrigin(juce::AudioProcessorValueTreeState& state, const PadParameters& padParameters)
    : parameters(state), pads(padParameters)
{
    rememberPads();
}

void KitOrigin::loaded(const juce::String& userKitName)
{
    if (userKitName.isEmpty())
        parameters.state.removeProperty(kUserKit, nullptr);
    else
        parameters.state.setProperty(kUserKit, userKitName, nullptr);
    parameters.state.removeProperty(kKitEdited, nullptr);
    const juce::SpinLock::ScopedLockType scoped(lock);
    editedBeforeRestore = false;
    // Reads the parameters as they stand, so the kit must be written before this call; otherwise
    // its own values would count as edits.
    rememberPads();
}

void KitOrigin::restored()
{
    const bool edited = parameters.state.getProperty(kKitEdited, false);
    // The live tree does not carry the flag, since describe works it out anew for each save.
    parameters.state.removeProperty(kKitEdited, nullptr);
    const juce::SpinLock::ScopedLockType scoped(lock);
    editedBeforeRestore = edited;
    rememberPads();
}

void KitOrigin::describe(juce::ValueTree& savedState) const
{
    if (isEdited())
        savedState.setProperty(kKitEdited, true, nullptr);
    else
        savedState.removeProperty(kKitEdited, nullptr);
}

KitOrigin::Memento KitOrigin::remember() const
{
    const juce::SpinLock::ScopedLockType scoped(lock);
    return { parameters.state.getProperty(kFactoryKit), parameters.state.getProperty(kUserKit), kitPads,
             editedBeforeRestore };
}

// Puts back the origin only. The pad parameters stay as they are, so isEdited answers for the
// memento's kit once the caller has put those back too.
void KitOrigin::restore(const Memento& memento)
{
    setOrRemove(parameters.state, kFactoryKit, memento.factoryKit);
    setOrRemove(parameters.state, kUserKit, memento.userKit);
    const juce::SpinLock::ScopedLockType scoped(lock);
    kitPads = memento.kitPads;
    editedBeforeRestore = memento.editedBeforeRestore;
}

juce::String KitOrigin::userKitName() const { return parameters.state.getProperty(kUserKit).toString(); }

bool KitOrigin::isEdited() const
{
    const juce::SpinLock::ScopedLockType scoped(lock);
    if (editedBeforeRestore)
        return true;
    // Compares values and does not record that a change took place, so turning a control back to
    // the kit's value makes the kit unedited again.
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        if (pads.record(pad) != kitPads[static_cast<std::size_t>(pad)])
            return true;
    return false;
}

drum::PadParams KitOrigin::kitPad(int pad) const
{
    const juce::SpinLock::ScopedLockType scoped(lock);
    return kitPads[static_cast<std::size_t>(juce::jlimit(0, drum::kNumPads - 1, pad))];
}

// Takes no lock itself: loaded and restored already hold it, and a SpinLock cannot be entered
// twice by one thread. The constructor needs none, as nobody else has the object yet.
void KitOrigin::rememberPads()
{
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        kitPads[static_cast<std::size_t>(pad)] = pads.record(pad);
}
