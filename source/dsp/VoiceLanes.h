#pragma once

#include "dsp/Voice.h"

namespace drum
{
// Several sounding voices rendered side by side, one per lane of a vector: each step of the voice
// runs for all of them at once, so the serial chains (envelopes, random draws, phases, the filter)
// of one voice no longer wait on their own latency. Each voice gives exactly the samples its own
// render gives, and the voices add into the buffers in the order they are passed.
class VoiceLanes
{
public:
    static constexpr int kLanes = 8;
    static constexpr int kChunk = Voice::kRenderChunk;

    // Adds n (1..kChunk) samples of each of the `count` (1..kLanes) sounding voices into its own
    // buffers left[i] and right[i] and into room, as voices[i]->render(left[i], right[i], room, n)
    // called for i = 0, 1, ... would. Voices that end stop adding after their last sample.
    // Real-time safe: works in the scratch memory below, which it owns.
    void render(Voice* const* voices, float* const* left, float* const* right, float* room, int count, int n) noexcept;

    // One value per sample and lane, sample by sample, lane by lane.
    using Lanes = float[kChunk * kLanes];
    struct State; // every lane's values, as vectors

private:
    static constexpr int kArrays = 30;
    alignas(32) Lanes scratch[kArrays];
};
} // namespace drum
