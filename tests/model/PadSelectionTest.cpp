#include "ProcessorFixture.h"

#include <cmath>

// Raw values are written straight into the "pad" atomic here, as a damaged state or a racing
// writer could leave it.
class PadSelectionTest : public ProcessorFixture
{
protected:
    void setRaw(float value) { processor.getParameterState().getRawParameterValue("pad")->store(value); }

    PadSelection& selection() { return processor.getPadSelection(); }
};

TEST_F(PadSelectionTest, SelectedPadRoundsAndClamps)
{
    struct Case
    {
        float raw;
        int expected;
    };
    for (const Case c : { Case { 11.7f, 11 }, Case { -3.0f, 0 }, Case { 4.5f, 5 }, Case { 4.4f, 4 }, Case { 99.0f, 11 },
                          Case { NAN, 0 } })
    {
        setRaw(c.raw);
        EXPECT_EQ(selection().current(), c.expected) << c.raw;
    }
}

// Chromatic notes play the pad the editor shows, by the same rounding; drum notes ignore it.
TEST_F(PadSelectionTest, NotesResolveToTheirPadOrTheSelectedOne)
{
    struct Case
    {
        float rawSelection;
        int note;
        int pad;
        float pitchRatio;
    };
    // clang-format off
    const Case cases[] = {
        { 4.5f, 72, 5, 1.0f },  { 4.5f, 84, 5, 2.0f },  { 11.6f, 60, 11, 0.5f }, { -0.4f, 96, 0, 4.0f },
        { 4.5f, 38, 2, 1.0f },  { 9.0f, 56, 11, 1.0f }, { 9.0f, 35, 0, 1.0f },   { 9.0f, 34, -1, 1.0f },
        { 9.0f, 58, -1, 1.0f }, { 9.0f, 97, -1, 1.0f }, { 9.0f, 127, -1, 1.0f },
    };
    // clang-format on
    for (const Case& c : cases)
    {
        setRaw(c.rawSelection);
        const auto strike = selection().strikeFor(c.note);
        EXPECT_EQ(strike.pad, c.pad) << "note " << c.note << " with pad " << c.rawSelection;
        EXPECT_FLOAT_EQ(strike.pitchRatio, c.pitchRatio) << "note " << c.note;
    }

    // The processor plays what the selection resolves.
    setRaw(6.5f);
    play({ { 0, 72 } });
    EXPECT_EQ(processor.getEngine().voices[0].pad, 7);
    EXPECT_EQ(processor.getPadActivity().hits(7), 1);
}

TEST_F(PadSelectionTest, SelectingSetsTheHostValueClamped)
{
    for (const auto& [pad, expected] :
         { std::pair { 3, 3.0f }, std::pair { 11, 11.0f }, std::pair { 15, 11.0f }, std::pair { -2, 0.0f } })
    {
        selection().select(pad);
        EXPECT_EQ(raw("pad"), expected) << pad;
        EXPECT_EQ(selection().current(), static_cast<int>(expected));
    }
}
