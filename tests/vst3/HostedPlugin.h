// The built VST3, loaded through JUCE's own VST3 hosting as a DAW would load it.
#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

// `bundle`: the stereo edition unless told otherwise.
inline std::unique_ptr<juce::AudioPluginInstance> loadHostedPlugin(const char* bundle = TUMBALO_VST3_BUNDLE)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, bundle);
    if (types.isEmpty())
    {
        ADD_FAILURE() << "no plug-in in " << bundle;
        return {};
    }
    juce::String error;
    auto instance = format.createInstanceFromDescription(*types[0], 48000.0, 512, error);
    EXPECT_TRUE(error.isEmpty()) << error;
    return instance;
}
