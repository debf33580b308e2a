/*
 * Loads factory kits into a processor and checks what lands in the parameters, the "kit" state
 * property, the program interface and the engine's pad records. The expected values come from
 * drum::factoryPad, so most checks follow the kit tables rather than fixed numbers. Parameters and
 * the property can be read straight after loadKit, while the engine's own copy is checked only
 * after a block has been played. The Observer is attached by the one test that counts gestures and
 * notifications.
 */
#include "ProcessorFixture.h"

#include "kit/FactoryKits.h"

namespace
{
// Counts gestures and kit property changes as a host and the editor would see them.
struct Observer : juce::AudioProcessorListener, juce::ValueTree::Listener
{
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int) override { ++begins; }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int) override { ++ends; }
    void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier& property) override
    {
        // A listener on the root tree also hears property changes in its child trees, among them
        // the parameters' own values, so the name has to be filtered.
        if (property.toString() == "kit")
            ++kitChanges;
    }
    int changes = 0, begins = 0, ends = 0, kitChanges = 0;
};

void expectPadsEqualKit(TumbaloProcessor& processor, int kit)
{
    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        const drum::PadParams expected = drum::factoryPad(kit, pad);
        for (int i = 0; i < drum::kNumPadParams; ++i)
        {
            // The record's value goes through the parameter's normalised form and back, so the
            // expectation carries the same snapping, clamping and rounding as the stored value.
            // Comparing with the raw table value could fail on the grid alone.
            auto* parameter = processor.getPadParameters().parameter(pad, drum::padParamAt(i));
            const float expectedValue = parameter->convertFrom0to1(
                parameter->convertTo0to1(drum::fieldValue(expected, drum::padParamAt(i))));
            EXPECT_FLOAT_EQ(processor.getParameterState().getRawParameterValue(parameter->paramID)->load(),
                            expectedValue)
                << parameter->paramID << " kit " << kit;
        }
    }
}
} // namespace

class KitTest : public ProcessorFixture
{
};

TEST_F(KitTest, EveryKitLoadsIntoAllPads)
{
    // Kit 0 is current in a new processor, so it comes last: there it has to replace kit 4 and
    // can't pass just because nothing happened.
    for (int kit : { 1, 2, 3, 4, 0 })
    {
        processor.loadKit(kit);
        EXPECT_EQ(processor.getCurrentKit(), kit);
        EXPECT_EQ(processor.getCurrentProgram(), kit);
        expectPadsEqualKit(processor, kit);
    }
}

TEST_F(KitTest, KitIndexIsClampedOnLoadAndOnRead)
{
    // The property itself must hold the clamped index, not only the getter's answer: -3 is stored
    // as 0 and 7 as 4.
    processor.loadKit(-3);
    EXPECT_EQ(static_cast<int>(processor.getParameterState().state.getProperty("kit")), 0);
    processor.loadKit(7);
    EXPECT_EQ(static_cast<int>(processor.getParameterState().state.getProperty("kit")), 4);
    expectPadsEqualKit(processor, 4);

    // Writing the property directly goes past loadKit's clamp, as a loaded state could. The getter
    // has to clamp by itself: -2 reads as 0, 9 as 4, and a missing property as 0.
    processor.getParameterState().state.setProperty("kit", -2, nullptr);
    EXPECT_EQ(processor.getCurrentKit(), 0);
    processor.getParameterState().state.setProperty("kit", 9, nullptr);
    EXPECT_EQ(processor.getCurrentKit(), 4);
    processor.getParameterState().state.removeProperty("kit", nullptr);
    EXPECT_EQ(processor.getCurrentKit(), 0);
}

TEST_F(KitTest, SpotValuesAfterLoading)
{
    processor.loadKit(4);
    EXPECT_FLOAT_EQ(raw("p6_pan"), -0.3f); // Tom tief keeps its base pan
    // Parameter ids count pads from 1, so "p7" is pad index 6. Choice parameters hold their index
    // as a float, which can be compared exactly.
    EXPECT_EQ(raw("p7_group"), 1.0f);
    EXPECT_EQ(raw("p9_group"), 1.0f);
    EXPECT_EQ(raw("p3_group"), 0.0f);
    EXPECT_FLOAT_EQ(raw("p5_cutoff"), 12000.0f);
    processor.loadKit(1);
    EXPECT_NEAR(raw("p1_room"), 0.024f, 0.0005f); // on the parameter's 0.001 grid
    EXPECT_NEAR(raw("p12_room"), 0.09f, 0.0005f);
    processor.loadKit(3);
    EXPECT_NEAR(raw("p10_decay"), 0.684f, 0.0001f);
    EXPECT_NEAR(raw("p1_decay"), 1.2f, 0.0001f);
}

TEST_F(KitTest, LoadingLeavesTheGlobalParametersAlone)
{
    set("pad", 7.0f);
    set("roomSize", 0.8f);
    set("gain", -12.0f);
    processor.loadKit(2);
    EXPECT_EQ(raw("pad"), 7.0f);
    EXPECT_FLOAT_EQ(raw("roomSize"), 0.8f);
    EXPECT_FLOAT_EQ(raw("gain"), -12.0f);
}

TEST_F(KitTest, EveryFieldIsAGestureOfItsOwnAndReloadingTellsNoKitChange)
{
    Observer observer;
    processor.addListener(&observer);
    processor.getParameterState().state.addListener(&observer);

    processor.loadKit(0); // already current: every parameter written again, "kit" unchanged
    // 12 pads with 36 fields each make 432 parameters, each with one begin, one change and one
    // end.
    EXPECT_EQ(observer.begins, 432);
    EXPECT_EQ(observer.ends, 432);
    EXPECT_EQ(observer.changes, 432);
    EXPECT_EQ(observer.kitChanges, 0);

    processor.loadKit(3);
    EXPECT_EQ(observer.kitChanges, 1);

    // Applying a single record touches one pad only: two full loads and 36 more fields give 900
    // begins.
    processor.getPadParameters().apply(2, drum::factoryPad(1, 2));
    EXPECT_EQ(observer.begins, 432 * 2 + 36);

    // The observer is a local and the processor outlives it, so both registrations must be gone
    // before the test returns.
    processor.removeListener(&observer);
    processor.getParameterState().state.removeListener(&observer);
}

TEST_F(KitTest, ApplyPadWritesOnlyThatPadAndClampsToTheRanges)
{
    drum::PadParams wild = drum::factoryPad(0, 5);
    // Out of range on purpose: apply has to bring 99999 down to the parameter's upper end, 20000.
    // The neighbouring pad's cutoff is read as well, to show that it kept kit 0's value.
    wild.cutoff = 99999.0f;
    wild.noiseType = drum::NoiseType::crackle;
    processor.getPadParameters().apply(5, wild);
    EXPECT_EQ(raw("p6_cutoff"), 20000.0f);
    EXPECT_EQ(raw("p6_noiseType"), 2.0f);
    EXPECT_FLOAT_EQ(raw("p5_cutoff"), drum::factoryPad(0, 4).cutoff);
    // Pad indices run from 0 to 11. Anything outside yields a null pointer, which callers have to
    // expect.
    EXPECT_EQ(processor.getPadParameters().parameter(12, drum::PadParam::pitch), nullptr);
    EXPECT_EQ(processor.getPadParameters().parameter(-1, drum::PadParam::pitch), nullptr);
    EXPECT_EQ(processor.getPadParameters().parameter(11, drum::PadParam::room)->paramID, "p12_room");
}

TEST_F(KitTest, ProgramsAreTheKits)
{
    EXPECT_EQ(processor.getNumPrograms(), 5);
    EXPECT_EQ(processor.getProgramName(2), "Industrie");
    EXPECT_EQ(processor.getProgramName(0), "Analog-Klassik");
    // An index outside 0..4 gives an empty name and no clamped one, unlike loadKit.
    EXPECT_EQ(processor.getProgramName(5), "");
    EXPECT_EQ(processor.getProgramName(-1), "");
    processor.setCurrentProgram(3);
    EXPECT_EQ(processor.getCurrentProgram(), 3);
    // Program names are fixed: the host's rename is accepted without effect.
    processor.changeProgramName(3, "Mein Kit");
    EXPECT_EQ(processor.getProgramName(3), "Weltraum");
}

TEST_F(KitTest, AKitLoadReachesTheSoundAtTheNextBlock)
{
    processor.loadKit(4);
    // An empty block is enough, because the parameters are copied to the engine at the block and
    // not by a strike.
    play({});
    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        const drum::PadParams& record = processor.getEngine().pads[pad];
        const drum::PadParams expected = drum::factoryPad(4, pad);
        // The engine receives values that went through normalisation, hence a tolerance where the
        // kit's exact floats might differ in the last digits.
        for (int i = 0; i < drum::kNumPadParams; ++i)
            EXPECT_NEAR(drum::fieldValue(record, drum::padParamAt(i)), drum::fieldValue(expected, drum::padParamAt(i)),
                        1e-4f)
                << "pad " << pad << " " << drum::kPadParamTable[i].id;
    }
}
