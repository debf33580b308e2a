// The band-limited waves as the voice computes them, for one voice and eight at a time, against the
// literal voice's: bit for bit, densely over the phase and at every float around each edge.
#include "FloatBits.h"
#include "LiteralVoice.h"
#include "dsp/LaneMath.h"
#include "dsp/Oscillator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using floatbits::bitsOf;

namespace
{
// Phases in [0, 1): a dense grid, and 200 floats on each side of every place a correction starts,
// ends or wraps for this increment.
std::vector<float> phasesFor(float dt)
{
    std::vector<float> phases;
    for (int i = 0; i < 100000; ++i)
        phases.push_back(static_cast<float>(i) / 100000.0f);
    for (const float edge : { 0.0f, dt, 0.5f - dt, 0.5f, 0.5f + dt, 1.0f - dt, 1.0f })
    {
        float below = edge, above = edge;
        for (int k = 0; k < 200; ++k)
        {
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, 1.0f);
            for (const float p : { below, above })
                if (p >= 0.0f && p < 1.0f)
                    phases.push_back(p);
        }
    }
    return phases;
}
} // namespace

// Eight phases at a time (as voices in lanes and the chunk render take them) and one at a time (as
// the per-sample step does), with the square's corrections computed everywhere and skipped where
// clear of the edges.
TEST(VectorSquare, TheWavesAreTheLiteralWavesBitForBit)
{
    using namespace drum::lanemath;
    using drum::Wave;
    for (const float dt : { 1.0e-5f, 1.0f / 480.0f, 0.01f, 0.1234f, 0.3f, 0.45f, 0.5f })
    {
        auto phases = phasesFor(dt);
        phases.resize(phases.size() / kLanes * kLanes);
        for (std::size_t i = 0; i < phases.size(); i += kLanes)
        {
            F8 p;
            for (int l = 0; l < kLanes; ++l)
                p[l] = phases[i + static_cast<std::size_t>(l)];
            const F8 d = splat(dt);
            const F8 square = drum::bandLimitedSquare(p, d), skipping = drum::bandLimitedSquare(p, d, splat(-1)),
                     saw = drum::sawWave(p, d), triangle = drum::triangleWave(p);
            for (int l = 0; l < kLanes; ++l)
            {
                const float phase = p[l];
                const auto literalSquare = bitsOf(literal::oscillator(Wave::square, phase, dt));
                const auto literalSaw = bitsOf(literal::oscillator(Wave::saw, phase, dt));
                const auto literalTriangle = bitsOf(literal::oscillator(Wave::triangle, phase, dt));
                ASSERT_EQ(bitsOf(square[l]), literalSquare) << phase << " dt " << dt;
                ASSERT_EQ(bitsOf(skipping[l]), literalSquare) << phase << " dt " << dt;
                ASSERT_EQ(bitsOf(saw[l]), literalSaw) << phase << " dt " << dt;
                ASSERT_EQ(bitsOf(triangle[l]), literalTriangle) << phase;
                ASSERT_EQ(bitsOf(drum::bandLimitedSquare(phase, dt)), literalSquare) << phase << " dt " << dt;
                ASSERT_EQ(bitsOf(drum::oscillator(Wave::square, phase, dt)), literalSquare) << phase << " dt " << dt;
                ASSERT_EQ(bitsOf(drum::oscillator(Wave::saw, phase, dt)), literalSaw) << phase << " dt " << dt;
                ASSERT_EQ(bitsOf(drum::oscillator(Wave::triangle, phase, dt)), literalTriangle) << phase;
            }
        }
    }
}
