/*
 * Follows a user kit through a processor: loading it as parameter gestures, the mark that says it
 * was edited, and the attributes that carry its name and that mark in a saved state. The kit's
 * origin keeps the pads as loaded, and whether the kit counts as edited follows from comparing the
 * current parameters with them. Loads and saves therefore have to happen in the order shown, since
 * each sets a new point of comparison.
 */
#include "ProcessorFixture.h"

#include "GestureCounter.h"
#include "kit/FactoryKits.h"

namespace
{
// Takes factory kit 2 and gives each pad a cutoff of its own, from 300 for the first to 1400 for
// the twelfth, so pads stored in the wrong place would show.
std::array<drum::PadParams, drum::kNumPads> someUserKit()
{
    std::array<drum::PadParams, drum::kNumPads> pads;
    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        pads[static_cast<std::size_t>(pad)] = drum::factoryPad(2, pad);
        pads[static_cast<std::size_t>(pad)].cutoff = 300.0f + 100.0f * static_cast<float>(pad);
    }
    return pads;
}

// The caller's block is filled on the way, so a test can look at the XML and still restore or
// compare the very bytes it came from.
std::unique_ptr<juce::XmlElement> xmlOf(TumbaloProcessor& processor, juce::MemoryBlock& block)
{
    processor.getStateInformation(block);
    return juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
}
} // namespace

class UserKitTest : public ProcessorFixture
{
};

TEST_F(UserKitTest, LoadsAsGesturesUnderItsNameAndLeavesTheProgram)
{
    processor.loadKit(3);
    GestureCounter counter;
    // The listener is attached after the factory kit and removed right after the user kit, so the
    // count covers this one load: one gesture for each parameter of each pad.
    processor.addListener(&counter);
    const auto pads = someUserKit();
    processor.loadUserKit("Eigen", pads);
    processor.removeListener(&counter);

    EXPECT_EQ(counter.gestures, drum::kNumPads * drum::kNumPadParams);
    EXPECT_EQ(processor.getKitName(), "Eigen");
    EXPECT_EQ(processor.getCurrentProgram(), 3);
    EXPECT_FALSE(processor.getKitOrigin().isEdited());
    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        EXPECT_EQ(raw(padParamId(pad, drum::PadParam::cutoff)), 300.0f + 100.0f * static_cast<float>(pad));
        EXPECT_TRUE(processor.getKitOrigin().kitPad(pad) == processor.getPadParameters().record(pad)) << pad;
    }

    processor.loadKit(1); // a factory kit again: no user kit, reset goes to the factory sound
    EXPECT_EQ(processor.getKitName(), "Techno");
    EXPECT_TRUE(processor.getKitOrigin().kitPad(4) == processor.getPadParameters().asHeld(4, drum::factoryPad(1, 4)));
}

TEST_F(UserKitTest, EditsMarkTheKitUntilTheNextLoad)
{
    EXPECT_FALSE(processor.getKitOrigin().isEdited()) << "a fresh instance";
    set("p3_cutoff", 321.0f);
    EXPECT_TRUE(processor.getKitOrigin().isEdited());
    processor.setCurrentProgram(1);
    EXPECT_FALSE(processor.getKitOrigin().isEdited());
    processor.loadUserKit("Eigen", someUserKit());
    set("p12_pan", 0.5f);
    EXPECT_TRUE(processor.getKitOrigin().isEdited());
    // Saving under a name clears the mark without a load: the current sound becomes the kit.
    processor.kitSavedAs("Eigen 2");
    EXPECT_FALSE(processor.getKitOrigin().isEdited());
    EXPECT_EQ(processor.getKitName(), "Eigen 2");
}

// New attributes only: a fresh state has neither, so it stays what the previous version wrote; one
// with them still has every parameter and "kit", so the previous version restores it.
TEST_F(UserKitTest, StatesCarryTheUserKitAndTheEditMark)
{
    juce::MemoryBlock fresh;
    const auto freshXml = xmlOf(processor, fresh);
    EXPECT_FALSE(freshXml->hasAttribute("userKit"));
    EXPECT_FALSE(freshXml->hasAttribute("kitEdited"));

    processor.loadUserKit("Eigen", someUserKit());
    set("p2_decay", 1.5f);
    juce::MemoryBlock saved;
    const auto xml = xmlOf(processor, saved);
    EXPECT_EQ(xml->getStringAttribute("userKit"), "Eigen");
    EXPECT_TRUE(xml->getBoolAttribute("kitEdited"));
    // The program number under the user kit is still the fresh instance's 0, stored beside the
    // user kit's name.
    EXPECT_EQ(xml->getIntAttribute("kit", -1), 0);
    EXPECT_EQ(xml->getNumChildElements(), 435);

    TumbaloProcessor restored;
    restored.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    EXPECT_EQ(restored.getKitName(), "Eigen");
    EXPECT_TRUE(restored.getKitOrigin().isEdited()) << "edited before it was saved";
    juce::MemoryBlock again;
    restored.getStateInformation(again);
    EXPECT_EQ(again, saved);

    // A restored factory kit knows its pads: edited exactly while a pad differs from them.
    restored.setCurrentProgram(2);
    // This takes a normalised value, not the decay in its own unit, and p6 is the pad with index 5
    // used further down.
    restored.getParameterState().getParameter("p6_decay")->setValueNotifyingHost(0.9f);
    juce::MemoryBlock editedFactory;
    restored.getStateInformation(editedFactory);
    TumbaloProcessor third;
    third.setStateInformation(editedFactory.getData(), static_cast<int>(editedFactory.getSize()));
    EXPECT_TRUE(third.getKitOrigin().isEdited());
    // Writes the pad back from the kit's own record instead of loading the kit again. The mark
    // goes because nothing differs any longer, not because something cleared it.
    third.getPadParameters().apply(5, third.getKitOrigin().kitPad(5));
    EXPECT_FALSE(third.getKitOrigin().isEdited()) << "reset to the kit: nothing edited any more";

    // Back to a factory kit: both attributes go.
    restored.setCurrentProgram(2);
    juce::MemoryBlock factory;
    const auto factoryXml = xmlOf(restored, factory);
    EXPECT_FALSE(factoryXml->hasAttribute("userKit"));
    EXPECT_FALSE(factoryXml->hasAttribute("kitEdited"));
}
