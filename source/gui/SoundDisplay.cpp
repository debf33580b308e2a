#include "gui/SoundDisplay.h"

#include "dsp/OfflineStrike.h"
#include "dsp/PadCatalogue.h"
#include "gui/OrvaniLookAndFeel.h"
#include "plugin/ValueText.h"

#include <cmath>

namespace
{
constexpr float kFlashDecay = 0.85f; // per editor tick
constexpr float kMargin = 16.0f;
constexpr float kPlotTop = 30.0f;

juce::String withDecimalComma(float value, int decimals)
{
    return valuetext::decimal(value, decimals).replaceCharacter('.', ',');
}

// y of a frequency: 20 Hz on the bottom edge of the plot, 10 kHz on the top edge.
float pitchY(float hz, float plotHeight)
{
    if (hz < 20.0f)
        return kPlotTop + plotHeight;
    return kPlotTop + plotHeight - plotHeight * std::log2(std::min(hz, 10000.0f) / 20.0f) / std::log2(500.0f);
}
} // namespace

juce::String timeLabel(float seconds)
{
    if (seconds < 1.0f)
        return juce::String(juce::roundToInt(seconds * 1000.0f)) + " ms";
    return withDecimalComma(seconds, 2) + " s";
}

SoundDisplay::SoundDisplay()
{
    setInterceptsMouseClicks(false, false);
    samples.reserve(kMaxSamples);
    frequencies.reserve(kMaxSamples);
}

void SoundDisplay::show(int padIndex, const drum::PadParams& padParams, const juce::String& kitName)
{
    const bool soundChanged = padIndex != pad || padParams != params;
    if (!soundChanged && kitName == kit)
        return;
    kit = kitName;
    if (soundChanged)
    {
        pad = padIndex;
        params = padParams;
        render();
    }
    repaint();
}

void SoundDisplay::flashStrike()
{
    flash.level = 1.0f;
    repaint();
}

void SoundDisplay::fade()
{
    if (flash.fade(kFlashDecay))
        repaint();
}

void SoundDisplay::render()
{
    ++renders;
    samples.clear();
    frequencies.clear();
    drum::renderStrike(params, { kSampleRate, 1.0f, 1.0f, kSeed }, kMaxSamples,
                       [this](float left, float right, float, const drum::Voice& voice) {
                           samples.push_back((left + right) * 0.5f);
                           frequencies.push_back(voice.frequency1);
                       });

    const auto n = samples.size();
    shown.lengthSeconds = static_cast<float>(static_cast<double>(n) / kSampleRate);
    shown.lows.assign(kColumns, 0.0f);
    shown.highs.assign(kColumns, 0.0f);
    shown.osc1Hz.assign(kColumns, 0.0f);
    shown.peak = 0.0f;
    for (std::size_t i = 0; i < n; ++i)
    {
        const auto k = std::min<std::size_t>(kColumns - 1, i * kColumns / n);
        const float x = samples[i];
        shown.lows[k] = std::min(shown.lows[k], x);
        shown.highs[k] = std::max(shown.highs[k], x);
        shown.osc1Hz[k] = frequencies[i];
        shown.peak = std::max(shown.peak, std::abs(x));
    }
}

void SoundDisplay::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const juce::Colour colour = orvani::padColour(pad);
    const float pw = w - 2.0f * kMargin, ph = h - 50.0f;
    const float mid = kPlotTop + ph / 2.0f;

    g.setColour(juce::Colour(0x9e061430));
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, 12.0f);
    g.setColour(orvani::palette::frameBlue.interpolatedWith(colour, flash.level));
    g.drawRoundedRectangle(0.5f, 0.5f, std::max(0.0f, w - 1.0f), std::max(0.0f, h - 1.0f), 12.0f, 1.0f + flash.level);

    if (pad < 0)
        return;

    const float grid = shown.lengthSeconds > 1.2f ? 0.5f : shown.lengthSeconds > 0.3f ? 0.1f : 0.05f;
    g.setColour(juce::Colour(0x0fffffff));
    for (float t = grid; t < shown.lengthSeconds - 0.0001f; t += grid)
        g.fillRect(juce::Rectangle<float>(kMargin + t / shown.lengthSeconds * pw, kPlotTop, 1.0f, ph));

    g.setColour(orvani::palette::frameBlue);
    g.fillRect(juce::Rectangle<float>(kMargin, mid, pw, 1.0f));

    const float dx = pw / static_cast<float>(kColumns);
    if (!shown.highs.empty())
    {
        const float scale = (0.5f * ph * 0.92f) / std::max(shown.peak, 0.02f);
        juce::Path shape;
        shape.startNewSubPath(kMargin, mid - shown.highs[0] * scale);
        for (int i = 1; i < kColumns; ++i)
            shape.lineTo(kMargin + static_cast<float>(i) * dx, mid - shown.highs[static_cast<std::size_t>(i)] * scale);
        // The lower edge stays at least half a pixel under the centre line.
        for (int i = kColumns - 1; i >= 0; --i)
            shape.lineTo(kMargin + static_cast<float>(i) * dx,
                         mid - std::min(-0.5f, shown.lows[static_cast<std::size_t>(i)] * scale));
        shape.closeSubPath();
        g.setGradientFill(juce::ColourGradient(colour.withAlpha(static_cast<juce::uint8>(0xf2)), kMargin, 0.0f,
                                               colour.withAlpha(static_cast<juce::uint8>(0x59)), kMargin + pw, 0.0f,
                                               false));
        g.fillPath(shape);
    }

    const bool toneOn = params.oscLevel > 0.0f;
    if (toneOn && !shown.osc1Hz.empty())
    {
        juce::Path pitch;
        pitch.startNewSubPath(kMargin, pitchY(shown.osc1Hz[0], ph));
        for (int i = 1; i < kColumns; ++i)
            if (shown.osc1Hz[static_cast<std::size_t>(i)] > 0.0f)
                pitch.lineTo(kMargin + static_cast<float>(i) * dx,
                             pitchY(shown.osc1Hz[static_cast<std::size_t>(i)], ph));
        g.setColour(juce::Colour(0xe6ffcf3f));
        g.strokePath(pitch, juce::PathStrokeType(1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    const auto& info = drum::kPads[juce::jlimit(0, drum::kNumPads - 1, pad)];
    const juce::String dot = juce::String::fromUTF8("  ·  ");
    g.setColour(orvani::palette::white);
    g.setFont(orvani::font(15.0f, juce::Font::bold));
    g.drawText(juce::String::fromUTF8(info.name) + dot + orvani::noteName(info.note) + " (" + juce::String(info.note)
                   + ")",
               juce::Rectangle<float>(16.0f, 6.0f, 420.0f, 20.0f), juce::Justification::centredLeft, true);

    const float peakDb = shown.peak > 0.0f ? std::max(20.0f * std::log10(shown.peak), -60.0f) : -60.0f;
    juce::String facts = "Kit " + kit + dot + juce::String::fromUTF8("Länge ") + timeLabel(shown.lengthSeconds) + dot
                       + "Spitze " + withDecimalComma(peakDb, 1) + " dB";
    if (toneOn)
        facts += dot + "Osz 1 " + juce::String(juce::roundToInt(params.pitch)) + " Hz";
    g.setColour(orvani::palette::paleBlue);
    g.setFont(orvani::font(12.5f, juce::Font::plain));
    g.drawText(facts, juce::Rectangle<float>(w - 616.0f, 6.0f, 600.0f, 20.0f), juce::Justification::centredRight, true);

    const float axisY = kPlotTop + ph + 3.0f;
    g.setColour(orvani::palette::greyBlue);
    g.setFont(orvani::font(11.0f, juce::Font::plain));
    g.drawText("0", juce::Rectangle<float>(12.0f, axisY, 30.0f, 14.0f), juce::Justification::centredLeft, true);
    g.drawText(timeLabel(shown.lengthSeconds), juce::Rectangle<float>(kMargin + pw - 80.0f, axisY, 80.0f, 14.0f),
               juce::Justification::centredRight, true);
    if (toneOn)
    {
        g.setColour(orvani::palette::yellow);
        g.drawText(juce::String::fromUTF8("— Tonhöhe Osz 1"),
                   juce::Rectangle<float>(kMargin + pw / 2.0f - 80.0f, axisY, 160.0f, 14.0f),
                   juce::Justification::centred, true);
    }
}
