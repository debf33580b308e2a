/*
 * Drives the processor offline, one block at a time, and hands each block's output to a sink until
 * the tail is over. The stereo version only picks the first two channels; the multi-channel one
 * does the work. Events and output share one absolute sample count, which is why block boundaries
 * move neither. The processor is left in non-realtime mode, prepared for these settings.
 */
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
    return renderOutputs(
        processor, song, settings,
        [&sink](const juce::AudioBuffer<float>& outputs, int samples) {
            return sink(outputs.getReadPointer(0), outputs.getReadPointer(1), samples);
        },
        progress);
}

long long renderOutputs(TumbaloProcessor& processor, const midisong::Song& song, const Settings& settings,
                        const OutputsSink& sink, const Progress& progress)
{
    const double rate = settings.sampleRate;
    const int block = settings.blockSize;
    processor.setNonRealtime(true);
    processor.prepareToPlay(rate, block);

    const long long songEnd = samplePosition(song.endSeconds, rate);
    const long long quietWindow = samplePosition(kQuietSeconds, rate);
    // -1 means no fixed tail; a set tail of 0 gives songEnd itself, which the loop still takes as
    // fixed.
    const long long fixedEnd = settings.tailSeconds ? songEnd + samplePosition(*settings.tailSeconds, rate) : -1;
    const long long latestEnd = songEnd + samplePosition(kMaxRingSeconds, rate);

    const int channels = std::max(2, processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer(channels, block);
    juce::MidiBuffer midi;
    std::size_t next = 0;
    long long start = 0, quietRun = 0;
    for (;;)
    {
        midi.clear();
        for (; next < song.events.size(); ++next)
        {
            // Events are in time order, so the first one beyond the block ends the search and
            // waits in `next`. At 48 kHz with blocks of 512, an event at 0.02 s is sample 960:
            // second block, offset 448.
            const long long position = samplePosition(song.events[next].seconds, rate);
            if (position >= start + block)
                break;
            midi.addEvent(song.events[next].message, static_cast<int>(position - start));
        }
        processor.processBlock(buffer, midi);

        // Sample by sample, so that where the render ends does not depend on the block size.
        int kept = 0;
        bool finished = false;
        for (; kept < block; ++kept)
        {
            const long long index = start + kept;
            // The quiet run also counts silence before songEnd, so a song that has already been
            // quiet for the whole window ends exactly there.
            if (fixedEnd >= 0 ? index >= fixedEnd : index >= songEnd && (quietRun >= quietWindow || index >= latestEnd))
            {
                finished = true;
                break;
            }
            bool quiet = true;
            for (int c = 0; c < channels && quiet; ++c)
                quiet = std::fabs(buffer.getSample(c, kept)) < kQuietLevel;
            quietRun = quiet ? quietRun + 1 : 0;
        }
        // When the end falls on a block boundary nothing is kept, and the sink is not called with
        // an empty piece.
        if (kept > 0 && !sink(buffer, kept))
            return -1;
        start += kept;
        if (progress)
            progress(start, songEnd);
        if (finished)
            return start;
    }
}
} // namespace songrender
