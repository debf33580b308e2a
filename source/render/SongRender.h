#pragma once

#include "render/MidiSong.h"

#include <functional>
#include <optional>

class TumbaloProcessor;

// A song played through the processor offline, block by block as a host would, with the sound
// left to ring out after the last event.
namespace songrender
{
// Valid settings for the processor: whole rates from 8 kHz, blocks of at least one sample.
constexpr double kMinRate = 8000.0;
constexpr double kMaxRate = 384000.0;
constexpr int kMaxBlock = 65536;

// Without a set tail the render ends once the output has stayed below this level for this long
// after the song, and at the latest this long after it.
constexpr float kQuietLevel = 1.0e-5f; // -100 dBFS
constexpr double kQuietSeconds = 0.5;
constexpr double kMaxRingSeconds = 30.0;
constexpr double kMaxTailSeconds = 600.0;

struct Settings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    std::optional<double> tailSeconds; // after the song's end; unset: until quiet
};

// Takes each piece of output in order; false stops the render (the output could not be kept).
using Sink = std::function<bool(const float* left, const float* right, int samples)>;
// As Sink, with every output channel of the processor: the main pair, then each pad's own pair
// in the multi-output edition. The first `samples` of each channel are the piece.
using OutputsSink = std::function<bool(const juce::AudioBuffer<float>& outputs, int samples)>;
// Told how far the render has come, in samples of audio.
using Progress = std::function<void(long long rendered, long long songEnd)>;

// An event's sample: its time rounded to the nearest sample.
long long samplePosition(double seconds, double sampleRate);

// Prepares `processor` for the settings and plays the song through it. The output's length does
// not depend on the block size. Returns the samples given to the sink, or -1 if it stopped.
long long render(TumbaloProcessor& processor, const midisong::Song& song, const Settings& settings, const Sink& sink,
                 const Progress& progress = {});
// As render, through every output; the render ends once all of them are quiet.
long long renderOutputs(TumbaloProcessor& processor, const midisong::Song& song, const Settings& settings,
                        const OutputsSink& sink, const Progress& progress = {});
} // namespace songrender
