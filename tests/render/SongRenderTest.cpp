/*
 * Renders small MIDI files through the song renderer and compares the result with the same events
 * fed straight to a processor. Each song in the table is written twice, as file bytes and as
 * hand-placed events, so a timing slip in reading or rendering shows up as unequal samples. The
 * first test uses a fixed tail; the other two leave the tail unset and check where the render
 * stops by itself. They pick songs by position in the table, so its order matters.
 */
#include "SmfBytes.h"

#include "plugin/TumbaloProcessor.h"
#include "render/SongRender.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double kRate = 48000.0;
// 480 ticks per quarter at 10 000 µs per quarter: one tick is one sample at 48 kHz.
constexpr std::uint16_t kTicksPerQuarter = 480;
constexpr std::uint32_t kSampleTempo = 10000;

struct Stereo
{
    std::vector<float> left, right;
};

// What the event is and at which sample the test expects it, worked out by hand.
struct Placed
{
    long long sample;
    std::vector<std::uint8_t> message;
};

// The file holds delta times in ticks, while the events hold absolute samples. Both must describe
// the same music, so a change to one needs the same change in the other.
struct Song
{
    const char* name;
    std::vector<std::uint8_t> file;
    std::vector<Placed> events;
    long long length; // samples: the song's end plus the tail
};

// A refused file records a failure and gives back empty channels, so a caller that goes on sees a
// length of zero. An unset tail lets the renderer decide when the sound has died away.
Stereo renderThroughTool(const std::vector<std::uint8_t>& file, int block, std::optional<double> tail)
{
    const auto reading = midisong::read(file.data(), file.size());
    EXPECT_TRUE(reading.song) << reading.refusal;
    Stereo out;
    if (!reading.song)
        return out;
    TumbaloProcessor processor;
    songrender::render(processor, *reading.song, { kRate, block, tail }, [&out](const float* l, const float* r, int n) {
        out.left.insert(out.left.end(), l, l + n);
        out.right.insert(out.right.end(), r, r + n);
        return true;
    });
    return out;
}

// The processor as a host drives it, with the events placed where the test says.
Stereo renderInProcess(const std::vector<Placed>& events, long long length)
{
    // Differs from the block sizes the tests give the renderer, so equal output also shows that
    // block boundaries leave no trace.
    constexpr int kBlock = 333;
    TumbaloProcessor processor;
    processor.prepareToPlay(kRate, kBlock);
    Stereo out;
    juce::AudioBuffer<float> buffer(2, kBlock);
    for (long long start = 0; start < length; start += kBlock)
    {
        juce::MidiBuffer midi;
        // The window is half open, so an event on a boundary falls in the later block and is sent
        // once. Sample 511 lies in the block that starts at 333 and gets offset 178.
        for (const auto& event : events)
            if (event.sample >= start && event.sample < start + kBlock)
                midi.addEvent(event.message.data(), static_cast<int>(event.message.size()),
                              static_cast<int>(event.sample - start));
        processor.processBlock(buffer, midi);
        // The last block is processed whole but kept in part: for 24000 samples it starts at 23976
        // and gives 24.
        const auto n = static_cast<int>(std::min<long long>(kBlock, length - start));
        out.left.insert(out.left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + n);
        out.right.insert(out.right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + n);
    }
    return out;
}

// The tests use entry 0 as the sounding song and entry 3 as the empty one, so new songs belong at
// the end.
std::vector<Song> songs()
{
    std::vector<Song> table;
    {
        // Notes at block edges of every block size tried, across channels 1, 10 and 16.
        SmfTrack track;
        // The deltas add up to 0, 63, 64, 511, 512, 4095 and 4096, and the end falls at 6096. The
        // half-second tail adds 24000 samples.
        track.tempo(0, kSampleTempo)
            .event(0, { 0x99, 36, 127 })
            .event(63, { 0x90, 38, 100 })
            .event(1, { 0x9f, 42, 90 })
            .event(447, { 0x99, 46, 80 })
            .event(1, { 0x99, 72, 100 }) // chromatic: the selected pad at its own pitch
            .event(3583, { 0x99, 49, 127 })
            .event(1, { 0x99, 84, 127 })
            .end(2000);
        table.push_back({ "block edges and channels",
                          smfFile(0, kTicksPerQuarter, { track }),
                          { { 0, { 0x99, 36, 127 } },
                            { 63, { 0x90, 38, 100 } },
                            { 64, { 0x9f, 42, 90 } },
                            { 511, { 0x99, 46, 80 } },
                            { 512, { 0x99, 72, 100 } },
                            { 4095, { 0x99, 49, 127 } },
                            { 4096, { 0x99, 84, 127 } } },
                          6096 + 24000 });
    }
    {
        // A tempo map on its own track (type 1): 120 BPM, then 60 BPM from the second beat.
        SmfTrack tempo, notes;
        // At 500000 µs a quarter is 24000 samples, and at 1000000 µs it is 48000. Tick 240 is
        // therefore sample 12000, tick 480 is 24000, tick 720 is 48000 and the end at tick 960 is
        // 72000.
        tempo.tempo(0, 500000).tempo(480, 1000000).end();
        // The later notes leave out the status byte and rely on running status, so the reader has
        // to supply 0x99 again.
        notes.event(0, { 0x99, 36, 127 })
            .event(240, { 38, 127 })
            .event(240, { 38, 64 })
            .event(240, { 42, 127 })
            .end(240);
        table.push_back({ "tempo change",
                          smfFile(1, kTicksPerQuarter, { tempo, notes }),
                          { { 0, { 0x99, 36, 127 } },
                            { 12000, { 0x99, 38, 127 } },
                            { 24000, { 0x99, 38, 64 } },
                            { 48000, { 0x99, 42, 127 } } },
                          72000 + 24000 });
    }
    {
        // All sound off and reset all controllers cut what sounds; notes after them play.
        SmfTrack track;
        // The controller and the next note share sample 2000, and their order counts: the other
        // way round, the controller would cut the new note.
        track.tempo(0, kSampleTempo)
            .event(0, { 0x99, 49, 127 })
            .event(2000, { 0xb9, 120, 0 })
            .event(0, { 0x99, 36, 127 })
            .event(1000, { 0xb0, 121, 0 })
            .event(500, { 0x99, 56, 127 })
            .end(100);
        table.push_back({ "all sound off",
                          smfFile(0, kTicksPerQuarter, { track }),
                          { { 0, { 0x99, 49, 127 } },
                            { 2000, { 0xb9, 120, 0 } },
                            { 2000, { 0x99, 36, 127 } },
                            { 3000, { 0xb0, 121, 0 } },
                            { 3500, { 0x99, 56, 127 } } },
                          3600 + 24000 });
    }
    {
        SmfTrack track;
        track.end();
        table.push_back({ "empty", smfFile(0, kTicksPerQuarter, { track }), {}, 24000 });
    }
    return table;
}
} // namespace

TEST(SongRender, EqualsTheProcessorDrivenInProcessAtEveryBlockSize)
{
    const double tail = 0.5;
    for (const auto& song : songs())
    {
        const auto expected = renderInProcess(song.events, song.length);
        for (const int block : { 7, 64, 512, 4096 })
        {
            const auto rendered = renderThroughTool(song.file, block, tail);
            ASSERT_EQ(rendered.left.size(), static_cast<std::size_t>(song.length)) << song.name << ", block " << block;
            // Compared without tolerance, since block size must not change a single bit of the
            // sound's value.
            EXPECT_TRUE(rendered.left == expected.left && rendered.right == expected.right)
                << song.name << ", block " << block;
        }
    }
}

TEST(SongRender, RingsOutUntilHalfASecondOfQuietWhateverTheBlockSize)
{
    const auto song = songs()[0];
    const auto reference = renderThroughTool(song.file, 512, std::nullopt);
    const auto quiet = static_cast<std::size_t>(songrender::kQuietSeconds * kRate);
    const auto length = reference.left.size();
    // Also keeps the unsigned subtractions below from wrapping around.
    ASSERT_GT(length, quiet + 6096);

    // The last half second is below -100 dBFS and the sample before it is not.
    for (std::size_t i = length - quiet; i < length; ++i)
        ASSERT_LT(std::max(std::fabs(reference.left[i]), std::fabs(reference.right[i])), songrender::kQuietLevel) << i;
    // A loud sample right before the quiet stretch proves that the render stopped as soon as the
    // stretch was long enough.
    const auto lastLoud = length - quiet - 1;
    EXPECT_GE(std::max(std::fabs(reference.left[lastLoud]), std::fabs(reference.right[lastLoud])),
              songrender::kQuietLevel);

    for (const int block : { 7, 4096 })
    {
        const auto rendered = renderThroughTool(song.file, block, std::nullopt);
        EXPECT_TRUE(rendered.left == reference.left && rendered.right == reference.right) << "block " << block;
    }
}

TEST(SongRender, AnEmptySongIsHalfASecondOfSilence)
{
    const auto rendered = renderThroughTool(songs()[3].file, 512, std::nullopt);
    EXPECT_EQ(rendered.left.size(), static_cast<std::size_t>(songrender::kQuietSeconds * kRate));
    for (const float sample : rendered.left)
        ASSERT_EQ(sample, 0.0f);
}
