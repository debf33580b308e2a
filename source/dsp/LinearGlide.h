#pragma once

#include <cmath>

namespace drum
{
// A value moving in equal steps to its target over a fixed number of samples. Each step is the
// remaining distance divided by the steps left when the target was set, and the last one lands on
// the target exactly, so a glide gives the same values whatever the block sizes are.
class LinearGlide
{
public:
    // The glide's length becomes `seconds` at `sampleRate` (whole samples, rounded down); any glide
    // under way ends at its target.
    void reset(double sampleRate, double seconds) noexcept
    {
        reset(static_cast<int>(std::floor(seconds * sampleRate)));
    }
    void reset(int steps) noexcept
    {
        stepsToTarget = steps;
        jumpTo(target);
    }

    // Ends any glide at `value`.
    void jumpTo(float value) noexcept
    {
        target = current = value;
        countdown = 0;
    }
    // Glides from where it stands to `value`; with a length of zero it jumps.
    void glideTo(float value) noexcept
    {
        if (value == target)
            return;
        if (stepsToTarget <= 0)
        {
            jumpTo(value);
            return;
        }
        target = value;
        countdown = stepsToTarget;
        step = (target - current) / static_cast<float>(countdown);
    }

    // The value of the next sample.
    float next() noexcept
    {
        if (!isGliding())
            return target;
        --countdown;
        if (isGliding())
            current += step;
        else
            current = target;
        return current;
    }

    bool isGliding() const noexcept { return countdown > 0; }
    float getTarget() const noexcept { return target; }

private:
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int countdown = 0;
    int stepsToTarget = 0;
};
} // namespace drum
