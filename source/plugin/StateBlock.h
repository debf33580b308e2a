#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The saved state: the framework's binary wrapper around one line of XML, the parameter state
// tree with every parameter's value and the "kit" property.
namespace stateblock
{
// `state` is a copy of the parameter state, as AudioProcessorValueTreeState::copyState gives it.
void write(const juce::ValueTree& state, juce::MemoryBlock& destination);

// Restores a block written by write(). Anything malformed is refused whole and changes nothing;
// parameters the block leaves out keep their values. Returns whether the block was restored.
bool read(juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes);
} // namespace stateblock
