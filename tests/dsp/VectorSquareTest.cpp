// The band-limited square over arrays, on both paths, against the per-sample square the voice's
// step uses: bit for bit, densely over the phase and at every float around each edge.
#include "FloatBits.h"
#include "dsp/LaneMath.h"
#include "dsp/Oscillator.h"
#include "dsp/VectorMath.h"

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

TEST(VectorSquare, EveryPathGivesTheVoicesSquareBitForBit)
{
    for (const bool scalar : { true, false })
    {
        drum::vecmath::forceScalar(scalar);
        if (!scalar && drum::vecmath::activePath() == drum::vecmath::Path::scalar)
            continue; // no vector path on this processor
        for (const float dt : { 1.0e-5f, 1.0f / 480.0f, 0.01f, 0.1234f, 0.3f, 0.45f, 0.5f })
        {
            const auto phases = phasesFor(dt);
            const std::vector<float> increments(phases.size(), dt);
            // An odd length, so the kernels' last partial vector is checked too.
            const int n = static_cast<int>(phases.size()) - 3;
            std::vector<float> out(phases.size(), 99.0f);
            drum::vecmath::square(phases.data(), increments.data(), out.data(), n);
            for (int i = 0; i < n; ++i)
            {
                const auto k = static_cast<std::size_t>(i);
                ASSERT_EQ(bitsOf(out[k]), bitsOf(drum::bandLimitedSquare(phases[k], dt)))
                    << (scalar ? "scalar" : "vector") << " path, phase " << phases[k] << " dt " << dt;
            }
            EXPECT_EQ(out.back(), 99.0f) << "wrote past n";
        }
    }
    drum::vecmath::forceScalar(false);
}

// The waves as the voices in lanes compute them, eight phases at a time, against the voice's own.
TEST(VectorSquare, TheLanesWavesAreTheVoicesWavesBitForBit)
{
    using namespace drum::lanemath;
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
            const F8 square = squareLanes(p, d), skipping = squareLanes(p, d, splat(-1)), saw = sawLanes(p, d),
                     triangle = triangleLanes(p);
            for (int l = 0; l < kLanes; ++l)
            {
                ASSERT_EQ(bitsOf(square[l]), bitsOf(drum::bandLimitedSquare(p[l], dt))) << p[l] << " dt " << dt;
                ASSERT_EQ(bitsOf(skipping[l]), bitsOf(drum::bandLimitedSquare(p[l], dt))) << p[l] << " dt " << dt;
                ASSERT_EQ(bitsOf(saw[l]), bitsOf(drum::sawWave(p[l], dt))) << p[l] << " dt " << dt;
                ASSERT_EQ(bitsOf(triangle[l]), bitsOf(drum::triangleWave(p[l]))) << p[l];
            }
        }
    }
}
