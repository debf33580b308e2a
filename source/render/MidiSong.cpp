#include "render/MidiSong.h"

#include "text/GermanText.h"

#include <algorithm>
#include <cmath>

namespace midisong
{
namespace
{
struct TickedMessage
{
    double ticks;
    const juce::MidiMessage* message;
};

using german::text;
} // namespace

Reading read(const void* data, std::size_t size)
{
    juce::MemoryInputStream stream(data, size, false);
    juce::MidiFile file;
    int type = -1;
    if (!file.readFrom(stream, false, &type))
        return { {}, text("Das ist keine lesbare MIDI-Datei (Standard MIDI File).") };
    if (type != 0 && type != 1)
        return { {},
                 text("MIDI-Dateien vom Typ ") + juce::String(type)
                     + text(" werden nicht unterstützt; bitte als Typ 0 oder 1 speichern.") };

    // Ticks per quarter note, or SMPTE frames per second times ticks per frame.
    const int timeFormat = file.getTimeFormat();
    const bool smpte = timeFormat < 0;
    const double ticksPerSecond = smpte ? static_cast<double>(-(timeFormat >> 8)) * (timeFormat & 0xff) : 0.0;
    const int ticksPerQuarter = timeFormat & 0x7fff;
    if ((smpte && ticksPerSecond <= 0.0) || (!smpte && ticksPerQuarter == 0))
        return { {}, text("Die MIDI-Datei hat kein gültiges Zeitmaß.") };

    // All tracks merged; a stable sort keeps equal times in track order and file order.
    std::vector<TickedMessage> merged;
    for (int track = 0; track < file.getNumTracks(); ++track)
        for (const auto* holder : *file.getTrack(track))
            merged.push_back({ holder->message.getTimeStamp(), &holder->message });
    std::stable_sort(merged.begin(), merged.end(),
                     [](const TickedMessage& a, const TickedMessage& b) { return a.ticks < b.ticks; });

    // One walk through the merged events: a tempo change applies from its own tick on.
    Song song;
    double seconds = 0.0, lastTicks = 0.0;
    double secondsPerTick = smpte ? 1.0 / ticksPerSecond : 0.5 / ticksPerQuarter; // 120 BPM until told
    for (const auto& event : merged)
    {
        seconds += (event.ticks - lastTicks) * secondsPerTick;
        lastTicks = event.ticks;
        if (!std::isfinite(seconds) || seconds > kMaxSeconds)
            return { {}, text("Die MIDI-Datei ist länger als eine Stunde; bitte in Teilen rendern.") };
        song.endSeconds = seconds;

        const auto& message = *event.message;
        if (message.isTempoMetaEvent() && !smpte)
            secondsPerTick = message.getTempoSecondsPerQuarterNote() / ticksPerQuarter;
        if (!message.isMetaEvent())
            song.events.push_back({ seconds, message });
    }
    return { std::move(song), {} };
}
} // namespace midisong
