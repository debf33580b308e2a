#include "dsp/Engine.h"

#include "dsp/VectorMath.h"

#include <algorithm>

namespace drum
{
namespace
{
constexpr float kMinSampleRate = 8000.0f;
// Sounding voices from which they render side by side: below, a vector's empty lanes cost more
// than the lanes save. At four, one after another is the cheaper on both vector paths, for a
// groove's pads and for a mix of all twelve alike; from six on the lanes win for both.
constexpr int kLanesFrom = 5;
} // namespace

PadOutputs PadOutputs::mixed(float* left, float* right, float* room) noexcept
{
    PadOutputs outputs;
    for (int pad = 0; pad < kNumPads; ++pad)
    {
        outputs.left[pad] = left;
        outputs.right[pad] = right;
    }
    outputs.room = room;
    return outputs;
}

PadOutputs PadOutputs::from(int offset) const noexcept
{
    PadOutputs moved;
    for (int pad = 0; pad < kNumPads; ++pad)
    {
        moved.left[pad] = left[pad] + offset;
        moved.right[pad] = right[pad] + offset;
    }
    moved.room = room + offset;
    return moved;
}

void Engine::render(float* left, float* right, float* room, int numSamples)
{
    render(PadOutputs::mixed(left, right, room), numSamples);
}

std::uint32_t Engine::render(const PadOutputs& outputs, int numSamples)
{
    std::uint32_t sounded = 0;
    Voice* sounding[kNumVoices];
    int count = 0;
    for (Voice& voice : voices)
    {
        if (!voice.active)
            continue;

        const PadParams& current = pads[voice.pad];
        if (current != voice.padRecord)
            voice.setRecord(current);

        sounded |= 1u << voice.pad;
        sounding[count++] = &voice;
    }

    if (count >= kLanesFrom && path != vecmath::Path::scalar)
        renderInLanes(sounding, count, outputs, numSamples);
    else
        for (int i = 0; i < count; ++i)
        {
            Voice& voice = *sounding[i];
            voice.render(outputs.left[voice.pad], outputs.right[voice.pad], outputs.room, numSamples);
        }
    return sounded;
}

namespace
{
// Voices that do the same work go into the same lanes: a group computes each wave, noise kind and
// sweep once for all its lanes that need it, so the fewer kinds a group holds, the less it
// computes. The metallic noise's six squares weigh most, then the two oscillators' waves. Metal
// sorts first: the first group is the widest (see groupSizes), so the fewest groups compute it.
int workKind(const Voice& voice)
{
    const PadParams& p = voice.params;
    const bool metal = p.noise > 0.0f && p.noiseType == NoiseType::metal;
    return (metal ? 0 : 256) | (static_cast<int>(p.wave1) & 15) << 4 | (static_cast<int>(p.wave2) & 15);
}

// How many of `live` voices go into each group; returns the number of groups. In vectors of eight,
// as even as can be, so that none runs a nearly empty vector. Where groups take sixteen, full ones
// and the rest in one more, which runs in vectors of eight if eight hold it: 24 voices are 16 and 8.
int groupSizes(int live, int widest, int (&sizes)[VoiceLanes::kGroups])
{
    int groups = 0;
    if (widest == VoiceLanes::kMinLanes)
    {
        groups = (live + widest - 1) / widest;
        for (int g = 0; g < groups; ++g)
            sizes[g] = live / groups + (g < live % groups ? 1 : 0);
        return groups;
    }
    for (; live > widest; live -= widest)
        sizes[groups++] = widest;
    sizes[groups++] = live;
    return groups;
}
} // namespace

// Chunk by chunk, the voices still sounding in groups (see groupSizes), then each voice's output
// added in pool order: every buffer sample receives the voices in the same order as from the
// voices rendered one after another. While the same voices sound, the groups stay as they are and
// keep their voices' state in their lanes until the block is done.
void Engine::renderInLanes(Voice* const* sounding, int count, const PadOutputs& outputs, int numSamples)
{
    static_assert(VoiceLanes::kGroups * VoiceLanes::kMinLanes >= kNumVoices, "every voice needs a lane");
    Voice* inOrder[kNumVoices];
    Voice* grouped[kNumVoices];
    int slotOf[kNumVoices];
    int groupOf[kNumVoices];
    int groups = 0, live = -1, sizes[VoiceLanes::kGroups] = {};
    for (int done = 0; done < numSamples; done += VoiceLanes::kChunk)
    {
        const int n = std::min(VoiceLanes::kChunk, numSamples - done);
        const PadOutputs at = outputs.from(done);
        // Voices only ever stop sounding within a block, so the same number means the same voices.
        int stillLive = 0;
        for (int i = 0; i < count; ++i)
            if (sounding[i]->active)
                inOrder[stillLive++] = sounding[i];
        if (stillLive < kLanesFrom)
        {
            lanes.release();
            for (int i = 0; i < stillLive; ++i)
                inOrder[i]->render(at.left[inOrder[i]->pad], at.right[inOrder[i]->pad], at.room, n);
            continue;
        }
        if (stillLive != live)
        {
            live = stillLive;
            groups = group(inOrder, live, lanes.width(), grouped, slotOf, groupOf, sizes);
        }
        for (int g = 0, first = 0; g < groups; ++g)
        {
            lanes.render(grouped + first, sizes[g], n, g);
            first += sizes[g];
        }
        for (int i = 0; i < live; ++i)
        {
            const int pad = inOrder[i]->pad;
            lanes.add(groupOf[i], slotOf[i], at.left[pad], at.right[pad], at.room);
        }
    }
    lanes.release();
}

// Sorted by the work they do, stably (pool order within a kind), then cut into groups of the sizes
// groupSizes gives for groups of at most `widest`: grouped[] holds the voices group after group;
// voice i of inOrder went to group groupOf[i], lane slotOf[i]. Returns the number of groups.
int Engine::group(Voice* const* inOrder, int live, int widest, Voice** grouped, int* slotOf, int* groupOf,
                  int (&sizes)[VoiceLanes::kGroups])
{
    int kind[kNumVoices], voiceAt[kNumVoices];
    for (int i = 0; i < live; ++i)
    {
        kind[i] = workKind(*inOrder[i]);
        int slot = i;
        for (; slot > 0 && kind[voiceAt[slot - 1]] > kind[i]; --slot)
            voiceAt[slot] = voiceAt[slot - 1];
        voiceAt[slot] = i;
    }
    const int groups = groupSizes(live, widest, sizes);
    for (int g = 0, slot = 0; g < groups; ++g)
        for (int lane = 0; lane < sizes[g]; ++lane, ++slot)
        {
            grouped[slot] = inOrder[voiceAt[slot]];
            groupOf[voiceAt[slot]] = g;
            slotOf[voiceAt[slot]] = lane;
        }
    return groups;
}

Voice& Engine::chooseVoice()
{
    Voice* oldest = &voices[0];
    for (Voice& voice : voices)
    {
        if (!voice.active)
            return voice;
        if (voice.order < oldest->order)
            oldest = &voice; // strictly older, so equal stamps keep the lower index
    }
    return *oldest; // stolen: restarts at once, without a fade
}

void Engine::trigger(int pad, float velocity, float pitchRatio)
{
    if (pad < 0 || pad >= kNumPads)
        return;

    // The group test reads the pads' current records, not the voices' copies.
    const int group = pads[pad].group;
    if (group > 0)
        for (Voice& voice : voices)
            if (voice.active && voice.pad != pad && pads[voice.pad].group == group)
                voice.choked = true;

    Voice& voice = chooseVoice();
    seedCounter += kSeedStep;
    ++orderCounter;
    voice.start(pad, pads[pad], velocity, pitchRatio, seedCounter, orderCounter);
}

void Engine::allSoundOff()
{
    for (Voice& voice : voices)
        voice.active = false;
}

void Engine::prepare(float sampleRate)
{
    // Written so that NaN also falls back to the lowest rate.
    const float rate = sampleRate >= kMinSampleRate ? sampleRate : kMinSampleRate;
    path = vecmath::activePath();
    lanes.prepare(path);
    for (Voice& voice : voices)
    {
        voice.path = path;
        voice.sampleRate = rate;
        voice.active = false;
        voice.updateCoefficients();
    }
}
bool Engine::isSounding() const
{
    for (const Voice& voice : voices)
        if (voice.active)
            return true;
    return false;
}
} // namespace drum
