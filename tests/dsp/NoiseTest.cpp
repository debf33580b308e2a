#include "Measure.h"

#include "dsp/Voice.h"

#include <gtest/gtest.h>

#include <cmath>

using drum::NoiseType;
using drum::PadParams;

namespace
{
constexpr float kRate = 48000.0f;

// Noise alone, unfiltered, at unity gain and a slow decay, so the output is the raw noise.
PadParams noiseOnly(NoiseType type, float colour)
{
    PadParams p = measure::silentRecord();
    p.noise = 1.0f;
    p.noiseType = type;
    p.noiseColour = colour;
    p.noiseDecay = 3.0f;
    return p;
}

std::vector<float> noiseSamples(NoiseType type, float colour, int count)
{
    drum::Voice voice;
    voice.start(0, noiseOnly(type, colour), 1.0f, 1.0f, measure::kFirstSeed, 1);
    std::vector<float> out(static_cast<std::size_t>(count));
    for (float& v : out)
        v = voice.noiseSample();
    return out;
}

std::size_t at(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }
} // namespace

TEST(Noise, ClapBurstsRestartEvery10Point3MsThenPlainNoise)
{
    const auto clap = measure::renderVoice(noiseOnly(NoiseType::clap, 0.55f), kRate, at(0.06));
    const auto white = measure::renderVoice(noiseOnly(NoiseType::white, 0.55f), kRate, at(0.06));
    ASSERT_EQ(clap.left.size(), white.left.size());

    // Both draw the same random numbers, so the ratio is the burst shaping itself.
    auto shaping = [&](double seconds) {
        const std::size_t i = at(seconds);
        return clap.left[i] / white.left[i];
    };
    for (double start : { 0.0, 0.0103, 0.0206, 0.0309 })
    {
        EXPECT_NEAR(shaping(start + 0.00004), 1.5, 0.05) << "burst at " << start * 1000 << " ms";
        if (start > 0.0)
        {
            EXPECT_LT(shaping(start - 0.00004), 0.06) << "end of the burst before " << start * 1000 << " ms";
        }
        if (start < 0.03) // the last burst is cut off after 0.1 ms
        {
            EXPECT_NEAR(shaping(start + 0.0028), 1.5 * std::exp(-1.0), 0.03) << "2.8 ms into the burst";
        }
    }
    for (std::size_t i = at(0.0311); i < clap.left.size(); ++i)
        ASSERT_EQ(clap.left[i], white.left[i]) << "no shaping after 31 ms, sample " << i;
}

TEST(Noise, ClapWithTheShortestDecayIsAlmostOnlyTheFirstBurst)
{
    PadParams p = noiseOnly(NoiseType::clap, 0.55f);
    p.noiseDecay = 0.005f;
    const auto out = measure::renderVoice(p, kRate, at(0.06));
    // The noise falls by 80 dB in 5 ms, and the voice with it, before the second burst at 10.3 ms.
    EXPECT_TRUE(out.ended);
    EXPECT_LT(out.left.size(), at(0.0103));
    EXPECT_GT(measure::rms(out.left, 0, at(0.001)), 0.1);
}

TEST(Noise, MetalHasAlmostNoEnergyBelowItsHighPass)
{
    for (float colour : { 0.0f, 0.5f, 1.0f })
    {
        const auto metal = noiseSamples(NoiseType::metal, colour, 48000);
        const std::size_t settle = 4800; // let the high-pass settle
        double low = 0.0, high = 0.0;
        for (double hz = 10.0; hz < 90.0; hz += 10.0)
            low += measure::powerAt(metal, kRate, hz, settle, metal.size());
        // The squares' fundamentals: 205.3 to 800 Hz times 0.5 to 2.
        const double scale = 0.5 + 1.5 * colour;
        for (double hz : { 205.3, 304.4, 369.6, 522.7, 540.0, 800.0 })
            high += measure::powerAt(metal, kRate, hz * scale, settle, metal.size());
        EXPECT_LT(low, high * 1e-4) << "colour " << colour;

        double mean = 0.0;
        for (std::size_t i = settle; i < metal.size(); ++i)
            mean += metal[i];
        EXPECT_NEAR(mean / static_cast<double>(metal.size() - settle), 0.0, 1e-3) << "no DC";
    }
}

TEST(Noise, MetalSquaresFollowTheColour)
{
    // Colour 0 halves the frequencies, colour 1 doubles them: 800 Hz at scale 1 moves to 400 or 1600 Hz.
    const auto dark = noiseSamples(NoiseType::metal, 0.0f, 48000);
    const auto bright = noiseSamples(NoiseType::metal, 1.0f, 48000);
    EXPECT_GT(measure::powerAt(dark, kRate, 400.0), 100.0 * measure::powerAt(dark, kRate, 1600.0 * 1.01));
    EXPECT_GT(measure::powerAt(bright, kRate, 1600.0), 100.0 * measure::powerAt(bright, kRate, 400.0 * 1.01));
}

TEST(Noise, CrackleImpulseRateFollowsTheColour)
{
    // About 30 * 2^(8c) impulses a second; count clear onsets over 10 s.
    struct Case
    {
        float colour;
        double perSecond;
    };
    for (const Case c : { Case { 0.0f, 30.0 }, Case { 0.5f, 480.0 } })
    {
        const auto crackle = noiseSamples(NoiseType::crackle, c.colour, 480000);
        int onsets = 0;
        for (std::size_t i = 1; i < crackle.size(); ++i)
            if (std::fabs(crackle[i]) > 0.6f && std::fabs(crackle[i - 1]) < 0.45f)
                ++onsets;
        // An impulse starts at up to 1.375; the share above 0.6 (with the +-0.15 bed) is about 56 %.
        const double expected = c.perSecond * 10.0 * 0.56;
        EXPECT_NEAR(onsets, expected, expected * 0.2) << "colour " << c.colour;
    }
}

TEST(Noise, CrackleImpulsesDieWithinAFewSamples)
{
    const auto crackle = noiseSamples(NoiseType::crackle, 0.0f, 480000);
    for (std::size_t i = 0; i + 6 < crackle.size(); ++i)
        if (std::fabs(crackle[i]) > 1.0f)
        {
            EXPECT_LT(std::fabs(crackle[i + 6]), 0.2f) << "impulse at " << i;
        }
    for (float v : crackle)
        ASSERT_LE(std::fabs(v), 1.375f + 0.15f);
}

TEST(Noise, WhiteColourTiltsTheSpectrum)
{
    struct Case
    {
        float colour;
        double lowHz, highHz;
        bool lowWins;
    };
    // clang-format off
    const Case cases[] = {
        { 0.0f, 100.0, 8000.0, true },      // low-pass at 300 Hz
        { 1.0f, 300.0, 12000.0, false },    // high-pass at about 7.9 kHz
    };
    // clang-format on
    for (const Case& c : cases)
    {
        const auto noise = noiseSamples(NoiseType::white, c.colour, 96000);
        double low = 0.0, high = 0.0;
        for (int k = 0; k < 20; ++k)
        {
            low += measure::powerAt(noise, kRate, c.lowHz + k * 3.0);
            high += measure::powerAt(noise, kRate, c.highHz + k * 3.0);
        }
        const double louder = c.lowWins ? low : high;
        const double quieter = c.lowWins ? high : low;
        EXPECT_GT(louder, 30.0 * quieter) << "colour " << c.colour;
    }
}

TEST(Noise, ColourJustBelowAndAtTheMiddleAreBothNearlyWhite)
{
    // 0.5 switches to a high-pass at 100 Hz; just below, a low-pass near 16.7 kHz. Both keep the
    // midrange flat; they differ in the lowest octave.
    const auto atMiddle = noiseSamples(NoiseType::white, 0.5f, 192000);
    const auto below = noiseSamples(NoiseType::white, 0.4999f, 192000);
    auto band = [&](const std::vector<float>& x, double from, double step) {
        double sum = 0.0;
        for (int k = 0; k < 100; ++k)
            sum += measure::powerAt(x, kRate, from + k * step);
        return sum;
    };
    EXPECT_NEAR(band(atMiddle, 1000.0, 2.0) / band(atMiddle, 8000.0, 2.0), 1.0, 0.3);
    EXPECT_NEAR(band(below, 1000.0, 2.0) / band(below, 8000.0, 2.0), 1.0, 0.3);
    EXPECT_LT(band(atMiddle, 5.0, 0.25), 0.2 * band(below, 5.0, 0.25)); // 5 to 30 Hz
}
