#pragma once

#include "kit/PadCatalogue.h"
#include "kit/PadParams.h"
#include "render/WavOutput.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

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
    // Integer samples: every sampler reads them, and the headroom below keeps them from clipping.
    wavoutput::Format format = wavoutput::Format::s24;
    bool withRoom = false;
};

// No exported sample is louder than this, so no format and no sample-rate conversion in a sampler
// clips it: a pad whose strikes peak above it is stored quieter by one gain for all its samples,
// so its layers and takes keep their levels against each other, and the SFZ's volume gives the
// gain back. A pad below it is stored exactly as rendered.
constexpr float kPeakCeilingDecibels = -0.3f;

// The gain that brings a peak down to the ceiling, or 1 for a peak already below it.
float headroomGain(float peak);

// The kit the processor plays now. Message thread.
Kit kitOf(TumbaloProcessor& processor);

// "01 Bassdrum.wav" ... "12 Kuhglocke.wav".
juce::String padFileName(int pad);
// The kit's name made safe as a file name, with ".sfz".
juce::String sfzFileName(const juce::String& kitName);

// A pad whose velocity settings change more than its level is exported as velocity layers, each
// struck at the top of its range; a pad whose strikes vary at random as takes a sampler plays in
// turn (round robin), struck with the seeds the engine gives its first strikes.
struct VelocityRange
{
    int lowest = 1;
    int highest = 127;
};
constexpr std::array<VelocityRange, 4> kVelocityLayers { { { 1, 31 }, { 32, 63 }, { 64, 95 }, { 96, 127 } } };
constexpr int kTakes = 4;

// One sample file of a pad.
struct PadSample
{
    juce::String fileName;
    VelocityRange range;      // the MIDI velocities it plays for
    int take = 0;             // from 0; the engine's take-th strike after its first
    int takes = 1;            // how many the pad has
    bool layered = false;     // one of several velocity layers
    int strikeVelocity = 127; // the MIDI velocity it was struck at: the top of its range
    std::uint32_t seed = 0;   // the strike's seed

    // As the processor turns a note's velocity into the engine's.
    float velocity() const { return static_cast<float>(strikeVelocity) / 127.0f; }
};

// A pad with neither velocity nor variation settings is one sample, padFileName's, struck at
// full velocity with the first seed. Otherwise layers × takes, named "03 Snare v031.wav",
// "03 Snare rr1.wav" or "03 Snare v031 rr1.wav", sorted by layer, then take.
std::vector<PadSample> samplesOf(int pad, const drum::PadParams& params);

struct Result
{
    bool written = false;
    juce::String problem;         // German, for the user, when nothing or not everything was written
    float loweredDecibels = 0.0f; // a pad export: how much quieter than the plug-in the file is
};

// One pad's strike at full velocity, the engine's first, into `file`. A single file has no SFZ to
// give a headroom back, so it stays lowered to the ceiling: a sampler's level is easily raised,
// a clipped strike is not repaired.
Result exportPad(const juce::File& file, const drum::PadParams& params, float roomSize, const Options& options);

// Every pad's samples and the SFZ into `folder`, made if needed; files of the same names are
// replaced. `stopRequested` is asked between samples.
Result exportKit(const juce::File& folder, const Kit& kit, const Options& options,
                 const std::function<bool()>& stopRequested = {});
} // namespace kitexport
