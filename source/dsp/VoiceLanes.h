#pragma once

#include "dsp/Voice.h"

namespace drum
{
template <int W>
struct LaneState; // every lane's values, as vectors of W lanes

// Several sounding voices rendered side by side, one per lane of a vector: each step of the voice
// runs for all of them at once, so the serial chains (envelopes, random draws, phases, the filter)
// of one voice no longer wait on their own latency. Each voice gives exactly the samples its own
// render gives, and the voices add into the buffers in the order they are passed.
class VoiceLanes
{
public:
    static constexpr int kMinLanes = 8, kMaxLanes = 16;
    static constexpr int kChunk = Voice::kRenderChunk;

    static constexpr int kGroups = 3; // groups of lanes whose output is held at once

    // The vector path the groups take: the process's when made, the engine's once prepared. Not
    // while they render.
    void prepare(vecmath::Path onPath) noexcept;

    // The most voices a group takes on a path: sixteen on AVX-512, else eight. A group of eight
    // voices or fewer always runs in vectors of eight.
    static int width(vecmath::Path onPath) noexcept;
    int width() const noexcept { return width(path); }

    // Renders n (1..kChunk) samples of `count` (1..width()) sounding voices, voices[i] in lane i of
    // `group`, and holds their output (what render would add) until add. Voices that end are
    // inactive afterwards. Real-time safe: works in memory it owns.
    // The group keeps its voices' running state in its lanes, so that rendering the same voices in
    // the same group again skips gathering it; each voice's own fields lag until release.
    void render(Voice* const* voices, int count, int n, int group) noexcept;

    // Writes the running state every group keeps back into its voices and forgets the voices:
    // call it before anything else reads or changes them (their own render, start, new records).
    void release() noexcept;

    // Adds what the voice in `lane` of `group` gave in the last render into its buffers, up to
    // the sample it ended on: called voice after voice, the buffers get exactly what the voices'
    // own renders, one after another, would add.
    void add(int group, int lane, float* left, float* right, float* room) const noexcept;

    // render, add and release for a single group, voice after voice.
    void render(Voice* const* voices, float* const* left, float* const* right, float* room, int count, int n) noexcept;

    // One value per sample and lane.
    using Lanes = float[kChunk * kMaxLanes];

private:
    static constexpr int kArrays = 27;
    static constexpr int kStateBytes = 8192; // room for a LaneState, checked where it is defined

    template <int W>
    LaneState<W>& stateOf(int group) noexcept;
    template <int W>
    void renderLanes(Voice* const* voices, int count, int n, int group) noexcept;
    template <int W>
    void gather(Voice* const* voices, int count, int group) noexcept;
    void writeBack(int group) noexcept; // and forgets the voices
    template <int W>
    void writeBackLanes(int group) noexcept;

    vecmath::Path path = vecmath::activePath();
    // The arrays are zeroed when constructed, so that their pages are in place before audio runs.
    alignas(64) unsigned char states[kGroups][kStateBytes] = {}; // each group's LaneState
    Voice* held[kGroups][kMaxLanes] = {};                        // the voices whose state each group keeps
    int heldCount[kGroups] = {};
    int widths[kGroups] = {}; // the lanes of the state each group keeps
    alignas(64) Lanes scratch[kArrays] = {};
    alignas(64) Lanes outputs[kGroups] = {}; // each lane's signal before pan and room send, a row per lane
    float pans[kGroups][kMaxLanes][3] = {};  // left, right and room gains
    int lengths[kGroups][kMaxLanes] = {};
};
} // namespace drum
