// Arbitrary bytes as a MIDI file for the offline renderer: read, and if read, rendered through
// the processor (the first seconds of it, with a short tail) with every sample checked.
#include "FuzzHarness.h"

#include "render/MidiSong.h"
#include "render/SongRender.h"

namespace
{
constexpr double kLongestRender = 4.0; // seconds of song per input, so each run stays short
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto reading = midisong::read(data, size);
    if (!reading.song)
    {
        if (reading.refusal.isEmpty())
            std::abort(); // a refusal always says why
        return 0;
    }
    auto& song = *reading.song;
    if (!std::isfinite(song.endSeconds) || song.endSeconds < 0.0 || song.endSeconds > midisong::kMaxSeconds)
        std::abort();
    for (std::size_t i = 0; i < song.events.size(); ++i)
        if (song.events[i].seconds < 0.0 || song.events[i].seconds > song.endSeconds
            || (i > 0 && song.events[i].seconds < song.events[i - 1].seconds))
            std::abort(); // events in order, within the song

    song.endSeconds = std::min(song.endSeconds, kLongestRender);
    while (!song.events.empty() && song.events.back().seconds > kLongestRender)
        song.events.pop_back();
    const auto rendered = songrender::render(fuzzedProcessor(), song, { 8000.0, 256, 0.05 },
                                             [](const float* left, const float* right, int n) {
                                                 juce::AudioBuffer<float> block(2, n);
                                                 block.copyFrom(0, 0, left, n);
                                                 block.copyFrom(1, 0, right, n);
                                                 requireSoundOutput(block);
                                                 return true;
                                             });
    if (rendered != songrender::samplePosition(song.endSeconds + 0.05, 8000.0)
        && rendered != songrender::samplePosition(song.endSeconds, 8000.0) + songrender::samplePosition(0.05, 8000.0))
        std::abort();
    return 0;
}
