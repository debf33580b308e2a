#pragma once

#include "dsp/Engine.h"
#include "dsp/Voice.h"
#include "kit/PadParams.h"

#include <cstdint>

// One strike of one pad rendered on its own, away from the engine: for the editor's preview,
// the tools, the benchmarks and the tests.
namespace drum
{
// How the strike is played; the defaults are the engine's first strike at full velocity, 48 kHz.
struct StrikeSetup
{
    float sampleRate = 48000.0f;
    float velocity = 1.0f;
    float pitchRatio = 1.0f;
    std::uint32_t seed = kFirstSeed;
};

// Sets the voice to the setup's rate and starts it on `params`.
void startStrike(Voice& voice, const PadParams& params, const StrikeSetup& setup);

struct StrikeLength
{
    long samples = 0;
    bool ended = false; // the voice ended by itself within the samples rendered
};

// Renders the strike sample by sample until it ends by itself or maxSamples have come out. Each
// sample goes to sink(left, right, room, voice), with the voice as it stands after that sample.
template <typename Sink>
StrikeLength renderStrike(const PadParams& params, const StrikeSetup& setup, long maxSamples, Sink&& sink)
{
    Voice voice;
    startStrike(voice, params, setup);
    StrikeLength length;
    for (; length.samples < maxSamples && voice.active; ++length.samples)
    {
        float left, right, room;
        voice.nextSample(left, right, room);
        sink(left, right, room, static_cast<const Voice&>(voice));
    }
    length.ended = !voice.active;
    return length;
}
} // namespace drum
