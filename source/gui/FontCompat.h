#pragma once

#include <juce_graphics/juce_graphics.h>

// The one place that knows how this JUCE builds a font from family, style name and height:
// JUCE 8 has FontOptions, JUCE 7 the three-argument Font constructor.
namespace orvani::compat
{
inline juce::Font makeFont(const juce::String& family, const juce::String& style, float height)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font(juce::FontOptions(family, style, height));
#else
    return juce::Font(family, style, height);
#endif
}
} // namespace orvani::compat
