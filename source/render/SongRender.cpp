#include "render/SongRender.h"

#include "plugin/TumbaloProcessor.h"

#include <algorithm>
#include <cmath>

namespace songrender
{
long long samplePosition(double seconds, double sampleRate) { return std::llround(seconds * sampleRate); }

long long render(TumbaloProcessor& processor, const midisong::Song& song, const Settings& settings, const Sink& sink,
                 const Progress& progress)
{
    const double rate = settings.sampleRate;
    const int block = settings.blockSize;
    processor.setNonRealtime(true);
    processor.prepareToPlay(rate, block);

    const long long songEnd = samplePosition(song.endSeconds, rate);
    const long long quietWindow = samplePosition(kQuietSeconds, rate);
    const long long fixedEnd = settings.tailSeconds ? songEnd + samplePosition(*settings.tailSeconds, rate) : -1;
    const long long latestEnd = songEnd + samplePosition(kMaxRingSeconds, rate);

    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    std::size_t next = 0;
    long long start = 0, quietRun = 0;
    for (;;)
    {
        midi.clear();
        for (; next < song.events.size(); ++next)
        {
            const long long position = samplePosition(song.events[next].seconds, rate);
            if (position >= start + block)
                break;
            midi.addEvent(song.events[next].message, static_cast<int>(position - start));
        }
        processor.processBlock(buffer, midi);

        // Sample by sample, so that where the render ends does not depend on the block size.
        const float* left = buffer.getReadPointer(0);
        const float* right = buffer.getReadPointer(1);
        int kept = 0;
        bool finished = false;
        for (; kept < block; ++kept)
        {
            const long long index = start + kept;
            if (fixedEnd >= 0 ? index >= fixedEnd : index >= songEnd && (quietRun >= quietWindow || index >= latestEnd))
            {
                finished = true;
                break;
            }
            const bool quiet = std::fabs(left[kept]) < kQuietLevel && std::fabs(right[kept]) < kQuietLevel;
            quietRun = quiet ? quietRun + 1 : 0;
        }
        if (kept > 0 && !sink(left, right, kept))
            return -1;
        start += kept;
        if (progress)
            progress(start, songEnd);
        if (finished)
            return start;
    }
}
} // namespace songrender
