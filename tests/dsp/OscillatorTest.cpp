#include "dsp/Oscillator.h"

#include <gtest/gtest.h>

#include <cmath>

using drum::Wave;

struct WaveCase
{
    Wave wave;
    float phase;
    float expected;
};

TEST(Oscillator, WaveformsAtKnownPhases)
{
    constexpr float dt = 0.01f; // far from the edges the band-limiting is inactive
    // clang-format off
    const WaveCase cases[] = {
        { Wave::sine, 0.0f, 0.0f },      { Wave::sine, 0.25f, 1.0f },      { Wave::sine, 0.75f, -1.0f },
        { Wave::triangle, 0.0f, 0.0f },  { Wave::triangle, 0.25f, 1.0f },  { Wave::triangle, 0.5f, 0.0f },
        { Wave::triangle, 0.75f, -1.0f }, { Wave::triangle, 0.125f, 0.5f },
        { Wave::saw, 0.0f, 0.0f },       { Wave::saw, 0.25f, 0.5f },       { Wave::saw, 0.75f, -0.5f },
        { Wave::square, 0.25f, 1.0f },   { Wave::square, 0.75f, -1.0f },
        // Right on an edge the band-limited step sits halfway.
        { Wave::saw, 0.5f, 0.0f },       { Wave::square, 0.0f, 0.0f },     { Wave::square, 0.5f, 0.0f },
        { static_cast<Wave>(4), 0.3f, 0.0f }, { static_cast<Wave>(-1), 0.3f, 0.0f },
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_NEAR(drum::oscillator(c.wave, c.phase, dt), c.expected, 1e-6f)
            << "wave " << static_cast<int>(c.wave) << " phase " << c.phase;
}

TEST(Oscillator, BandLimitedEdgesStayWithinFullScaleAtEveryPhaseNearAnEdge)
{
    // Every float phase within 2^16 steps of the square's and saw's edges, plus a coarse sweep.
    const float dt = 652.72f / 48000.0f;
    auto check = [dt](float p) {
        ASSERT_LE(std::fabs(drum::oscillator(Wave::square, p, dt)), 1.0f) << "square at " << p;
        ASSERT_LE(std::fabs(drum::oscillator(Wave::saw, p, dt)), 1.0f) << "saw at " << p;
    };
    for (float edge : { 0.0f, 0.5f, 1.0f })
    {
        float below = edge, above = edge;
        for (int step = 0; step < 65536; ++step)
        {
            below = std::nextafter(below, -1.0f);
            above = std::nextafter(above, 2.0f);
            if (below >= 0.0f)
                check(below);
            if (above < 1.0f)
                check(above);
        }
    }
    for (float p = 0.0f; p < 1.0f; p += 1e-5f)
        check(p);
}

TEST(Oscillator, SquareJustBeforeTheFallingEdgeIsNearItsMidpoint)
{
    // p + 0.5 rounds up to exactly 1 here; the square must still see itself just before the edge.
    const float p = 0.49999997f;
    ASSERT_EQ(p + 0.5f, 1.0f);
    EXPECT_NEAR(drum::oscillator(Wave::square, p, 652.72f / 48000.0f), 0.0f, 1e-5f);
}

TEST(Oscillator, FracMatchesTheLibraryFloor)
{
    // clang-format off
    const float values[] = { 0.0f, 0.25f, 0.99999994f, 1.0f, 1.5f, -0.25f, -1.0f, -1.2f, 2.2f, -1e-9f, 8388607.5f,
                             8388608.0f, -8388609.0f, 1e20f };
    // clang-format on
    for (float v : values)
        EXPECT_EQ(drum::frac(v), v - std::floor(v)) << v;
    EXPECT_TRUE(std::isnan(drum::frac(NAN)));
}
