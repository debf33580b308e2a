#pragma once

#include "dsp/OfflineStrike.h"
#include "kit/PadParams.h"

#include <cstdint>
#include <vector>

// Small helpers shared by the sound engine tests: rendering a voice and measuring what came out.
namespace measure
{
using drum::kFirstSeed;

struct Render
{
    std::vector<float> left, right, room, frequency1;
    bool ended = false; // the voice ended by itself within the rendered length
};

// Starts a voice at the given rate and steps it until it ends or maxSamples have been produced.
Render renderVoice(const drum::PadParams& params, float sampleRate, long maxSamples, float velocity = 1.0f,
                   float pitchRatio = 1.0f, std::uint32_t seed = kFirstSeed);

// A record with every section switched off and the filter out of the way; tests switch on what
// they look at.
drum::PadParams silentRecord();

// Mean power of the signal's component at one frequency (Goertzel over the whole range).
double powerAt(const std::vector<float>& signal, double sampleRate, double hz, std::size_t begin = 0,
               std::size_t end = 0);

double rms(const std::vector<float>& signal, std::size_t begin, std::size_t end);
} // namespace measure
