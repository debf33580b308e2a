#pragma once

#include "render/KitExport.h"
#include "render/WavOutput.h"

#include <juce_core/juce_core.h>

#include <optional>

// What tumbalo-render was asked to do, read from its command line.
struct RenderOptions
{
    bool help = false;
    juce::File midiFile;     // render: the song
    juce::File output;       // render: the WAV file
    juce::File exportFolder; // export: the kit folder (set instead of midiFile and output)
    juce::File stemsFolder;  // stems: a file per output of the multi-output edition (instead of output)
    std::optional<int> factoryKit;
    juce::File kitFile;
    juce::File stateFile;
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::optional<wavoutput::Format> format; // as given; else formatToWrite()'s default
    std::optional<double> tailSeconds;
    bool withRoom = false;
    bool quiet = false;

    bool exporting() const { return exportFolder != juce::File(); }
    bool renderingStems() const { return stemsFolder != juce::File(); }
    // A song keeps every sample as rendered (float); a kit export is for samplers (24-bit).
    wavoutput::Format formatToWrite() const
    {
        return format.value_or(exporting() ? kitexport::Options {}.format : wavoutput::Format::f32);
    }
};

struct ParsedOptions
{
    std::optional<RenderOptions> options;
    juce::String error; // one German line when the command line is not understood
};

// `arguments` without the program's name; relative paths are taken from the working directory.
ParsedOptions parseOptions(const juce::StringArray& arguments);

// The text of --help.
juce::String helpText();
