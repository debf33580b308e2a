/*
 * Tracks which kit the pads came from and tells whether they still match it. A reference copy of
 * the kit's pads is held and compared with the pads read afresh from the parameters. Loading takes
 * the current pads as reference; restoring a state rebuilds them from the factory kit, or waits
 * for adoptUserKitPads when a user kit is named. The name, reference and two flags share one spin
 * lock, while the factory kit number stays a property of the parameter state. Methods gather the
 * pads before they take the lock, which keeps the time under it short.
 */
#include "model/KitOrigin.h"

#include "kit/FactoryKits.h"
#include "model/ParameterIds.h"

namespace
{
const juce::Identifier kFactoryKit(ids::kitProperty), kUserKit("userKit"), kKitEdited("kitEdited");

int factoryKitOf(const juce::ValueTree& state)
{
    // A missing property counts as kit 0, and a number outside the range is limited to the nearest
    // kit, so the result can always be passed to factoryPad.
    return juce::jlimit(0, drum::kNumKits - 1, static_cast<int>(state.getProperty(kFactoryKit, 0)));
}
} // namespace

KitOrigin::KitOrigin(juce::AudioProcessorValueTreeState& state, const PadParameters& pads)
    : parameters(state), padParameters(pads), kitPads(currentPads())
{
}

KitOrigin::Pads KitOrigin::currentPads() const
{
    Pads pads;
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        pads[static_cast<std::size_t>(pad)] = padParameters.record(pad);
    return pads;
}

KitOrigin::Pads KitOrigin::asHeld(const Pads& pads) const
{
    Pads held;
    // Pads from a kit are put in the form the parameters would hold. Without this, the exact
    // comparison in isEdited could take a mere conversion difference for an edit.
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        held[static_cast<std::size_t>(pad)] = padParameters.asHeld(pad, pads[static_cast<std::size_t>(pad)]);
    return held;
}

void KitOrigin::loaded(const juce::String& userKitName)
{
    const auto pads = currentPads();
    const juce::SpinLock::ScopedLockType scoped(lock);
    userKit = userKitName;
    kitPads = pads;
    editedBeforeRestore = awaitingUserKitPads = false;
}

void KitOrigin::restored()
{
    const juce::String restoredUserKit = parameters.state.getProperty(kUserKit).toString();
    const bool edited = parameters.state.getProperty(kKitEdited, false);
    // Both marks are read first and then taken off the live state, since from here on the members
    // hold them and describe writes them afresh into each saved copy.
    parameters.state.removeProperty(kUserKit, nullptr);
    parameters.state.removeProperty(kKitEdited, nullptr);

    // A factory kit's pads are known; a user kit's come from its file (adoptUserKitPads), and until
    // then the restored pads stand in and the saved mark says whether they were edited.
    Pads reference = currentPads();
    // An empty name means a factory kit. Its edited mark isn't used, as comparing with the rebuilt
    // pads gives the answer.
    if (restoredUserKit.isEmpty())
    {
        Pads factory;
        for (int pad = 0; pad < drum::kNumPads; ++pad)
            factory[static_cast<std::size_t>(pad)] = drum::factoryPad(factoryKitOf(parameters.state), pad);
        reference = asHeld(factory);
    }

    const juce::SpinLock::ScopedLockType scoped(lock);
    userKit = restoredUserKit;
    kitPads = reference;
    awaitingUserKitPads = restoredUserKit.isNotEmpty();
    // For a user kit, the reference is for now the restored pads themselves, so the comparison
    // alone would say unedited; the saved mark carries the answer until the file's pads arrive.
    editedBeforeRestore = awaitingUserKitPads && edited;
}

void KitOrigin::describe(juce::ValueTree& savedState) const
{
    // userKitName and isEdited each take the lock themselves. It must not be held around them,
    // because a juce::SpinLock is not re-entrant.
    const auto name = userKitName();
    if (name.isNotEmpty())
        savedState.setProperty(kUserKit, name, nullptr);
    else
        savedState.removeProperty(kUserKit, nullptr);
    if (isEdited())
        savedState.setProperty(kKitEdited, true, nullptr);
    else
        savedState.removeProperty(kKitEdited, nullptr);
}

bool KitOrigin::wantsUserKitPads() const
{
    const juce::SpinLock::ScopedLockType scoped(lock);
    return awaitingUserKitPads;
}

void KitOrigin::adoptUserKitPads(const Pads& pads)
{
    const auto held = asHeld(pads);
    const juce::SpinLock::ScopedLockType scoped(lock);
    kitPads = held;
    // The real reference is in place, so the saved mark gives way to the comparison.
    editedBeforeRestore = awaitingUserKitPads = false;
}

juce::String KitOrigin::userKitName() const
{
    const juce::SpinLock::ScopedLockType scoped(lock);
    return userKit;
}

bool KitOrigin::isEdited() const
{
    const auto pads = currentPads();
    const juce::SpinLock::ScopedLockType scoped(lock);
    // A saved edited mark decides by itself; otherwise one differing field in one pad is enough.
    return editedBeforeRestore || pads != kitPads;
}

drum::PadParams KitOrigin::kitPad(int pad) const
{
    const juce::SpinLock::ScopedLockType scoped(lock);
    // An index out of range gives the nearest pad, and the record is copied while the lock is
    // held.
    return kitPads[static_cast<std::size_t>(juce::jlimit(0, drum::kNumPads - 1, pad))];
}

bool KitOrigin::Memento::operator==(const Memento& other) const
{
    return factoryKit == other.factoryKit && userKit == other.userKit && kitPads == other.kitPads
        && editedBeforeRestore == other.editedBeforeRestore && awaitingUserKitPads == other.awaitingUserKitPads;
}

KitOrigin::Memento KitOrigin::remember() const
{
    // Kept as the raw property, not limited to the valid kits, so that restore puts back just what
    // was there.
    const auto factoryKit = parameters.state.getProperty(kFactoryKit);
    const juce::SpinLock::ScopedLockType scoped(lock);
    return { factoryKit, userKit, kitPads, editedBeforeRestore, awaitingUserKitPads };
}

void KitOrigin::restore(const Memento& memento)
{
    parameters.state.setProperty(kFactoryKit, memento.factoryKit, nullptr);
    const juce::SpinLock::ScopedLockType scoped(lock);
    userKit = memento.userKit;
    kitPads = memento.kitPads;
    editedBeforeRestore = memento.editedBeforeRestore;
    awaitingUserKitPads = memento.awaitingUserKitPads;
}
