#pragma once

#include "kit/PadCatalogue.h"

#include <atomic>

// Per pad, the strikes so far (wrapping) and the velocity of the last one: written by the audio
// thread, read by the editor to light the pads. The velocity is stored before the count, so a
// reader who sees a new count reads that strike's velocity or a later one.
class PadActivity
{
public:
    void recordStrike(int pad, float velocity) noexcept
    {
        velocities[pad].store(velocity);
        hitCounts[pad].fetch_add(1);
    }

    int hits(int pad) const noexcept { return hitCounts[pad].load(); }
    float lastVelocity(int pad) const noexcept { return velocities[pad].load(); }

private:
    std::atomic<int> hitCounts[drum::kNumPads] {};
    std::atomic<float> velocities[drum::kNumPads] {};
};
