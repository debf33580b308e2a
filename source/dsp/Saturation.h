#pragma once

#include <cmath>

namespace drum
{
// tanh for the drive stage, within one ulp of the exact value (correctly rounded for all but a
// handful of floats, where the C library's tanhf is off by up to two ulps) at about half its cost.
// Like the library's float functions it works in double inside and rounds once at the end.
inline float saturate(float x)
{
    const float magnitude = std::fabs(x);
    if (magnitude < 0x1p-12f)
        return x; // tanh(x) = x - x^3/3 lies within half an ulp of x here
    if (magnitude > 9.1f)
        return std::copysign(1.0f, x); // 1 - tanh(x) is below half an ulp of 1 from here on
    const double e = std::exp(2.0 * static_cast<double>(magnitude));
    return std::copysign(static_cast<float>((e - 1.0) / (e + 1.0)), x);
}
} // namespace drum
