#include "dsp/Instrument.h"

#include "dsp/OutputStage.h"
#include "dsp/VectorMath.h"

#include <algorithm>

namespace drum
{
void Instrument::prepare(double sampleRate, int maxBlockSize, float roomSize, float gain)
{
    engine.prepare(static_cast<float>(sampleRate));
    room.prepare(sampleRate, roomSize);
    const auto samples = static_cast<std::size_t>(std::max(maxBlockSize, 1));
    send.assign(samples, 0.0f);
    monoRight.assign(samples, 0.0f);
    masterGain.reset(sampleRate, outputstage::kGainRampSeconds);
    masterGain.jumpTo(gain);
}

void Instrument::setRoomSize(float roomSize) { room.setRoomSize(roomSize); }

void Instrument::beginBlock(const InstrumentOutputs& outputs, int numSamples)
{
    length = std::max(numSamples, 0);
    const auto n = static_cast<std::size_t>(length);
    if (send.size() < n)
    {
        // Only when a host exceeds the block size it announced.
        send.resize(n);
        monoRight.resize(n);
    }
    block = outputs;
    rendered = 0;
    sounded = 0;

    float* right = outputs.right != nullptr ? outputs.right : monoRight.data();
    voicesTo = PadOutputs::mixed(outputs.left, right, send.data());
    std::fill_n(outputs.left, n, 0.0f);
    std::fill_n(right, n, 0.0f);
    std::fill_n(send.data(), n, 0.0f);
    for (int pad = 0; pad < kNumPads; ++pad)
        if (outputs.padLeft[pad] != nullptr)
        {
            voicesTo.left[pad] = outputs.padLeft[pad];
            voicesTo.right[pad] = outputs.padRight[pad];
            std::fill_n(outputs.padLeft[pad], n, 0.0f);
            std::fill_n(outputs.padRight[pad], n, 0.0f);
        }
    voicesRan = engine.isSounding();
}

// Rendering up to each event starts every strike at its own sample.
void Instrument::renderUpTo(int position) noexcept
{
    position = std::clamp(position, 0, length);
    if (position <= rendered)
        return;
    sounded |= engine.render(voicesTo.from(rendered), position - rendered);
    rendered = position;
}

void Instrument::strike(int position, int pad, float velocity, float pitchRatio) noexcept
{
    renderUpTo(position);
    engine.trigger(pad, velocity, pitchRatio);
    voicesRan = true;
}

void Instrument::allSoundOff(int position) noexcept
{
    renderUpTo(position);
    engine.allSoundOff();
}

void Instrument::finishBlock() noexcept
{
    renderUpTo(length);

    // Nothing sounded, the room is empty and nothing glides: every step below would give exactly
    // the zeros the outputs were cleared to.
    if (!voicesRan && room.isSilent() && !masterGain.isGliding())
    {
        room.skip(length);
        return;
    }

    if (block.right == nullptr)
        for (int i = 0; i < length; ++i)
            block.left[i] = 0.5f * (block.left[i] + monoRight[static_cast<std::size_t>(i)]);
    room.addWet(block.left, block.right, send.data(), length);

    // The pads' own outputs that stayed silent hold exact zeros already.
    for (int pad = 0; pad < kNumPads; ++pad)
        if (block.padLeft[pad] != nullptr && (sounded & (1u << pad)) != 0)
        {
            softClip(block.padLeft[pad]);
            softClip(block.padRight[pad]);
        }
    softClip(block.left);
    if (block.right != nullptr)
        softClip(block.right);
    for (int i = 0; i < length && masterGain.isGliding(); ++i)
        masterGain.next(); // the glide moves on by the block
}

void Instrument::softClip(float* samples) const noexcept
{
    LinearGlide gain = masterGain;
    for (int i = 0; i < length; ++i)
        samples[i] = outputstage::kHeadroom * gain.next() * samples[i];
    vecmath::saturate(samples, samples, length);
}
} // namespace drum
