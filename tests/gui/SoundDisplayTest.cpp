#include "SetParameter.h"
#include "Snapshot.h"

#include "dsp/OfflineStrike.h"
#include "gui/OrvaniLookAndFeel.h"
#include "gui/SoundDisplay.h"
#include "kit/FactoryKits.h"
#include "plugin/TumbaloProcessor.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

class SoundDisplayTest : public testing::Test
{
protected:
    void set(const juce::String& id, float value) { setInOwnUnits(processor.getParameterState(), id, value); }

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

namespace
{
// One strike as the display renders it: at 32 kHz with its seed, cut at 3 s, left and right mixed.
struct Strike
{
    std::vector<float> mono, osc1Hz;
};

Strike strikeAt(const drum::PadParams& params, float velocity)
{
    Strike strike;
    drum::renderStrike(params, { 32000.0f, velocity, 1.0f, 0x51f15e }, 96000,
                       [&strike](float l, float r, float, const drum::Voice& voice) {
                           strike.mono.push_back((l + r) * 0.5f);
                           strike.osc1Hz.push_back(voice.frequency1);
                       });
    return strike;
}

// Column k of `span` samples gathers samples i with i * 520 / span == k.
void expectColumns(const std::vector<float>& lows, const std::vector<float>& highs, const std::vector<float>& mono,
                   std::size_t span, const std::string& what)
{
    ASSERT_EQ(highs.size(), 520u) << what;
    ASSERT_EQ(lows.size(), 520u) << what;
    for (std::size_t k : { std::size_t { 0 }, std::size_t { 60 }, std::size_t { 300 }, std::size_t { 519 } })
    {
        float low = 0.0f, high = 0.0f;
        for (std::size_t i = 0; i < mono.size(); ++i)
            if (std::min<std::size_t>(519, i * 520 / span) == k)
            {
                low = std::min(low, mono[i]);
                high = std::max(high, mono[i]);
            }
        EXPECT_FLOAT_EQ(lows[k], low) << what << ", column " << k;
        EXPECT_FLOAT_EQ(highs[k], high) << what << ", column " << k;
    }
}

float peakOf(const std::vector<float>& mono)
{
    float peak = 0.0f;
    for (float x : mono)
        peak = std::max(peak, std::fabs(x));
    return peak;
}

// The last column with a frequency: where oscillator 1 had settled when the strike ended.
float settledHz(const std::vector<float>& osc1Hz)
{
    for (auto hz = osc1Hz.rbegin(); hz != osc1Hz.rend(); ++hz)
        if (*hz > 0.0f)
            return *hz;
    return 0.0f;
}

std::size_t lastSoundingColumn(const std::vector<float>& highs)
{
    std::size_t last = 0;
    for (std::size_t k = 0; k < highs.size(); ++k)
        if (highs[k] > 0.0f)
            last = k;
    return last;
}
} // namespace

// The soft strike is drawn where velocity changes more than the level: any of the four velocity
// settings, either way. The variations and the velocity sensitivity alone leave one strike.
TEST_F(SoundDisplayTest, ASoftStrikeWhereVelocityBendsTheSound)
{
    set("pad", 2.0f);
    struct Case
    {
        const char* id; // null: the factory snare as it is
        float value;
        bool soft;
    };
    const Case cases[] = {
        { nullptr, 0.0f, false },       { "p3_velocity", 1.0f, false }, { "p3_varPitch", 50.0f, false },
        { "p3_varDecay", 0.3f, false }, { "p3_varLevel", 3.0f, false }, { "p3_varCutoff", 0.5f, false },
        { "p3_velPitch", 5.0f, true },  { "p3_velPitch", -3.0f, true }, { "p3_velDecay", -0.5f, true },
        { "p3_velCutoff", 2.0f, true }, { "p3_velNoise", -0.5f, true }, { "p3_velNoise", 1.0f, true },
    };
    for (const auto& c : cases)
    {
        const juce::String id(c.id != nullptr ? c.id : "p3_velPitch");
        const float before = processor.getParameterState().getRawParameterValue(id)->load();
        if (c.id != nullptr)
            set(id, c.value);
        refresh();
        const std::string what = c.id != nullptr ? id.toStdString() + " " + std::to_string(c.value) : "as it is";
        const auto& picture = display.picture();
        ASSERT_EQ(picture.hasSoftStrike(), c.soft) << what;

        const auto params = processor.getPadParameters().record(2);
        const auto full = strikeAt(params, 1.0f);
        const auto soft = c.soft ? strikeAt(params, 40.0f / 127.0f) : Strike {};
        const auto span = std::max(full.mono.size(), soft.mono.size());
        EXPECT_FLOAT_EQ(picture.lengthSeconds, static_cast<float>(full.mono.size()) / 32000.0f) << what;
        EXPECT_FLOAT_EQ(picture.spanSeconds, static_cast<float>(span) / 32000.0f) << what;
        EXPECT_FLOAT_EQ(picture.peak, peakOf(full.mono)) << what;
        expectColumns(picture.lows, picture.highs, full.mono, span, what + ", full");
        if (c.soft)
        {
            expectColumns(picture.softLows, picture.softHighs, soft.mono, span, what + ", soft");
            EXPECT_FLOAT_EQ(picture.softPeak, peakOf(soft.mono)) << what;
            EXPECT_FLOAT_EQ(settledHz(picture.softOsc1Hz), soft.osc1Hz.back()) << what;
        }
        else
        {
            EXPECT_TRUE(picture.softLows.empty() && picture.softOsc1Hz.empty()) << what;
            EXPECT_EQ(picture.softPeak, 0.0f) << what;
        }
        set(id, before);
    }
    refresh();
    EXPECT_FALSE(display.picture().hasSoftStrike()) << "gone again once the settings are back at 0";
}

TEST_F(SoundDisplayTest, TheSoftSnareIsQuieterShorterLowerAndDrawnDarker)
{
    OrvaniLookAndFeel lookAndFeel;
    display.setLookAndFeel(&lookAndFeel);
    display.setSize(1068, 220);
    set("pad", 2.0f);
    refresh(); // the first kit's snare, as the processor starts
    ASSERT_FALSE(display.picture().hasSoftStrike());
    const auto asItIs = snapshot(display, "sound_display_snare");

    set("p3_velPitch", 5.0f);
    set("p3_velDecay", 0.5f);
    set("p3_velCutoff", 2.0f);
    set("p3_velNoise", 0.5f);
    refresh();
    const auto bent = snapshot(display, "sound_display_snare_velocity");
    const auto& picture = display.picture();
    ASSERT_TRUE(picture.hasSoftStrike());

    // Quieter: the velocity sensitivity and half the noise less; shorter: the decays are shortened.
    EXPECT_LT(picture.softPeak, 0.8f * picture.peak);
    EXPECT_LT(lastSoundingColumn(picture.softHighs), lastSoundingColumn(picture.highs));
    EXPECT_FLOAT_EQ(picture.spanSeconds, picture.lengthSeconds) << "the full strike is the longer one";
    // Lower: 5 semitones at the softest strike, so at velocity 40 the 87/127 part of them.
    EXPECT_NEAR(settledHz(picture.softOsc1Hz), 185.0f * std::exp2(-5.0f * (87.0f / 127.0f) / 12.0f), 1.0f);
    EXPECT_NEAR(settledHz(picture.osc1Hz), 185.0f, 1.0f);

    // In the picture: a column early on where the soft strike reaches 12 px up and the full one
    // 10 px further. Inside the soft strike the colour is the pad's, darker; above it the full one's.
    const float ph = 220.0f - 50.0f, mid = 30.0f + ph / 2.0f, dx = (1068.0f - 32.0f) / 520.0f;
    const float scale = 0.5f * ph * 0.92f / std::max(picture.peak, picture.softPeak);
    std::size_t column = 0;
    while (column < 150
           && (picture.softHighs[column] * scale < 16.0f
               || picture.highs[column] * scale < picture.softHighs[column] * scale + 12.0f))
        ++column;
    ASSERT_LT(column, 150u);
    const int x = juce::roundToInt(16.0f + (static_cast<float>(column) + 0.5f) * dx);
    const auto softPixel = bent.getPixelAt(x, juce::roundToInt(mid - 8.0f));
    const auto fullPixel = bent.getPixelAt(x, juce::roundToInt(mid - (picture.softHighs[column] * scale + 5.0f)));
    const auto padColour = orvani::padColour(2);
    expectColourNear(fullPixel, orvani::palette::navy.overlaidWith(padColour.withAlpha(static_cast<juce::uint8>(0xf2))),
                     40, "the full strike above the soft one");
    EXPECT_LT(softPixel.getPerceivedBrightness(), 0.75f * fullPixel.getPerceivedBrightness());
    EXPECT_GT(softPixel.getPerceivedBrightness(), orvani::palette::navy.getPerceivedBrightness() + 0.15f)
        << "yet it stands out from the backdrop";
    // As it is, the same place is inside the full strike.
    expectColourNear(asItIs.getPixelAt(x, juce::roundToInt(mid - 8.0f)),
                     orvani::palette::navy.overlaidWith(padColour.withAlpha(static_cast<juce::uint8>(0xf2))), 40,
                     "the snare as it is");

    // The legend's first swatch, in the full strike's colour, where the snare as it is has none.
    const int swatchX = 16 + 44 + 7, swatchY = juce::roundToInt(30.0f + ph + 3.0f + 7.0f);
    expectColourNear(bent.getPixelAt(swatchX, swatchY), padColour, 12, "legend swatch");
    EXPECT_GT(
        std::abs(asItIs.getPixelAt(swatchX, swatchY).getPerceivedBrightness() - padColour.getPerceivedBrightness()),
        0.2f);
    display.setLookAndFeel(nullptr);
}
