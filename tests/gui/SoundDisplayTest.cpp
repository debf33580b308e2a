#include "Snapshot.h"

#include "dsp/FactoryKits.h"
#include "dsp/OfflineStrike.h"
#include "gui/OrvaniLookAndFeel.h"
#include "gui/SoundDisplay.h"
#include "plugin/TumbaloProcessor.h"

#include <cmath>

class SoundDisplayTest : public testing::Test
{
protected:
    void set(const juce::String& id, float value)
    {
        auto* parameter = processor.getParameterState().getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    }

    // What the editor does on every tick: show the selected pad with its current settings.
    void refresh()
    {
        const int pad = processor.getPadSelection().current();
        display.show(pad, processor.getPadParameters().record(pad), "Analog-Klassik");
    }

    TumbaloProcessor processor;
    SoundDisplay display;
};

TEST(TimeLabel, MillisecondsBelowASecondThenSecondsWithAComma)
{
    EXPECT_EQ(timeLabel(0.25f), "250 ms");
    EXPECT_EQ(timeLabel(1.5f), "1,50 s");
    EXPECT_EQ(timeLabel(0.0f), "0 ms");
    EXPECT_EQ(timeLabel(3.0f), "3,00 s");
    EXPECT_EQ(timeLabel(0.9996f), "1000 ms");
}

TEST_F(SoundDisplayTest, RendersTheSelectedPadAt32kHz)
{
    EXPECT_EQ(display.shownPad(), -1);
    EXPECT_TRUE(display.picture().highs.empty());
    set("pad", 2.0f);
    refresh();
    ASSERT_EQ(display.shownPad(), 2);
    ASSERT_EQ(display.picture().highs.size(), 520u);
    ASSERT_EQ(display.picture().lows.size(), 520u);
    ASSERT_EQ(display.picture().osc1Hz.size(), 520u);

    // The same strike: at 32 kHz with the display's seed, cut at 3 s, mono mix of left and right.
    std::vector<float> mono;
    drum::renderStrike(processor.getPadParameters().record(2), { 32000.0f, 1.0f, 1.0f, 0x51f15e }, 96000,
                       [&mono](float l, float r, float, const drum::Voice&) { mono.push_back((l + r) * 0.5f); });
    EXPECT_FLOAT_EQ(display.picture().lengthSeconds, static_cast<float>(mono.size()) / 32000.0f);
    float peak = 0.0f;
    for (float x : mono)
        peak = std::max(peak, std::fabs(x));
    EXPECT_FLOAT_EQ(display.picture().peak, peak);

    // Column k gathers samples i with i * 520 / n == k.
    const std::size_t n = mono.size();
    for (std::size_t k : { std::size_t { 0 }, std::size_t { 100 }, std::size_t { 519 } })
    {
        float low = 0.0f, high = 0.0f;
        for (std::size_t i = 0; i < n; ++i)
            if (std::min<std::size_t>(519, i * 520 / n) == k)
            {
                low = std::min(low, mono[i]);
                high = std::max(high, mono[i]);
            }
        EXPECT_FLOAT_EQ(display.picture().lows[k], low) << k;
        EXPECT_FLOAT_EQ(display.picture().highs[k], high) << k;
        EXPECT_LE(display.picture().lows[k], 0.0f);
        EXPECT_GE(display.picture().highs[k], 0.0f);
    }
    EXPECT_NEAR(display.picture().osc1Hz[519], 185.0f, 1.0f) << "the snare's sweep has settled by its end";
    EXPECT_GT(display.picture().osc1Hz[0], 185.0f) << "and starts above its pitch";
}

TEST_F(SoundDisplayTest, LongSoundsAreCutAtThreeSeconds)
{
    set("pad", 0.0f);
    set("p1_decay", 5.0f);
    refresh();
    EXPECT_FLOAT_EQ(display.picture().lengthSeconds, 3.0f);
    EXPECT_EQ(timeLabel(display.picture().lengthSeconds), "3,00 s");
}

TEST_F(SoundDisplayTest, ASoundThatEndsAtOnceGivesAnEmptyPicture)
{
    set("pad", 3.0f);
    set("p4_noise", 0.0f); // the clap pad: no tone, no click; now no noise either
    refresh();
    EXPECT_LE(display.picture().lengthSeconds, 1.0f / 32000.0f);
    EXPECT_EQ(timeLabel(display.picture().lengthSeconds), "0 ms");
    EXPECT_EQ(display.picture().peak, 0.0f);
    for (float v : display.picture().highs)
        ASSERT_EQ(v, 0.0f);
    display.setSize(1068, 220);
    snapshot(display, "sound_display_silent");
}

TEST_F(SoundDisplayTest, RendersAgainOnlyWhenTheShownPadOrItsSettingsChange)
{
    set("pad", 4.0f);
    refresh();
    EXPECT_EQ(display.renderCount(), 1);
    refresh();
    EXPECT_EQ(display.renderCount(), 1) << "an idle tick renders nothing";
    set("p6_cutoff", 300.0f); // another pad
    refresh();
    EXPECT_EQ(display.renderCount(), 1);
    set("p5_cutoff", 300.0f);
    refresh();
    EXPECT_EQ(display.renderCount(), 2);
    set("pad", 5.0f);
    refresh();
    EXPECT_EQ(display.renderCount(), 3);
    EXPECT_EQ(display.shownPad(), 5);
}

TEST_F(SoundDisplayTest, PaintsEnvelopeFrameAndFlash)
{
    OrvaniLookAndFeel lookAndFeel;
    display.setLookAndFeel(&lookAndFeel);
    display.setSize(1068, 220);
    set("pad", 0.0f);
    refresh();
    const auto image = snapshot(display, "sound_display_bassdrum");
    // Early on the envelope stands well above the centre line, in the pad's colour (alpha 0xf2 at
    // the left end of the gradient): find a column that reaches 15 px up and look inside it.
    const float ph = 220.0f - 50.0f, mid = 30.0f + ph / 2.0f, dx = (1068.0f - 32.0f) / 520.0f;
    const float scale = 0.5f * ph * 0.92f / std::max(display.picture().peak, 0.02f);
    int column = 0;
    while (column < 100 && display.picture().highs[static_cast<std::size_t>(column)] * scale < 25.0f)
        ++column;
    ASSERT_LT(column, 100);
    const auto inside = image.getPixelAt(juce::roundToInt(16.0f + (static_cast<float>(column) + 0.5f) * dx),
                                         juce::roundToInt(mid - 15.0f));
    expectColourNear(inside,
                     orvani::palette::navy.overlaidWith(orvani::padColour(0).withAlpha(static_cast<juce::uint8>(0xf2))),
                     40, "inside the envelope");

    display.flashStrike();
    const auto flashing = snapshot(display, "sound_display_flash");
    expectColourNear(flashing.getPixelAt(500, 0), orvani::padColour(0), 40, "frame in the pad's colour");
    display.setLookAndFeel(nullptr);
}
