#pragma once

#include "render/MidiSong.h"
#include "render/SongRender.h"
#include "render/WavOutput.h"

#include <juce_core/juce_core.h>

#include <cstdint>

class TumbaloProcessor;

// A song played through the multi-output edition with every pad on its own output, each output
// written as a stereo file of its own: what a mixer gets from the plug-in's outputs.
namespace stemrender
{
// The main output's file, which holds the room: named to sort ahead of the pads' "01 …" to "12 …".
juce::String mainFileName();

struct Result
{
    long long samples = -1;          // in each file; -1 when the files could not be written
    std::uint32_t padsWithFiles = 0; // one bit per pad; a pad that never sounded has no file
    juce::String problem;            // one German sentence when nothing was written
};

// `processor` must be the multi-output edition, set up with the sound to play; this puts every
// pad on its own output. Files already in `folder` under the same names are replaced.
Result render(TumbaloProcessor& processor, const midisong::Song& song, const songrender::Settings& settings,
              const juce::File& folder, wavoutput::Format format, const songrender::Progress& progress = {});
} // namespace stemrender
