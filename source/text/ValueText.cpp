/*
 * Turns parameter values into the German texts shown to the user and reads such texts back. The
 * writers build on a few number formatters and add the unit; the readers first normalise the text,
 * then take its first number and undo the writer's scaling. textsFor() ties a writer to its
 * reader, so a change of scale or wording on one side needs the same change on the other. Since
 * the texts are rounded, a round trip gives a value close to the first, not always the same one.
 */
#include "text/ValueText.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace valuetext
{
namespace
{
// Halves go away from zero: 2.5 gives "3" and -2.5 gives "-3", with an ASCII minus.
juce::String rounded(float value) { return juce::String(static_cast<juce::int64>(std::llround(value))); }

// Through a stream of our own in the classic locale: the framework's number texts follow the
// process-wide locale, which a host may have set to one with a decimal comma.
juce::String classicText(float value, int decimals, bool fixedPoint)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    if (fixedPoint)
        out.setf(std::ios_base::fixed);
    // With `fixed` set this counts places after the point, otherwise significant digits: 12.5
    // gives "12.50" with two fixed places and "12.5" with six digits.
    out.precision(decimals);
    out << static_cast<double>(value);
    return juce::String(out.str());
}

// Six significant digits, fixed or scientific as printf's %g chooses, trailing zeros removed.
juce::String general(float value) { return classicText(value, 6, false); }

} // namespace

juce::String sign(float value)
{
    // Half a step of the second decimal, so a value that two places would show as 0.00 gets no
    // sign.
    if (value > 0.005f)
        return "+";
    if (value < -0.005f)
        return juce::String(juce::CharPointer_UTF8("\xe2\x88\x92")); // U+2212 MINUS SIGN
    return {};
}

juce::String decimal(float value, int decimals) { return classicText(value, decimals, true); }

juce::String percentText(float value, int) { return rounded(value * 100.0f) + " %"; }

juce::String hertzText(float value, int)
{
    if (value < 1000.0f)
        return rounded(value) + " Hz";
    return decimal(value / 1000.0f, 2) + " kHz";
}

juce::String semitoneText(float value, int)
{
    const float magnitude = std::fabs(value);
    // The magnitude goes in unsigned because sign() has already put the sign in front: 3.5 gives
    // "+3.50 HT", 12 gives "+12.0 HT".
    return sign(value) + decimal(magnitude, magnitude < 10.0f ? 2 : 1) + " HT";
}

juce::String secondsText(float value, int)
{
    if (value < 1.0f)
    {
        const float ms = 1000.0f * value;
        // 0.0052 gives "5.2 ms" and 0.25 gives "250 ms". From 10 ms on, six significant digits
        // keep a fraction such as 12.5 but hide the noise of float arithmetic.
        return (value < 0.01f ? decimal(ms, 1) : general(ms)) + " ms";
    }
    return decimal(value, 2) + " s";
}

juce::String mixText(float value, int) { return rounded((1.0f - value) * 100.0f) + " : " + rounded(value * 100.0f); }

juce::String colourText(float value, int)
{
    const float offset = std::fabs(value - 0.5f);
    if (offset < 0.03f)
        return "Neutral";
    // The distance from the middle is at most 0.5 for values from 0 to 1, so 200 makes it a
    // percentage: 0.25 gives "Dunkel 50 %".
    return juce::String(value < 0.5f ? "Dunkel " : "Hell ") + rounded(offset * 200.0f) + " %";
}

// A value of 1 stands for seven octaves, shown as "+7.0 Okt"; octaveValue() divides by the same 7.
juce::String octaveText(float value, int) { return sign(value) + decimal(std::fabs(value) * 7.0f, 1) + " Okt"; }

juce::String decibelText(float value, int) { return decimal(value, 1) + " dB"; }

juce::String centText(float value, int) { return rounded(value) + " Cent"; }

juce::String signedPercentText(float value, int) { return sign(value) + rounded(std::fabs(value) * 100.0f) + " %"; }

juce::String octaveShiftText(float value, int) { return sign(value) + decimal(std::fabs(value), 1) + " Okt"; }

// To the hundredth: its whole range is one octave.
juce::String octaveSpreadText(float value, int) { return decimal(value, 2) + " Okt"; }

namespace
{
// The text with the typographic minus as ASCII and a decimal comma as a point, trimmed and
// lower-cased.
juce::String normalised(const juce::String& text)
{
    // number() looks for an ASCII minus and a point, so both are put in place first: "−3,5 HT"
    // becomes "-3.5 ht". A comma is thus never a thousands separator: "1,000" reads as 1.
    return text.replace(juce::String(juce::CharPointer_UTF8("\xe2\x88\x92")), "-")
        .replaceCharacter(',', '.')
        .trim()
        .toLowerCase();
}

// The first number in the text, with its sign.
float number(const juce::String& text)
{
    const auto start = text.indexOfAnyOf("+-0123456789.");
    // A text without a sign, digit or point reads as 0 rather than failing.
    return start < 0 ? 0.0f : text.substring(start).getFloatValue();
}
} // namespace

// Like the other readers, this does not limit the result: "300 %" gives 3.
float percentValue(const juce::String& text) { return number(normalised(text)) / 100.0f; }

float hertzValue(const juce::String& text)
{
    const auto t = normalised(text);
    return t.contains("k") ? number(t) * 1000.0f : number(t);
}

float semitoneValue(const juce::String& text) { return number(normalised(text)); }

float secondsValue(const juce::String& text)
{
    const auto t = normalised(text);
    // Without "ms" the number counts as seconds: "250 ms" gives 0.25, but "250" gives 250.
    return t.contains("ms") ? number(t) / 1000.0f : number(t);
}

float mixValue(const juce::String& text)
{
    // "55 : 45" is oscillator 1 to oscillator 2; the value is the share of oscillator 2.
    const auto t = normalised(text);
    // A number without a colon is already the share of oscillator 2, so "45" and "55 : 45" both
    // give 0.45.
    return t.contains(":") ? number(t.fromFirstOccurrenceOf(":", false, false)) / 100.0f : number(t) / 100.0f;
}

float colourValue(const juce::String& text)
{
    const auto t = normalised(text);
    if (t.startsWith("neutral"))
        return 0.5f;
    const float offset = number(t) / 200.0f;
    if (t.startsWith("dunkel"))
        return 0.5f - offset;
    if (t.startsWith("hell"))
        return 0.5f + offset;
    // Without a word in front, the number is the parameter's own value, not a percentage: "0.7"
    // gives 0.7.
    return number(t);
}

float octaveValue(const juce::String& text) { return number(normalised(text)) / 7.0f; }

float decibelValue(const juce::String& text) { return number(normalised(text)); }

float plainValue(const juce::String& text) { return number(normalised(text)); }

float panValue(const juce::String& text)
{
    const auto t = normalised(text);
    if (t.startsWith("mitte"))
        return 0.0f;
    // The side letter supplies the sign: "L 30" gives -0.3. A bare number, in contrast, is taken
    // as the value itself.
    if (t.startsWith("l"))
        return -number(t) / 100.0f;
    if (t.startsWith("r"))
        return number(t) / 100.0f;
    return number(t);
}

juce::String panText(float value, int)
{
    const float magnitude = std::fabs(value);
    // Close to the middle the number is dropped, and panValue() reads the word back as exactly 0.
    if (magnitude < 0.02f)
        return "Mitte";
    return juce::String(value < 0.0f ? "L " : "R ") + rounded(magnitude * 100.0f);
}

UnitTexts textsFor(drum::Unit unit)
{
    switch (unit)
    {
        case drum::Unit::hertz: return { hertzText, hertzValue };
        case drum::Unit::semitones: return { semitoneText, semitoneValue };
        case drum::Unit::seconds: return { secondsText, secondsValue };
        case drum::Unit::percent: return { percentText, percentValue };
        case drum::Unit::mix: return { mixText, mixValue };
        case drum::Unit::colour: return { colourText, colourValue };
        case drum::Unit::octaves: return { octaveText, octaveValue };
        case drum::Unit::decibels: return { decibelText, decibelValue };
        case drum::Unit::pan: return { panText, panValue };
        case drum::Unit::cents: return { centText, plainValue };
        case drum::Unit::signedPercent: return { signedPercentText, percentValue };
        case drum::Unit::octaveShift: return { octaveShiftText, plainValue };
        case drum::Unit::octaveSpread: return { octaveSpreadText, plainValue };
        // Leaves the switch for the null pair below, so callers must check the pointers before
        // calling them.
        case drum::Unit::choice: break;
    }
    return { nullptr, nullptr };
}
} // namespace valuetext
