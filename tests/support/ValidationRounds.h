// What plug-in validators put a processor through, written against juce::AudioProcessor so the same
// rounds run on our processor directly and on the built VST3 as JUCE's hosting loads it. Each round
// reports through GoogleTest; output must stay finite, within [-1, 1] and free of subnormals.
#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace validation
{
::testing::AssertionResult outputIsSound(const juce::AudioBuffer<float>& buffer);

// Random note-ons and note-offs on random channels, at random positions of a block.
void addRandomNotes(juce::MidiBuffer& midi, juce::Random& rng, int samples, int count);

// The nine rates by the eight block sizes, each prepare starting with an empty call and a 0-sample
// block, then random notes.
void ratesAndBlockSizes(juce::AudioProcessor& processor, bool releaseBetween);

// Ten random parameters (choices included) and `pad` moved before every block of 32 samples.
void randomAutomation(juce::AudioProcessor& processor, juce::AudioProcessorParameter& pad, int blocks);

// Random program changes (indices outside the list too, where the format can express them): the
// current program stays valid and each program brings the same parameter values every time.
void programSwitching(juce::AudioProcessor& processor, bool indicesOutsideTheList);

// Random values and a kit in `source`, saved and restored into `restored`: every parameter arrives
// and saving again gives the very same bytes.
void stateRoundTrip(juce::AudioProcessor& source, juce::AudioProcessor& restored);

// Every parameter has a text for its minimum, default and maximum, and the text of a continuous
// parameter reads back to a value that shows the same text.
void textsReadBack(juce::AudioProcessor& processor);

// Mono and stereo outputs accepted and sounding, surround layouts refused.
void monoAndStereoOnly(juce::AudioProcessor& processor);
} // namespace validation
