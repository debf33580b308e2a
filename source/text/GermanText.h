#pragma once

#include <juce_core/juce_core.h>

namespace german
{
// Text from a UTF-8 literal, as every German text of the plug-in and its tools is written.
inline juce::String text(const char* utf8) { return juce::String::fromUTF8(utf8); }
} // namespace german
