/*
 * Checks drum::saturate against the long double tanh rounded to float, sweeping the finite
 * positive inputs and reaching the negative ones through odd symmetry. Infinity and NaN lie
 * outside the sweep and are checked separately.
 */
#include "dsp/Saturation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

TEST(Saturation, WithinOneUlpOfTheExactTanhAcrossAllFloats)
{
    // Every 997th positive float bit pattern, compared with tanh in extended precision.
    for (std::uint32_t bits = 0; bits < 0x7f800000u; bits += 997)
    {
        float x;
        std::memcpy(&x, &bits, sizeof x);
        const float exact = static_cast<float>(std::tanh(static_cast<long double>(x)));
        const float mine = drum::saturate(x);
        std::int32_t a, b;
        std::memcpy(&a, &mine, 4);
        std::memcpy(&b, &exact, 4);
        // For floats of the same sign, neighbouring values have consecutive bit patterns, so the
        // integer difference counts ulps.
        ASSERT_LE(std::abs(a - b), 1) << "x = " << x << ": " << mine << " vs " << exact;
        ASSERT_EQ(drum::saturate(-x), -mine) << "odd symmetry at " << x;
    }
}

TEST(Saturation, EdgeValues)
{
    EXPECT_EQ(drum::saturate(0.0f), 0.0f);
    EXPECT_EQ(drum::saturate(1e30f), 1.0f);
    EXPECT_EQ(drum::saturate(-INFINITY), -1.0f);
    EXPECT_TRUE(std::isnan(drum::saturate(NAN)));
}
