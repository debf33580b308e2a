#pragma once

#include "dsp/PadCatalogue.h"
#include "dsp/PadParams.h"
#include "render/WavOutput.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>

class TumbaloProcessor;

// The kit as one-shot WAV files and an SFZ file that plays them from a sampler: the same code for
// the command line and the editor. Runs on any thread but the audio thread.
namespace kitexport
{
struct Kit
{
    juce::String name;
    std::array<drum::PadParams, drum::kNumPads> pads;
    float roomSize = 0.0f;     // 0..1
    float gainDecibels = 0.0f; // the master volume
};

struct Options
{
    double sampleRate = 48000.0;
    wavoutput::Format format = wavoutput::Format::f32;
    bool withRoom = false;
};

// The kit the processor plays now. Message thread.
Kit kitOf(TumbaloProcessor& processor);

// "01 Bassdrum.wav" ... "12 Kuhglocke.wav".
juce::String padFileName(int pad);
// The kit's name made safe as a file name, with ".sfz".
juce::String sfzFileName(const juce::String& kitName);

struct Result
{
    bool written = false;
    bool clipped = false; // an integer format cut off samples beyond full scale
    juce::String problem; // German, for the user, when nothing or not everything was written
};

// One pad's strike into `file`.
Result exportPad(const juce::File& file, const drum::PadParams& params, float roomSize, const Options& options);

// The twelve strikes and the SFZ into `folder`, made if needed; files of the same names are
// replaced. `stopRequested` is asked between pads.
Result exportKit(const juce::File& folder, const Kit& kit, const Options& options,
                 const std::function<bool()>& stopRequested = {});
} // namespace kitexport
