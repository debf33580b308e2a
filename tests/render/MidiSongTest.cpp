/*
 * Builds small MIDI files in memory with SmfTrack and smfFile, has midisong::read parse them, and
 * checks the result. A Reading holds either a song, whose events from all tracks are merged into
 * one list timed in seconds, or a refusal text. Tests that expect a song assert it before
 * dereferencing it and print the refusal if it is absent. The last test covers input that must
 * give no song.
 */
#include "SmfBytes.h"

#include "render/MidiSong.h"

#include <gtest/gtest.h>

namespace
{
midisong::Reading readBytes(const std::vector<std::uint8_t>& bytes)
{
    // For an empty vector data() may be null, so read has to cope with a null pointer and size 0.
    return midisong::read(bytes.data(), bytes.size());
}

struct Expected
{
    double seconds;
    int status; // the message's first byte
    int data1;
};

// Compares time and the first two bytes only, so velocities go unchecked and each message needs at
// least two bytes.
void expectEvents(const midisong::Song& song, const std::vector<Expected>& expected)
{
    // A failed ASSERT leaves this helper, not the calling test; it keeps the loop from indexing
    // past the shorter list.
    ASSERT_EQ(song.events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const auto& event = song.events[i];
        EXPECT_NEAR(event.seconds, expected[i].seconds, 1e-12) << "event " << i;
        EXPECT_EQ(event.message.getRawData()[0], expected[i].status) << "event " << i;
        EXPECT_EQ(event.message.getRawData()[1], expected[i].data1) << "event " << i;
    }
}
} // namespace

TEST(MidiSong, TempoChangesApplyFromTheirTickOnAcrossTracks)
{
    // 480 ticks per quarter. The tempo track: 120 BPM, then 60 BPM from beat 2, then 240 BPM from beat 4.
    SmfTrack tempo;
    // The first argument is a delta in ticks, so the changes fall on ticks 0, 960 and 1920 and the
    // track ends on 2880.
    tempo.tempo(0, 500000).tempo(960, 1000000).tempo(960, 250000).end(960);
    // Notes on the beats, with running status after the first.
    SmfTrack notes;
    notes.event(0, { 0x99, 36, 100 })
        .event(480, { 38, 90 })
        .event(480, { 42, 80 })
        .event(480, { 46, 70 })
        .event(480, { 49, 60 })
        .event(480, { 56, 50 })
        .end();

    const auto reading = readBytes(smfFile(1, 480, { tempo, notes }));
    ASSERT_TRUE(reading.song) << reading.refusal;
    // Beats 0, 1 at 0.5 s each; 2, 3 at 1 s each; then 0.25 s each.
    expectEvents(*reading.song, { { 0.0, 0x99, 36 },
                                  { 0.5, 0x99, 38 },
                                  { 1.0, 0x99, 42 },
                                  { 2.0, 0x99, 46 },
                                  { 3.0, 0x99, 49 },
                                  { 3.25, 0x99, 56 } });
    // 2 beats at 0.5 s + 2 at 1 s + 2 at 0.25 s = 3.5 s, so the end comes from the longest track,
    // not the last note.
    EXPECT_DOUBLE_EQ(reading.song->endSeconds, 3.5); // the tempo track ends a beat later
}

TEST(MidiSong, EqualTimesKeepTrackOrderAndEveryChannelMessageCounts)
{
    SmfTrack first, second;
    first.event(0, { 0xb0, 120, 0 }).event(10, { 0x90, 60, 1 }).end();
    // In the file a sysex length (0x02) follows 0xf0; the parsed message drops it, so its second
    // byte is 0x7f.
    second.event(0, { 0x99, 36, 127 }).event(10, { 0xe0, 0, 64 }).event(0, { 0xf0, 0x02, 0x7f, 0xf7 }).end();

    const auto reading = readBytes(smfFile(1, 10, { first, second }));
    ASSERT_TRUE(reading.song) << reading.refusal;
    // 10 ticks = one quarter at the default 120 BPM; sysex, pitch bend and controllers pass too.
    expectEvents(*reading.song,
                 { { 0.0, 0xb0, 120 }, { 0.0, 0x99, 36 }, { 0.5, 0x90, 60 }, { 0.5, 0xe0, 0 }, { 0.5, 0xf0, 0x7f } });
}

TEST(MidiSong, SmpteTimeCountsFramesNotBeats)
{
    SmfTrack track;
    // The tempo would stretch a quarter to 1 s if it were wrongly applied.
    track.tempo(0, 1000000).event(0, { 0x99, 38, 100 }).event(1000, { 0x99, 38, 100 }).end();
    // 25 frames per second, 40 ticks per frame: 1000 ticks per second whatever the tempo.
    const auto reading = readBytes(smfFile(0, static_cast<std::uint16_t>((0x100 - 25) << 8 | 40), { track }));
    ASSERT_TRUE(reading.song) << reading.refusal;
    expectEvents(*reading.song, { { 0.0, 0x99, 38 }, { 1.0, 0x99, 38 } });
}

TEST(MidiSong, AFileWithoutNotesIsAnEmptySong)
{
    SmfTrack track;
    // 960 ticks are two quarters, 1 s at the default tempo.
    track.end(960);
    const auto reading = readBytes(smfFile(0, 480, { track }));
    ASSERT_TRUE(reading.song) << reading.refusal;
    EXPECT_TRUE(reading.song->events.empty());
    EXPECT_DOUBLE_EQ(reading.song->endSeconds, 1.0);
}

TEST(MidiSong, RefusesWhatItCannotPlay)
{
    SmfTrack note;
    note.event(0, { 0x99, 36, 100 }).end();
    SmfTrack endless;
    // With 1 tick per quarter, this delta lasts about 134 million seconds.
    endless.event(0, { 0x99, 36, 100 }).event(0x0fffffff, { 0x99, 36, 100 }).end();
    auto truncated = smfFile(0, 480, { note });
    // Cut after assembly, so the track header still announces the full length.
    truncated.resize(truncated.size() - 3);
    const std::string text = "Das ist kein MIDI.";

    const struct
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* refusal;
    } cases[] = {
        { "text", { text.begin(), text.end() }, "keine lesbare MIDI-Datei" },
        { "empty", {}, "keine lesbare MIDI-Datei" },
        { "truncated track", truncated, "keine lesbare MIDI-Datei" },
        { "type 2", smfFile(2, 480, { note }), "Typ 2" },
        { "no ticks per quarter", smfFile(0, 0, { note }), "Zeitmaß" },
        { "no ticks per frame", smfFile(0, static_cast<std::uint16_t>((0x100 - 25) << 8), { note }), "Zeitmaß" },
        { "days long", smfFile(0, 1, { endless }), "länger als eine Stunde" },
    };
    for (const auto& c : cases)
    {
        const auto reading = readBytes(c.bytes);
        EXPECT_FALSE(reading.song) << c.what;
        // A fragment is enough; fromUTF8 is needed for the ß and ä.
        EXPECT_TRUE(reading.refusal.contains(juce::String::fromUTF8(c.refusal))) << c.what << ": " << reading.refusal;
    }
}
