// The built LV2 and VST3 in a real DAW: Ardour loads each on a MIDI track, plays a region of drum
// notes and exports the session; the export must be what the plug-in renders for the same notes.
#include "SmfBytes.h"

#include "kit/PadCatalogue.h"
#include "plugin/TumbaloProcessor.h"
#include "render/MidiSong.h"
#include "render/SongRender.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
constexpr double kRate = 48000.0;      // the session's rate
constexpr int kSessionSamples = 96000; // two seconds: the session range
constexpr int kBeats = 4;              // the region, at Ardour's default 120 BPM

// Notes from a quarter second on: Ardour fades its output in when the transport starts.
std::vector<std::uint8_t> drumNotes()
{
    // Each note lasts a sixteenth, as a drum region written in a DAW would have it.
    SmfTrack track;
    track.event(240, { 0x99, 36, 127 })
        .event(120, { 0x89, 36, 0 })
        .event(120, { 0x99, 38, 100 })
        .event(120, { 0x89, 38, 0 })
        .event(0, { 0x99, 42, 90 })
        .event(120, { 0x89, 42, 0 })
        .event(0, { 0x99, 42, 60 })
        .event(120, { 0x89, 42, 0 })
        .event(120, { 0x99, 36, 110 })
        .event(0, { 0x99, 46, 80 })
        .event(120, { 0x89, 36, 0 })
        .event(0, { 0x89, 46, 0 })
        .event(120, { 0x99, 49, 127 })
        .event(120, { 0x89, 49, 0 })
        .end(360);
    return smfFile(0, 480, { track });
}

struct Case
{
    const char* format;
    const char* bundle;
    const char* plugin;
    int parameters; // VST3: ours and the wrapper's bypass switch
};

juce::AudioBuffer<float> readWav(const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(file.createInputStream().release(), true));
    juce::AudioBuffer<float> audio;
    if (reader == nullptr || reader->sampleRate != kRate || reader->numChannels != 2)
        return audio;
    audio.setSize(2, static_cast<int>(reader->lengthInSamples));
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

// What the plug-in outputs on its main pair for the file, as the command-line renderer makes it.
juce::AudioBuffer<float> ownRender(const std::vector<std::uint8_t>& file, TumbaloProcessor& processor)
{
    const auto reading = midisong::read(file.data(), file.size());
    juce::AudioBuffer<float> audio(2, 0);
    if (!reading.song)
        return audio;
    songrender::render(processor, *reading.song, { kRate, 512, 1.0 }, [&](const float* l, const float* r, int n) {
        const int at = audio.getNumSamples();
        audio.setSize(2, at + n, true);
        audio.copyFrom(0, at, l, n);
        audio.copyFrom(1, at, r, n);
        return true;
    });
    return audio;
}

juce::AudioBuffer<float> ownRender(const std::vector<std::uint8_t>& file)
{
    TumbaloProcessor stereo;
    return ownRender(file, stereo);
}

// Runs the round trip script in a folder of its own; `state` (a saved plug-in state), where
// given, is what the session's plug-in restores. Returns the export, or nothing with a failure.
juce::AudioBuffer<float> exportThroughArdour(const char* bundle, const char* plugin,
                                             const std::vector<std::uint8_t>& notes, const juce::MemoryBlock* state)
{
    const juce::TemporaryFile folder;
    const auto out = folder.getFile();
    if (!out.createDirectory())
        return {};
    const auto midi = out.getChildFile("drums.mid");
    const auto stateFile = out.getChildFile("state.txt");
    if (!midi.replaceWithData(notes.data(), notes.size())
        || (state != nullptr && !stateFile.replaceWithText(state->toBase64Encoding())))
        return {};

    juce::StringArray command { "env", "TUMBALO_STATE_FILE=" + (state != nullptr ? stateFile.getFullPathName() : "") };
    command.addArray({ TUMBALO_ARDOUR_ROUNDTRIP, "lv2", bundle, plugin, midi.getFullPathName(), juce::String(kBeats),
                       juce::String(kSessionSamples), out.getFullPathName() });
    juce::ChildProcess ardour;
    if (!ardour.start(command))
        return {};
    const auto log = ardour.readAllProcessOutput();
    EXPECT_EQ(ardour.getExitCode(), 0u) << log;
    auto exported = readWav(out.getChildFile("export.wav"));
    out.deleteRecursively();
    return exported;
}

// Samples of `a` unequal to `b` over the session, and the first of them.
std::pair<int, int> differences(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    int count = 0, first = -1;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < kSessionSamples; ++i)
            if (a.getSample(channel, i) != b.getSample(channel, i))
            {
                ++count;
                first = first < 0 ? i : std::min(first, i);
            }
    return { count, first };
}
} // namespace

TEST(Ardour, PlaysARegionThroughEachFormatAsThePluginRendersIt)
{
    const auto notes = drumNotes();
    const auto expected = ownRender(notes);
    ASSERT_GE(expected.getNumSamples(), kSessionSamples);

    const Case cases[] = { { "lv2", TUMBALO_LV2_BUNDLE, TUMBALO_LV2_URI, 435 },
                           { "vst3", TUMBALO_VST3_BUNDLE, "Tumbalo Oase", 436 } };
    for (const auto& c : cases)
    {
        const juce::TemporaryFile folder;
        const auto out = folder.getFile();
        ASSERT_TRUE(out.createDirectory());
        const auto midi = out.getChildFile("drums.mid");
        ASSERT_TRUE(midi.replaceWithData(notes.data(), notes.size()));

        juce::StringArray command { TUMBALO_ARDOUR_ROUNDTRIP,
                                    c.format,
                                    c.bundle,
                                    c.plugin,
                                    midi.getFullPathName(),
                                    juce::String(kBeats),
                                    juce::String(kSessionSamples),
                                    out.getFullPathName() };
        for (const auto* kit : drum::kKitNames)
            command.add(juce::String::fromUTF8(kit));
        juce::ChildProcess ardour;
        ASSERT_TRUE(ardour.start(command));
        const auto log = ardour.readAllProcessOutput();
        ASSERT_EQ(ardour.getExitCode(), 0u) << c.format << ":\n" << log;

        // What Ardour sees: every parameter and the five kits as presets.
        juce::StringArray report;
        report.addLines(out.getChildFile("report.txt").loadFileAsString());
        EXPECT_TRUE(report.contains("parameters " + juce::String(c.parameters)))
            << c.format << ": " << report.joinIntoString("; ");
        for (const auto* kit : drum::kKitNames)
            EXPECT_TRUE(report.contains("preset " + juce::String::fromUTF8(kit))) << c.format << ": " << kit;

        const auto exported = readWav(out.getChildFile("export.wav"));
        ASSERT_EQ(exported.getNumSamples(), kSessionSamples) << c.format;
        int differences = 0, first = -1;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < kSessionSamples; ++i)
                if (exported.getSample(channel, i) != expected.getSample(channel, i))
                {
                    ++differences;
                    first = first < 0 ? i : std::min(first, i);
                }
        EXPECT_EQ(differences, 0) << c.format << ": first at sample " << first;
        out.deleteRecursively();
    }
}

// On a track, which hears the plug-in's first pair only: a new instance of the multi-output edition
// plays every pad there, as the stereo edition does; restored with every pad on its own output, the
// track hears only the room.
TEST(Ardour, TheMultiOutputEditionSoundsOnATrackAsTheStereoEditionUntilItsPadsGoToTheirOwnOutputs)
{
    const auto notes = drumNotes();
    const auto stereo = ownRender(notes);
    ASSERT_GE(stereo.getNumSamples(), kSessionSamples);

    const auto asNew = exportThroughArdour(TUMBALO_LV2_MULTI_BUNDLE, TUMBALO_LV2_MULTI_URI, notes, nullptr);
    ASSERT_EQ(asNew.getNumSamples(), kSessionSamples);
    const auto [newDifferences, newFirst] = differences(asNew, stereo);
    EXPECT_EQ(newDifferences, 0) << "first at sample " << newFirst;

    TumbaloProcessor ownOutputs(Edition::multiOutput);
    ownOutputs.getOutputAssignment().setAll(true);
    juce::MemoryBlock state;
    ownOutputs.getStateInformation(state);
    const auto room = ownRender(notes, ownOutputs);
    ASSERT_GE(room.getNumSamples(), kSessionSamples);
    const float roomPeak = room.getMagnitude(0, kSessionSamples);
    EXPECT_GT(roomPeak, 0.0f);
    EXPECT_LT(roomPeak, 0.5f * stereo.getMagnitude(0, kSessionSamples)) << "the main pair holds the room only";

    const auto assigned = exportThroughArdour(TUMBALO_LV2_MULTI_BUNDLE, TUMBALO_LV2_MULTI_URI, notes, &state);
    ASSERT_EQ(assigned.getNumSamples(), kSessionSamples);
    const auto [ownDifferences, ownFirst] = differences(assigned, room);
    EXPECT_EQ(ownDifferences, 0) << "first at sample " << ownFirst;
}

// The names Ardour gives the notes of a new instance of each LV2 edition, as its own lookup answers
// for channel 10 (asked by a probe: see ArdourNoteNameProbe.cpp): drum notes by their pad, chromatic
// notes by the selected pad (the first) and their distance from C4.
TEST(Ardour, NamesTheNotesOfEachLv2EditionByWhatTheyPlay)
{
    const auto notes = drumNotes();
    const juce::String first = juce::String::fromUTF8(drum::kPads[0].name);
    const juce::String expected[] = { "note 35 Bassdrum",
                                      "note 36 Bassdrum",
                                      "note 37 Rimshot",
                                      "note 42 HiHat zu",
                                      "note 56 Kuhglocke",
                                      "note 59 Becken",
                                      "note 72 " + first,
                                      "note 75 " + first + " +3 HT",
                                      "note 60 " + first + juce::String(juce::CharPointer_UTF8(" \xe2\x88\x92"))
                                          + "12 HT" };
    const std::pair<const char*, const char*> editions[] = { { TUMBALO_LV2_BUNDLE, TUMBALO_LV2_URI },
                                                             { TUMBALO_LV2_MULTI_BUNDLE, TUMBALO_LV2_MULTI_URI } };
    for (const auto& [bundle, plugin] : editions)
    {
        const juce::TemporaryFile folder;
        const auto out = folder.getFile();
        ASSERT_TRUE(out.createDirectory());
        const auto midi = out.getChildFile("drums.mid");
        ASSERT_TRUE(midi.replaceWithData(notes.data(), notes.size()));
        juce::ChildProcess ardour;
        ASSERT_TRUE(ardour.start(juce::StringArray { "env", "TUMBALO_NOTE_NAME_PROBE=" TUMBALO_ARDOUR_NOTE_NAME_PROBE,
                                                     TUMBALO_ARDOUR_ROUNDTRIP, "lv2", bundle, plugin,
                                                     midi.getFullPathName(), juce::String(kBeats),
                                                     juce::String(kSessionSamples), out.getFullPathName() }));
        const auto log = ardour.readAllProcessOutput();
        ASSERT_EQ(ardour.getExitCode(), 0u) << plugin << ":\n" << log;

        juce::StringArray names;
        names.addLines(out.getChildFile("note-names.txt").loadFileAsString());
        names.removeEmptyStrings();
        int models = 0;
        for (const auto& line : names)
            if (line.startsWith("model "))
            {
                ++models;
                EXPECT_TRUE(line.endsWith(" accepted")) << plugin << ": " << line;
            }
        EXPECT_GE(models, 1) << plugin << ": Ardour filed no note names";
        for (const auto& line : expected)
            EXPECT_TRUE(names.contains(line)) << plugin << ": no \"" << line << "\" in " << names.joinIntoString("; ");
        for (const int silent : { 34, 54, 58, 97 })
            EXPECT_FALSE(names.joinIntoString("\n").contains("note " + juce::String(silent) + " "))
                << plugin << ": note " << silent << " plays nothing";
        out.deleteRecursively();
    }
}
