/*
 * Turns the settings of a pad into a picture and paints it. A change of pad or settings renders a
 * strike offline into sample and frequency buffers, with a softer second one where velocity bends
 * the strike, and both are reduced to a fixed number of columns on one time axis. Painting reads
 * the finished columns, so a repaint for a flash or a new kit name costs no rendering. Before the
 * first pad is shown, just the backdrop and frame are painted.
 */
#include "gui/SoundDisplay.h"

#include "dsp/OfflineStrike.h"
#include "dsp/StrikeShape.h"
#include "gui/OrvaniLookAndFeel.h"
#include "kit/PadCatalogue.h"
#include "text/ValueText.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr float kFlashDecay = 0.85f; // per editor tick
constexpr float kMargin = 16.0f;
constexpr float kPlotTop = 30.0f;

// Swaps the point for the decimal comma of the German texts, so -6.0 reads "-6,0".
juce::String withDecimalComma(float value, int decimals)
{
    return valuetext::decimal(value, decimals).replaceCharacter('.', ',');
}

// y of a frequency: 20 Hz on the bottom edge of the plot, 10 kHz on the top edge.
float pitchY(float hz, float plotHeight)
{
    // Catches 0 Hz as well, whose logarithm would be minus infinity and give the path an unusable
    // point.
    if (hz < 20.0f)
        return kPlotTop + plotHeight;
    // 500 is 10000 / 20, so the quotient runs from 0 to 1 and each octave takes the same height.
    // With a plot 54 high, 200 Hz gives log2(10) / log2(500) = 0.37, about 20 pixels above the
    // bottom edge: y = 84 - 20 = 64.
    return kPlotTop + plotHeight - plotHeight * std::log2(std::min(hz, 10000.0f) / 20.0f) / std::log2(500.0f);
}
// Column k of `span` samples gathers the samples i with i * columns / span == k: their lowest and
// highest value and the last frequency. Returns the peak.
float toColumns(const std::vector<float>& samples, const std::vector<float>& frequencies, std::size_t span,
                std::vector<float>& lows, std::vector<float>& highs, std::vector<float>& osc1Hz)
{
    constexpr auto columns = static_cast<std::size_t>(SoundDisplay::kColumns);
    // Starting from zero keeps every low at or below 0 and every high at or above it, so the
    // envelope encloses the centre line. Columns that receive no sample stay at 0.
    lows.assign(columns, 0.0f);
    highs.assign(columns, 0.0f);
    osc1Hz.assign(columns, 0.0f);
    float peak = 0.0f;
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        // `span` may exceed the number of samples, in which case a shorter strike fills just the
        // left columns. With a span of 96000, sample 48000 lands in column 48000 * 520 / 96000 =
        // 260. The caller passes a span no shorter than the samples, so a span of 0 means an empty
        // loop and no division.
        const auto k = std::min(columns - 1, i * columns / span);
        const float x = samples[i];
        lows[k] = std::min(lows[k], x);
        highs[k] = std::max(highs[k], x);
        osc1Hz[k] = frequencies[i];
        peak = std::max(peak, std::abs(x));
    }
    return peak;
}

// The envelope between the columns' highs and lows; the lower edge stays at least half a pixel
// under the centre line.
juce::Path envelopeShape(const std::vector<float>& lows, const std::vector<float>& highs, float mid, float scale,
                         float dx)
{
    // One closed outline: along the highs from left to right, then back along the lows. y grows
    // downwards, hence the subtraction from `mid`. Both vectors need the same size and at least
    // one column.
    juce::Path shape;
    const auto columns = static_cast<int>(highs.size());
    shape.startNewSubPath(kMargin, mid - highs[0] * scale);
    for (int i = 1; i < columns; ++i)
        shape.lineTo(kMargin + static_cast<float>(i) * dx, mid - highs[static_cast<std::size_t>(i)] * scale);
    // A low of -0.2 pixels after scaling becomes -0.5, so a silent stretch still shows as a thin
    // line instead of an area of no height.
    for (int i = columns - 1; i >= 0; --i)
        shape.lineTo(kMargin + static_cast<float>(i) * dx,
                     mid - std::min(-0.5f, lows[static_cast<std::size_t>(i)] * scale));
    shape.closeSubPath();
    return shape;
}

// Oscillator 1's frequency over the columns; columns where it stood still at 0 are skipped.
juce::Path pitchLine(const std::vector<float>& osc1Hz, float plotHeight, float dx)
{
    juce::Path pitch;
    // The first column is taken even at 0 Hz, because the path needs a starting point; pitchY then
    // puts it on the bottom edge.
    pitch.startNewSubPath(kMargin, pitchY(osc1Hz[0], plotHeight));
    for (std::size_t i = 1; i < osc1Hz.size(); ++i)
        if (osc1Hz[i] > 0.0f)
            pitch.lineTo(kMargin + static_cast<float>(i) * dx, pitchY(osc1Hz[i], plotHeight));
    return pitch;
}

// The soft strike's fill: the pad's colour sunk halfway into the backdrop.
juce::Colour softColour(juce::Colour padColour) { return padColour.interpolatedWith(orvani::palette::navy, 0.5f); }
} // namespace

juce::String timeLabel(float seconds)
{
    if (seconds < 1.0f)
        return juce::String(juce::roundToInt(seconds * 1000.0f)) + " ms";
    return withDecimalComma(seconds, 2) + " s";
}

SoundDisplay::SoundDisplay()
{
    // Clicks pass through to whatever lies behind the display.
    setInterceptsMouseClicks(false, false);
    samples.reserve(kMaxSamples);
    frequencies.reserve(kMaxSamples);
}

void SoundDisplay::show(int padIndex, const drum::PadParams& padParams, const juce::String& kitName)
{
    // The editor calls this on every poll, so the early return is what keeps an unchanged pad from
    // being rendered 30 times a second. A new kit name alone changes just the text and needs a
    // repaint without a render.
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
    // Repaints when the light reports a change, so a dark frame causes no drawing.
    if (flash.fade(kFlashDecay))
        repaint();
}

void SoundDisplay::renderStrike(float velocity, std::vector<float>& strikeSamples,
                                std::vector<float>& strikeFrequencies) const
{
    // Clearing keeps the capacity, so later renders reuse the memory of the first.
    strikeSamples.clear();
    strikeFrequencies.clear();
    strikeSamples.reserve(kMaxSamples);
    strikeFrequencies.reserve(kMaxSamples);
    drum::renderStrike(params, { kSampleRate, velocity, 1.0f, kSeed }, kMaxSamples,
                       [&](float left, float right, float, const drum::Voice& voice) {
                           // Left and right are averaged to mono. Both vectors grow by one per
                           // call and so stay equally long, which toColumns relies on when it
                           // reads them with one index.
                           strikeSamples.push_back((left + right) * 0.5f);
                           strikeFrequencies.push_back(voice.frequency1);
                       });
}

void SoundDisplay::render()
{
    ++renders;
    renderStrike(1.0f, samples, frequencies);
    // Decides whether a soft strike is worth drawing. Without one its buffers are emptied, so
    // nothing of the previous pad is left in them.
    const bool withSoftStrike = drum::velocityBendsStrikes(params);
    softSamples.clear();
    softFrequencies.clear();
    if (withSoftStrike)
        renderStrike(kSoftVelocity, softSamples, softFrequencies);

    // The longer strike sets the time axis for both, so equal columns mean equal moments. The
    // length shown as text is that of the full strike: 48000 samples at 32000 Hz are 1.5 s, even
    // if the soft one runs on longer.
    const auto span = std::max(samples.size(), softSamples.size());
    shown.lengthSeconds = static_cast<float>(static_cast<double>(samples.size()) / kSampleRate);
    shown.spanSeconds = static_cast<float>(static_cast<double>(span) / kSampleRate);
    shown.peak = toColumns(samples, frequencies, span, shown.lows, shown.highs, shown.osc1Hz);
    // Empty soft columns are what hasSoftStrike() tests, and a soft peak of 0 drops out of the
    // common scale in paint(). Both must be reset before the optional second pass.
    shown.softLows.clear();
    shown.softHighs.clear();
    shown.softOsc1Hz.clear();
    shown.softPeak = 0.0f;
    if (withSoftStrike)
        shown.softPeak = toColumns(softSamples, softFrequencies, span, shown.softLows, shown.softHighs,
                                   shown.softOsc1Hz);
}

void SoundDisplay::paint(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const juce::Colour colour = orvani::padColour(pad);
    // The 50 pixels taken from the height are the 30 above the plot for the title and 20 below it
    // for the axis labels.
    const float pw = w - 2.0f * kMargin, ph = h - 50.0f;
    const float mid = kPlotTop + ph / 2.0f;

    g.setColour(juce::Colour(0x9e061430));
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, 12.0f);
    // At flash level 0 the frame is plain blue and one pixel wide; at 1 it has the pad's colour
    // and is two pixels wide.
    g.setColour(orvani::palette::frameBlue.interpolatedWith(colour, flash.level));
    g.drawRoundedRectangle(0.5f, 0.5f, std::max(0.0f, w - 1.0f), std::max(0.0f, h - 1.0f), 12.0f, 1.0f + flash.level);

    if (pad < 0)
        return;

    const float span = shown.spanSeconds;
    // Wider steps for longer sounds keep the grid readable: a span of 3 s gets lines every 0.5 s,
    // one of 0.25 s every 0.05 s.
    const float grid = span > 1.2f ? 0.5f : span > 0.3f ? 0.1f : 0.05f;
    g.setColour(juce::Colour(0x0fffffff));
    // The small margin stops rounding in the repeated addition from placing a line on the right
    // edge. With a span of 0 the loop does not run, so nothing is divided by it.
    for (float t = grid; t < span - 0.0001f; t += grid)
        g.fillRect(juce::Rectangle<float>(kMargin + t / span * pw, kPlotTop, 1.0f, ph));

    g.setColour(orvani::palette::frameBlue);
    g.fillRect(juce::Rectangle<float>(kMargin, mid, pw, 1.0f));

    // The scale below lets the louder peak fill 92 % of the half height. With a plot 54 high and a
    // peak of 0.8 that is 24.84 / 0.8, about 31 pixels per unit. The floor of 0.02 avoids a
    // division by zero and keeps a nearly silent sound from being blown up to full height.
    const float dx = pw / static_cast<float>(kColumns);
    // One scale for both strikes, so the soft one stands as much lower as it sounds.
    const float scale = (0.5f * ph * 0.92f) / std::max({ shown.peak, shown.softPeak, 0.02f });
    if (!shown.highs.empty())
    {
        // The fill fades from left to right. The cast selects the overload of withAlpha that takes
        // 0 to 255 instead of a fraction.
        g.setGradientFill(juce::ColourGradient(colour.withAlpha(static_cast<juce::uint8>(0xf2)), kMargin, 0.0f,
                                               colour.withAlpha(static_cast<juce::uint8>(0x59)), kMargin + pw, 0.0f,
                                               false));
        g.fillPath(envelopeShape(shown.lows, shown.highs, mid, scale, dx));
    }
    // The soft strike over the full one: where it is quieter, the full strike shows around it.
    if (shown.hasSoftStrike())
    {
        g.setGradientFill(juce::ColourGradient(softColour(colour).withAlpha(static_cast<juce::uint8>(0xf2)), kMargin,
                                               0.0f, softColour(colour).withAlpha(static_cast<juce::uint8>(0x59)),
                                               kMargin + pw, 0.0f, false));
        g.fillPath(envelopeShape(shown.softLows, shown.softHighs, mid, scale, dx));
    }

    // With the oscillators turned down, the pitch lines, their caption and the frequency in the
    // facts are left out together.
    const bool toneOn = params.oscLevel > 0.0f;
    const auto pitchStroke = juce::PathStrokeType(1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    // Drawn before the full strike's line, which therefore stays on top where the two meet.
    if (toneOn && shown.hasSoftStrike())
    {
        g.setColour(orvani::palette::yellow.withAlpha(static_cast<juce::uint8>(0x73)));
        g.strokePath(pitchLine(shown.softOsc1Hz, ph, dx), pitchStroke);
    }
    if (toneOn && !shown.osc1Hz.empty())
    {
        g.setColour(juce::Colour(0xe6ffcf3f));
        g.strokePath(pitchLine(shown.osc1Hz, ph, dx), pitchStroke);
    }

    // The index is clamped so that a pad number past the table reads its last entry.
    const auto& info = drum::kPads[juce::jlimit(0, drum::kNumPads - 1, pad)];
    const juce::String dot = juce::String::fromUTF8("  ·  ");
    g.setColour(orvani::palette::white);
    g.setFont(orvani::font(15.0f, juce::Font::bold));
    g.drawText(juce::String::fromUTF8(info.name) + dot + orvani::noteName(info.note) + " (" + juce::String(info.note)
                   + ")",
               juce::Rectangle<float>(16.0f, 6.0f, 420.0f, 20.0f), juce::Justification::centredLeft, true);

    // Silence has no logarithm, so it is set to the -60 dB floor directly. A peak of 0.5 gives 20
    // * log10(0.5), about -6.0 dB.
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
    // The right end of the axis is the common span, which can be longer than the length given in
    // the facts.
    g.drawText(timeLabel(span), juce::Rectangle<float>(kMargin + pw - 80.0f, axisY, 80.0f, 14.0f),
               juce::Justification::centredRight, true);
    if (shown.hasSoftStrike())
    {
        // Which fill is which: the full strike and the soft one, each with a swatch of its colour.
        float x = kMargin + 44.0f;
        const std::pair<juce::Colour, juce::String> keys[] = {
            { colour, "hart" }, { softColour(colour), "leise (Anschlag " + juce::String(kSoftVelocityMidi) + ")" }
        };
        for (const auto& [swatch, caption] : keys)
        {
            g.setColour(swatch);
            g.fillRoundedRectangle(x, axisY + 3.0f, 14.0f, 8.0f, 2.0f);
            g.setColour(orvani::palette::greyBlue);
            g.drawText(caption, juce::Rectangle<float>(x + 19.0f, axisY, 140.0f, 14.0f),
                       juce::Justification::centredLeft, true);
            // Steps past the swatch and its gap (14 + 5), the caption's measured width and 16
            // pixels of space. The font measured must be the one set for the axis labels above, or
            // the entries would overlap or drift apart.
            x += 19.0f + orvani::font(11.0f, juce::Font::plain).getStringWidthFloat(caption) + 16.0f;
        }
    }
    if (toneOn)
    {
        g.setColour(orvani::palette::yellow);
        g.drawText(juce::String::fromUTF8("— Tonhöhe Osz 1"),
                   juce::Rectangle<float>(kMargin + pw / 2.0f - 80.0f, axisY, 160.0f, 14.0f),
                   juce::Justification::centred, true);
    }
}
