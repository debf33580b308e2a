#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

// The framework's own windows (the standalone app's menu, its audio and MIDI settings, file
// browsers and their messages) speak English; these are their texts in German, handed to the
// framework as its translation so that everything the user reads is German.
namespace frameworktexts
{
struct Translation
{
    std::string_view english; // exactly as the framework writes it
    std::string_view german;  // UTF-8
};

// German for an English text of the framework; empty if there is none.
juce::String germanFor(std::string_view english);

// Makes the framework translate its texts into German. Message thread; the first call does it,
// later ones find it done.
void speakGerman();

// The audio settings list buffer sizes as "512 samples (10.7 ms)", a text the framework does not
// translate: "512 Samples (10,7 ms)". Any other text comes back unchanged.
juce::String germanBufferSize(const juce::String& text);
} // namespace frameworktexts
