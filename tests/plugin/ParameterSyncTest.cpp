#include "ProcessorFixture.h"

#include "kit/FactoryKits.h"

#include <thread>

// Raw values are written straight into the parameters' atomics here, as a damaged state or a
// racing writer could leave them; the sync must clamp what the parameter objects would not.
class ParameterSyncTest : public ProcessorFixture
{
protected:
    void setRaw(const juce::String& id, float value)
    {
        processor.getParameterState().getRawParameterValue(id)->store(value);
    }
};

TEST_F(ParameterSyncTest, ChoiceValuesRoundHalfAwayFromZeroAndClamp)
{
    struct Case
    {
        const char* id;
        float raw;
        float expected;
        drum::PadParam field;
    };
    // clang-format off
    const Case cases[] = {
        { "p1_wave1", 2.5f, 3, drum::PadParam::wave1 },        { "p1_wave1", 2.4999f, 2, drum::PadParam::wave1 },
        { "p1_wave2", -0.4f, 0, drum::PadParam::wave2 },       { "p1_group", 3.6f, 3, drum::PadParam::group },
        { "p1_filterType", 2.7f, 2, drum::PadParam::filterType }, { "p1_noiseType", 9.0f, 3, drum::PadParam::noiseType },
        { "p1_noiseType", -7.0f, 0, drum::PadParam::noiseType }, { "p1_group", NAN, 0, drum::PadParam::group },
    };
    // clang-format on
    for (const Case& c : cases)
    {
        setRaw(c.id, c.raw);
        processor.updateParameters();
        EXPECT_EQ(drum::fieldValue(processor.getEngine().pads[0], c.field), c.expected) << c.id << " = " << c.raw;
    }
}

TEST_F(ParameterSyncTest, FloatValuesPassUnclampedAndEveryPadIsCopied)
{
    processor.updateParameters();
    drum::PadParams before[drum::kNumPads];
    std::copy(std::begin(processor.getEngine().pads), std::end(processor.getEngine().pads), before);

    setRaw("p12_cutoff", 123456.0f);
    setRaw("p3_level", -1000.0f);
    processor.updateParameters();
    EXPECT_EQ(processor.getEngine().pads[11].cutoff, 123456.0f);
    EXPECT_EQ(processor.getEngine().pads[2].level, -1000.0f);
    before[11].cutoff = 123456.0f;
    before[2].level = -1000.0f;
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        EXPECT_TRUE(processor.getEngine().pads[pad] == before[pad]) << pad;
    EXPECT_NEAR(before[5].pitch, drum::factoryPad(0, 5).pitch, 1e-3f);
}

TEST_F(ParameterSyncTest, RoomIsReconfiguredOnlyOnARealChange)
{
    setRaw("roomSize", 0.5f);
    processor.updateParameters();
    const auto settings = processor.getRoomSettings();
    EXPECT_FLOAT_EQ(settings.roomSize, 0.3f + 0.65f * 0.5f);
    EXPECT_FLOAT_EQ(settings.damping, 0.45f);
    EXPECT_FLOAT_EQ(settings.wetLevel, 0.9f);
    EXPECT_FLOAT_EQ(settings.dryLevel, 0.0f);
    EXPECT_FLOAT_EQ(settings.width, 1.0f);
    EXPECT_FLOAT_EQ(settings.freezeMode, 0.0f);

    setRaw("roomSize", std::nextafter(0.5f, 1.0f)); // within float rounding of 0.5
    processor.updateParameters();
    EXPECT_EQ(processor.getRoomSettings().roomSize, 0.3f + 0.65f * 0.5f);

    setRaw("roomSize", 0.501f);
    processor.updateParameters();
    EXPECT_EQ(processor.getRoomSettings().roomSize, 0.3f + 0.65f * 0.501f);
}

TEST_F(ParameterSyncTest, EveryChangeReachesTheNextBlockFromAnyThread)
{
    // Blocks copy the parameters only after a change: each change, however it arrives, must still
    // reach the engine by the next block.
    play({});
    set("p4_cutoff", 1234.0f);
    play({});
    EXPECT_EQ(processor.getEngine().pads[3].cutoff, 1234.0f);

    std::thread host([this] { set("p4_cutoff", 777.0f); });
    host.join();
    play({});
    EXPECT_EQ(processor.getEngine().pads[3].cutoff, 777.0f);

    // A kit's values as the parameters hold them (normalised, so not always the kit's exact floats).
    processor.loadKit(2);
    const auto kitPad = processor.getPadParameters().record(3);
    EXPECT_EQ(kitPad.pitch, drum::factoryPad(2, 3).pitch);
    play({});
    EXPECT_EQ(processor.getEngine().pads[3], kitPad);

    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    processor.loadKit(0);
    ASSERT_TRUE(processor.restoreState(saved.getData(), static_cast<int>(saved.getSize())));
    play({});
    EXPECT_EQ(processor.getEngine().pads[3], kitPad);
}
