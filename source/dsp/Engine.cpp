#include "dsp/Engine.h"

#include "dsp/VectorMath.h"

#include <algorithm>

namespace drum
{
namespace
{
constexpr float kMinSampleRate = 8000.0f;
constexpr int kLanesFrom = 2; // sounding voices from which they render side by side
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
        if (current != voice.params)
        {
            voice.params = current;
            voice.updateCoefficients();
        }

        sounded |= 1u << voice.pad;
        sounding[count++] = &voice;
    }

    if (count >= kLanesFrom && vecmath::activePath() != vecmath::Path::scalar)
        renderInLanes(sounding, count, outputs, numSamples);
    else
        for (int i = 0; i < count; ++i)
        {
            Voice& voice = *sounding[i];
            voice.render(outputs.left[voice.pad], outputs.right[voice.pad], outputs.room, numSamples);
        }
    return sounded;
}

// Chunk by chunk, the voices still sounding eight at a time, in pool order: every buffer sample
// receives the voices in the same order as from the voices rendered one after another.
void Engine::renderInLanes(Voice* const* sounding, int count, const PadOutputs& outputs, int numSamples)
{
    constexpr int kLanes = VoiceLanes::kLanes;
    for (int done = 0; done < numSamples; done += VoiceLanes::kChunk)
    {
        const int n = std::min(VoiceLanes::kChunk, numSamples - done);
        const PadOutputs at = outputs.from(done);
        Voice* group[kLanes];
        float* left[kLanes];
        float* right[kLanes];
        int size = 0;
        const auto flush = [&] {
            if (size == 1)
                group[0]->render(left[0], right[0], at.room, n);
            else if (size > 1)
                lanes.render(group, left, right, at.room, size, n);
            size = 0;
        };
        for (int i = 0; i < count; ++i)
        {
            Voice* voice = sounding[i];
            if (!voice->active)
                continue;
            group[size] = voice;
            left[size] = at.left[voice->pad];
            right[size] = at.right[voice->pad];
            if (++size == kLanes)
                flush();
        }
        flush();
    }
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
    for (Voice& voice : voices)
    {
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
