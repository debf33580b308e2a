#include "plugin/TumbaloProcessor.h"

#include <cmath>

namespace
{
// A choice value as an index: nearest integer (halves away from zero), clamped to 0..count - 1.
// Anything that is not a number counts as 0.
int choiceIndex(float raw, int count)
{
    const float rounded = std::round(raw);
    if (rounded >= static_cast<float>(count - 1))
        return count - 1;
    return rounded > 0.0f ? static_cast<int>(rounded) : 0;
}

// Equal, or apart by no more than float rounding; exact equality for infinities and NaN.
bool approximatelyEqual(float a, float b)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return a == b;
    const float difference = std::fabs(a - b);
    return difference <= std::numeric_limits<float>::min()
        || difference <= std::numeric_limits<float>::epsilon() * std::max(std::fabs(a), std::fabs(b));
}

juce::Reverb::Parameters roomSettings(float roomSize)
{
    juce::Reverb::Parameters settings;
    settings.roomSize = 0.3f + 0.65f * roomSize;
    settings.damping = 0.45f;
    settings.wetLevel = 0.9f;
    settings.dryLevel = 0.0f; // the dry sound is the processor's own sum
    settings.width = 1.0f;
    settings.freezeMode = 0.0f;
    return settings;
}
} // namespace

float TumbaloProcessor::gainFactor(float decibels)
{
    return decibels > -100.0f ? std::pow(10.0f, decibels / 20.0f) : 0.0f;
}

drum::PadParams TumbaloProcessor::padRecord(int pad) const
{
    drum::PadParams record;
    for (int i = 0; i < drum::kNumPadParams; ++i)
    {
        const auto param = drum::padParamAt(i);
        const float raw = padValues[pad][i]->load();
        const int codes = drum::codeCount(param);
        drum::setFieldValue(record, param, codes > 0 ? static_cast<float>(choiceIndex(raw, codes)) : raw);
    }
    return record;
}

int TumbaloProcessor::selectedPad() const { return choiceIndex(selectedPadValue->load(), drum::kNumPads); }

void TumbaloProcessor::updateParameters()
{
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        engine.pads[pad] = padRecord(pad);
    engine.selectedPad = selectedPad();

    const float roomSize = roomSizeValue->load();
    if (!approximatelyEqual(roomSize, lastRoomSize))
    {
        lastRoomSize = roomSize;
        reverb.setParameters(roomSettings(roomSize));
    }

    const float target = gainFactor(gainValue->load());
    if (!approximatelyEqual(target, masterGain.getTargetValue()))
        masterGain.setTargetValue(target);
}
