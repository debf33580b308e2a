#pragma once

#include "kit/PadParams.h"

#include <cstdint>

// What makes one strike of a pad its own: its velocity and a few random draws of its own bend the
// pitch, decays, cutoff, noise and level of the pad's record, once, where the strike starts. The
// knobs describe the strike at full velocity; with every velocity and variation setting at 0 the
// shaped record is the pad's record, bit for bit.
namespace drum
{
// Each in [-1, 1): where within its variation's range this strike falls.
struct StrikeDraws
{
    float pitch = 0.0f;
    float decay = 0.0f;
    float level = 0.0f;
    float cutoff = 0.0f;
};

// The draws of the strike with this seed (the one its noise starts from), from a generator of
// their own: the noise's sequence stays as it is whatever the variations are.
StrikeDraws drawsForStrike(std::uint32_t seed);

// Whether a strike below full velocity differs from the full one in more than its level.
bool velocityBendsStrikes(const PadParams& record);
// Whether strikes at one velocity differ from each other.
bool strikesVary(const PadParams& record);

// The record as a strike at `velocity` (0..1) with these draws plays it. The voice's own limits
// (pitch, cutoff, decay floors) still apply to what comes out.
PadParams shapedForStrike(const PadParams& record, float velocity, const StrikeDraws& draws);
} // namespace drum
