#include "gui/SoundDisplay.h"

#include "dsp/Voice.h"
#include "gui/OrvaniLookAndFeel.h"
#include "plugin/TumbaloProcessor.h"

#include <cmath>

namespace
{
const juce::Colour kFrame { 0xff1d3b66 };
const juce::Colour kAxisText { 0xffa9bbd6 };
constexpr float kMargin = 16.0f;
constexpr float kPlotTop = 30.0f;

juce::String withDecimalComma(const juce::String& text) { return text.replaceCharacter('.', ','); }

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
    return withDecimalComma(juce::String(seconds, 2)) + " s";
}

SoundDisplay::SoundDisplay(TumbaloProcessor& p) : processor(&p)
{
    setInterceptsMouseClicks(false, false);
    samples.reserve(kMaxSamples);
    frequencies.reserve(kMaxSamples);
}

void SoundDisplay::refresh()
{
    const int pad = processor->selectedPad();
    const drum::PadParams params = processor->padRecord(pad);
    if (pad == shownPad && params == shownParams)
        return;
    shownPad = pad;
    shownParams = params;
    render();
    repaint();
}

void SoundDisplay::render()
{
    ++renderCount;
    drum::Voice voice;
    voice.sampleRate = static_cast<float>(kSampleRate);
    voice.updateCoefficients();
    voice.start(shownPad, shownParams, 1.0f, 1.0f, kSeed, 0);

    samples.clear();
    frequencies.clear();
    while (voice.active && static_cast<int>(samples.size()) < kMaxSamples)
    {
        float left, right, room;
        voice.nextSample(left, right, room);
        samples.push_back((left + right) * 0.5f);
        frequencies.push_back(voice.frequency1);
    }

    const auto n = samples.size();
    lengthSeconds = static_cast<float>(static_cast<double>(n) / kSampleRate);
    lows.assign(kColumns, 0.0f);
    highs.assign(kColumns, 0.0f);
    osc1Hz.assign(kColumns, 0.0f);
    peak = 0.0f;
    for (std::size_t i = 0; i < n; ++i)
    {
        const auto k = std::min<std::size_t>(kColumns - 1, i * kColumns / n);
        const float x = samples[i];
        lows[k] = std::min(lows[k], x);
        highs[k] = std::max(highs[k], x);
        osc1Hz[k] = frequencies[i];
        peak = std::max(peak, std::abs(x));
    }
}

void SoundDisplay::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const juce::Colour colour = orvani::padColour(shownPad);
    const float pw = w - 2.0f * kMargin, ph = h - 50.0f;
    const float mid = kPlotTop + ph / 2.0f;

    g.setColour(juce::Colour(0x9e061430));
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, 12.0f);
    g.setColour(kFrame.interpolatedWith(colour, flash));
    g.drawRoundedRectangle(0.5f, 0.5f, std::max(0.0f, w - 1.0f), std::max(0.0f, h - 1.0f), 12.0f, 1.0f + flash);

    if (shownPad < 0)
        return;

    const float grid = lengthSeconds > 1.2f ? 0.5f : lengthSeconds > 0.3f ? 0.1f : 0.05f;
    g.setColour(juce::Colour(0x0fffffff));
    for (float t = grid; t < lengthSeconds - 0.0001f; t += grid)
        g.fillRect(juce::Rectangle<float>(kMargin + t / lengthSeconds * pw, kPlotTop, 1.0f, ph));

    g.setColour(kFrame);
    g.fillRect(juce::Rectangle<float>(kMargin, mid, pw, 1.0f));

    const float dx = pw / static_cast<float>(kColumns);
    if (!highs.empty())
    {
        const float scale = (0.5f * ph * 0.92f) / std::max(peak, 0.02f);
        juce::Path shape;
        shape.startNewSubPath(kMargin, mid - highs[0] * scale);
        for (int i = 1; i < kColumns; ++i)
            shape.lineTo(kMargin + static_cast<float>(i) * dx, mid - highs[static_cast<std::size_t>(i)] * scale);
        // The lower edge stays at least half a pixel under the centre line.
        for (int i = kColumns - 1; i >= 0; --i)
            shape.lineTo(kMargin + static_cast<float>(i) * dx, mid - std::min(-0.5f, lows[static_cast<std::size_t>(i)] * scale));
        shape.closeSubPath();
        g.setGradientFill(juce::ColourGradient(colour.withAlpha(static_cast<juce::uint8>(0xf2)), kMargin, 0.0f,
                                               colour.withAlpha(static_cast<juce::uint8>(0x59)), kMargin + pw, 0.0f, false));
        g.fillPath(shape);
    }

    const bool toneOn = shownParams.oscLevel > 0.0f;
    if (toneOn && !osc1Hz.empty())
    {
        juce::Path pitch;
        pitch.startNewSubPath(kMargin, pitchY(osc1Hz[0], ph));
        for (int i = 1; i < kColumns; ++i)
            if (osc1Hz[static_cast<std::size_t>(i)] > 0.0f)
                pitch.lineTo(kMargin + static_cast<float>(i) * dx, pitchY(osc1Hz[static_cast<std::size_t>(i)], ph));
        g.setColour(juce::Colour(0xe6ffcf3f));
        g.strokePath(pitch, juce::PathStrokeType(1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    const auto& pad = drum::kPads[juce::jlimit(0, drum::kNumPads - 1, shownPad)];
    const juce::String dot = juce::String::fromUTF8("  ·  ");
    g.setColour(orvani::palette::white);
    g.setFont(orvani::font(15.0f, juce::Font::bold));
    g.drawText(juce::String::fromUTF8(pad.name) + dot + orvani::noteName(pad.note) + " (" + juce::String(pad.note) + ")",
               juce::Rectangle<float>(16.0f, 6.0f, 420.0f, 20.0f), juce::Justification::centredLeft, true);

    const float peakDb = peak > 0.0f ? std::max(20.0f * std::log10(peak), -60.0f) : -60.0f;
    juce::String facts = "Kit " + juce::String::fromUTF8(drum::kKitNames[processor->getCurrentKit()]) + dot
                       + juce::String::fromUTF8("Länge ") + timeLabel(lengthSeconds) + dot + "Spitze "
                       + withDecimalComma(juce::String(peakDb, 1)) + " dB";
    if (toneOn)
        facts += dot + "Osz 1 " + juce::String(juce::roundToInt(shownParams.pitch)) + " Hz";
    g.setColour(orvani::palette::paleBlue);
    g.setFont(orvani::font(12.5f, juce::Font::plain));
    g.drawText(facts, juce::Rectangle<float>(w - 616.0f, 6.0f, 600.0f, 20.0f), juce::Justification::centredRight, true);

    const float axisY = kPlotTop + ph + 3.0f;
    g.setColour(kAxisText);
    g.setFont(orvani::font(11.0f, juce::Font::plain));
    g.drawText("0", juce::Rectangle<float>(12.0f, axisY, 30.0f, 14.0f), juce::Justification::centredLeft, true);
    g.drawText(timeLabel(lengthSeconds), juce::Rectangle<float>(kMargin + pw - 80.0f, axisY, 80.0f, 14.0f),
               juce::Justification::centredRight, true);
    if (toneOn)
    {
        g.setColour(orvani::palette::yellow);
        g.drawText(juce::String::fromUTF8("— Tonhöhe Osz 1"),
                   juce::Rectangle<float>(kMargin + pw / 2.0f - 80.0f, axisY, 160.0f, 14.0f), juce::Justification::centred,
                   true);
    }
}
