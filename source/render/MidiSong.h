#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>
#include <optional>
#include <vector>

// A Standard MIDI File as the processor takes it: every channel and system message of every track,
// in time order, with its time in seconds from the start.
namespace midisong
{
struct TimedMessage
{
    double seconds;
    juce::MidiMessage message;
};

struct Song
{
    std::vector<TimedMessage> events; // in time order; equal times keep the file's order, track by track
    double endSeconds = 0.0;          // the last event of any kind, end-of-track markers included
};

// Songs longer than this are refused: an hour of stereo float is already 1.4 GB.
constexpr double kMaxSeconds = 3600.0;

struct Reading
{
    std::optional<Song> song;
    juce::String refusal; // one German sentence when there is no song
};

// Reads a file of type 0 or 1; tempo changes on any track apply to all of them.
Reading read(const void* data, std::size_t size);
} // namespace midisong
