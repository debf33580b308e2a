/*
 * Turns parameter values into display text, choosing unit, scale and number of decimals from the
 * size of the value. The functions keep no state: they combine a few file-local number formatters
 * with a unit, and where a sign matters they format the magnitude and put the sign in front
 * themselves.
 */
#include "plugin/ValueText.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace valuetext
{
namespace
{
juce::String rounded(float value) { return juce::String(static_cast<juce::int64>(std::llround(value))); }

juce::String fixed(float value, int decimals) { return juce::String(value, decimals); }

// Six significant digits, fixed or scientific as printf's %g chooses, trailing zeros removed;
// independent of the host's locale.
juce::String general(float value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(6);
    out << static_cast<double>(value);
    return juce::String(out.str());
}

// A sign of its own in front of the magnitude: "+", the typographic minus, or nothing near zero.
juce::String sign(float value)
{
    // Within 0.005 of zero there is no sign, so a value that rounds to "0.00" at two decimals does
    // not read as plus or minus.
    if (value > 0.005f)
        return "+";
    if (value < -0.005f)
        return juce::String(juce::CharPointer_UTF8("\xe2\x88\x92")); // U+2212 MINUS SIGN
    return {};
}
} // namespace

juce::String percentText(float value, int) { return rounded(value * 100.0f) + " %"; }

juce::String hertzText(float value, int)
{
    if (value < 1000.0f)
        return rounded(value) + " Hz";
    return fixed(value / 1000.0f, 2) + " kHz";
}

juce::String semitoneText(float value, int)
{
    const float magnitude = std::fabs(value);
    return sign(value) + fixed(magnitude, magnitude < 10.0f ? 2 : 1) + " HT";
}

juce::String secondsText(float value, int)
{
    if (value < 1.0f)
    {
        const float ms = 1000.0f * value;
        // Below 10 ms one decimal always shows, 0.005 giving "5.0 ms"; from there up trailing
        // zeros go, 0.25 giving "250 ms".
        return (value < 0.01f ? fixed(ms, 1) : general(ms)) + " ms";
    }
    return fixed(value, 2) + " s";
}

juce::String mixText(float value, int) { return rounded((1.0f - value) * 100.0f) + " : " + rounded(value * 100.0f); }

juce::String colourText(float value, int)
{
    const float offset = std::fabs(value - 0.5f);
    if (offset < 0.03f)
        return "Neutral";
    // The distance from the centre is at most 0.5 for values from 0 to 1, so 200 scales it to
    // percent: 0.25 reads "Dunkel 50 %".
    return juce::String(value < 0.5f ? "Dunkel " : "Hell ") + rounded(offset * 200.0f) + " %";
}

// A value of 1 stands for seven octaves: 0.5 reads "+3.5 Okt".
juce::String octaveText(float value, int) { return sign(value) + fixed(std::fabs(value) * 7.0f, 1) + " Okt"; }

juce::String decibelText(float value, int) { return fixed(value, 1) + " dB"; }

juce::String panText(float value, int)
{
    const float magnitude = std::fabs(value);
    if (magnitude < 0.02f)
        return "Mitte";
    return juce::String(value < 0.0f ? "L " : "R ") + rounded(magnitude * 100.0f);
}
} // namespace valuetext
