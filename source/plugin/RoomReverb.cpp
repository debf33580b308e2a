/*
 * A stereo reverb that works in place. Each sample pair is summed to one input, which runs through
 * eight parallel combs per side; their sum then passes four all-passes in series and is mixed with
 * the dry signal. setParameters only sets targets, and processStereo moves towards them one step
 * per sample. setSampleRate may allocate and empties the delay lines, so it belongs in
 * preparation, while reset only clears. Room uses largestHeld and isGliding to decide when the
 * tail is over.
 */
#include "plugin/RoomReverb.h"

#include <algorithm>
#include <cmath>

namespace
{
// The combs' and all-passes' lengths at 44.1 kHz; the right side's are longer by the spread.
constexpr short kCombTunings[] = { 1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617 };
constexpr short kAllPassTunings[] = { 556, 441, 341, 225 };
// About 0.5 ms at 44.1 kHz. Both sides get the same input, so this difference in length alone sets
// them apart.
constexpr int kStereoSpread = 23;

bool isFrozen(float freezeMode) { return freezeMode >= 0.5f; }

float largestIn(const std::vector<float>& values)
{
    float largest = 0.0f;
    for (const float v : values)
        largest = std::max(largest, std::fabs(v));
    return largest;
}
} // namespace

RoomReverb::RoomReverb()
{
    // Setting the rate also gives the delay lines their length; until then they are empty and
    // process could not index them.
    setParameters(juce::Reverb::Parameters());
    setSampleRate(44100.0);
}

void RoomReverb::setParameters(const juce::Reverb::Parameters& newParameters)
{
    const float wet = newParameters.wetLevel * 3.0f;
    dryGain.setTargetValue(newParameters.dryLevel * 2.0f);
    // Width shares the wet sound between a side's own output and the opposite one. With a wet
    // level of 0.9, width 1 gives 2.7 and 0, width 0 gives 1.35 for both, which is mono.
    wetGain1.setTargetValue(0.5f * wet * (1.0f + newParameters.width));
    wetGain2.setTargetValue(0.5f * wet * (1.0f - newParameters.width));
    gain = isFrozen(newParameters.freezeMode) ? 0.0f : 0.015f;
    // Stored before updateDamping, which reads its settings from here.
    parameters = newParameters;
    updateDamping();
}

void RoomReverb::updateDamping() noexcept
{
    if (isFrozen(parameters.freezeMode))
    {
        // Frozen, each comb writes back exactly what it reads, and with the input gain at 0 the
        // held sound circulates without decaying.
        damping.setTargetValue(0.0f);
        feedback.setTargetValue(1.0f);
        return;
    }
    damping.setTargetValue(parameters.damping * 0.4f);
    // Room sizes from 0 to 1 give 0.7 to 0.98; staying below 1 is what lets the tail die away.
    feedback.setTargetValue(parameters.roomSize * 0.28f + 0.7f);
}

void RoomReverb::setSampleRate(double sampleRate)
{
    const int rate = static_cast<int>(sampleRate);
    for (int i = 0; i < kCombs; ++i)
    {
        // Multiplied before dividing, as whole numbers: at 48 kHz, 1116 becomes 1214, whereas
        // 48000 / 44100 on its own would round down to 1.
        comb[0][i].setSize((rate * kCombTunings[i]) / 44100);
        comb[1][i].setSize((rate * (kCombTunings[i] + kStereoSpread)) / 44100);
    }
    for (int i = 0; i < kAllPasses; ++i)
    {
        allPass[0][i].setSize((rate * kAllPassTunings[i]) / 44100);
        allPass[1][i].setSize((rate * (kAllPassTunings[i] + kStereoSpread)) / 44100);
    }
    constexpr double kGlideSeconds = 0.01;
    // reset also jumps to the current targets, ending any glide under way.
    for (auto* smoothed : { &damping, &feedback, &dryGain, &wetGain1, &wetGain2 })
        smoothed->reset(sampleRate, kGlideSeconds);
}

void RoomReverb::reset() noexcept
{
    for (int side = 0; side < kSides; ++side)
    {
        for (auto& c : comb[side])
            c.clear();
        for (auto& a : allPass[side])
            a.clear();
    }
}

void RoomReverb::processStereo(float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float input = (left[i] + right[i]) * gain;
        float outL = 0.0f, outR = 0.0f;
        // Taken once per sample and shared by all combs; a call inside the loop would make the
        // glide run too fast.
        const float damp = damping.getNextValue();
        const float feedbackLevel = feedback.getNextValue();
        for (int j = 0; j < kCombs; ++j) // the combs in parallel
        {
            outL += comb[0][j].process(input, damp, feedbackLevel);
            outR += comb[1][j].process(input, damp, feedbackLevel);
        }
        for (int j = 0; j < kAllPasses; ++j) // the all-passes in series
        {
            outL = allPass[0][j].process(outL);
            outR = allPass[1][j].process(outR);
        }
        const float dry = dryGain.getNextValue();
        const float wet1 = wetGain1.getNextValue();
        const float wet2 = wetGain2.getNextValue();
        left[i] = outL * wet1 + outR * wet2 + left[i] * dry;
        right[i] = outR * wet1 + outL * wet2 + right[i] * dry;
    }
}

float RoomReverb::largestHeld() const noexcept
{
    // Reads every delay line, some 25,000 values at 44.1 kHz, so Room asks only after its cheaper
    // tests have passed.
    float largest = 0.0f;
    for (int side = 0; side < kSides; ++side)
    {
        for (const auto& c : comb[side])
            largest = std::max(largest, c.largestHeld());
        for (const auto& a : allPass[side])
            largest = std::max(largest, a.largestHeld());
    }
    return largest;
}

bool RoomReverb::isGliding() const noexcept
{
    return damping.isSmoothing() || feedback.isSmoothing() || dryGain.isSmoothing() || wetGain1.isSmoothing()
        || wetGain2.isSmoothing();
}

void RoomReverb::Comb::setSize(int size)
{
    if (size != static_cast<int>(buffer.size()))
    {
        // A position from a longer buffer could lie beyond the end of a shorter one.
        index = 0;
        buffer.assign(static_cast<std::size_t>(size), 0.0f);
    }
    clear();
}

void RoomReverb::Comb::clear() noexcept
{
    last = 0.0f;
    std::fill(buffer.begin(), buffer.end(), 0.0f);
}

float RoomReverb::Comb::process(float input, float damp, float feedbackLevel) noexcept
{
    // Read before it is overwritten, this slot holds what was stored one buffer length ago, which
    // makes the delay.
    const float output = buffer[static_cast<std::size_t>(index)];
    // A one-pole low-pass in the feedback path: the higher the damping, the faster the treble
    // fades with each round.
    last = (output * (1.0f - damp)) + (last * damp);
    buffer[static_cast<std::size_t>(index)] = input + (last * feedbackLevel);
    index = (index + 1) % static_cast<int>(buffer.size());
    return output;
}

// The filter memory counts too, as it feeds back into the line.
float RoomReverb::Comb::largestHeld() const noexcept { return std::max(std::fabs(last), largestIn(buffer)); }

void RoomReverb::AllPass::setSize(int size)
{
    if (size != static_cast<int>(buffer.size()))
    {
        index = 0;
        buffer.assign(static_cast<std::size_t>(size), 0.0f);
    }
    clear();
}

void RoomReverb::AllPass::clear() noexcept { std::fill(buffer.begin(), buffer.end(), 0.0f); }

float RoomReverb::AllPass::process(float input) noexcept
{
    const float buffered = buffer[static_cast<std::size_t>(index)];
    buffer[static_cast<std::size_t>(index)] = input + (buffered * 0.5f);
    index = (index + 1) % static_cast<int>(buffer.size());
    // A single 1 into an empty line gives -1 at once, then 1, 0.5, 0.25 and so on, one buffer
    // length apart.
    return buffered - input;
}

float RoomReverb::AllPass::largestHeld() const noexcept { return largestIn(buffer); }
