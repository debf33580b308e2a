#include "dsp/StrikeShape.h"

#include "dsp/VoiceRules.h"

#include <algorithm>
#include <cmath>

namespace drum
{
namespace
{
// A 32-bit integer hash (good avalanche): seeds that differ in one step of the engine's sequence
// give unrelated draws, and none of them a point of the noise's own xorshift sequence.
std::uint32_t mixed(std::uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x != 0 ? x : 0x9e3779b9u; // xorshift would stay at 0
}
} // namespace

StrikeDraws drawsForStrike(std::uint32_t seed)
{
    std::uint32_t state = mixed(seed);
    const auto next = [&state] {
        state = voicerules::xorshift(state);
        return voicerules::toRandom(state);
    };
    StrikeDraws draws;
    draws.pitch = next();
    draws.decay = next();
    draws.level = next();
    draws.cutoff = next();
    return draws;
}

bool velocityBendsStrikes(const PadParams& p)
{
    return p.velPitch != 0.0f || p.velDecay != 0.0f || p.velCutoff != 0.0f || p.velNoise != 0.0f;
}

bool strikesVary(const PadParams& p)
{
    return p.varPitch != 0.0f || p.varDecay != 0.0f || p.varLevel != 0.0f || p.varCutoff != 0.0f;
}

PadParams shapedForStrike(const PadParams& record, float velocity, const StrikeDraws& draws)
{
    // 0 at full velocity, so that the velocity terms below vanish there; below 0 (or NaN) counts as 0.
    const float softness = velocity >= 0.0f ? 1.0f - std::min(velocity, 1.0f) : 1.0f;
    PadParams shaped = record;

    const float semitones = -record.velPitch * softness + draws.pitch * record.varPitch / 100.0f;
    shaped.pitch = record.pitch * std::exp2(semitones / 12.0f);

    const float decayFactor = std::exp2(-record.velDecay * softness) * (1.0f + draws.decay * record.varDecay);
    shaped.decay = record.decay * decayFactor;
    shaped.noiseDecay = record.noiseDecay * decayFactor;

    shaped.cutoff = record.cutoff * std::exp2(-record.velCutoff * softness + draws.cutoff * record.varCutoff);

    const float noiseFactor = std::max(0.0f, 1.0f - record.velNoise * softness);
    shaped.noise = record.noise * noiseFactor;
    shaped.click = record.click * noiseFactor;

    shaped.level = record.level + draws.level * record.varLevel;
    return shaped;
}
} // namespace drum
