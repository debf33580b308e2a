/*
 * Runs the render tool as a child process and checks its exit code, its messages and the files it
 * leaves. The fixture gives each test a folder with a small song, which the tool renders to a WAV
 * file. For the sound itself, the same song is rendered in this process by a TumbaloProcessor, and
 * the file must match it sample for sample. The other tests cover refused arguments and inputs,
 * stems and the kit export.
 */
#include "SmfBytes.h"

#include "kit/FactoryKits.h"
#include "kit/KitFile.h"
#include "plugin/TumbaloProcessor.h"
#include "render/SongRender.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace
{
// The outcome of one run of the tool; an exit code of -1 means that it could not be started, which
// no test expects.
struct Run
{
    int exitCode;
    juce::String output; // stdout and stderr together
};

// Starts the tool, collects what it prints and waits for its end. The tool's path comes from the
// build as TUMBALO_RENDER_TOOL, and the arguments go in as a list, so paths with spaces need no
// quoting.
Run runTool(const juce::StringArray& arguments)
{
    juce::StringArray command { TUMBALO_RENDER_TOOL };
    command.addArray(arguments);
    juce::ChildProcess process;
    if (!process.start(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start" };
    // Reading comes before waiting: it goes on until the tool closes its output. Waiting first
    // could hang, with the tool blocked on a full pipe that nobody empties.
    const auto output = process.readAllProcessOutput();
    // The exit code is meaningful once the process has ended; the wait gives up after 60 seconds.
    process.waitForProcessToFinish(60000);
    return { static_cast<int>(process.getExitCode()), output };
}

class CommandLine : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.createDirectory());
        SmfTrack track;
        // Status 0x99 is a note-on for channel 10, with key 36 at velocity 127. The second event
        // leaves the status byte out and relies on running status: key 38 at velocity 100, 240
        // ticks later.
        track.event(0, { 0x99, 36, 127 }).event(240, { 38, 100 }).end(240);
        const auto bytes = smfFile(0, 480, { track });
        ASSERT_TRUE(song.replaceWithData(bytes.data(), bytes.size()));
    }
    void TearDown() override { folder.deleteRecursively(); }

    // The song file as the processor plays it in-process, in blocks of 512 at 48 kHz.
    juce::AudioBuffer<float> playedBy(TumbaloProcessor& processor) const
    {
        // Starts with no samples and grows with each rendered block. A song that cannot be loaded
        // or read leaves it empty, which expectWrittenAsPlayed() turns into a failure.
        juce::AudioBuffer<float> played(2, 0);
        juce::MemoryBlock bytes;
        if (!song.loadFileAsData(bytes))
            return played;
        const auto reading = midisong::read(bytes.getData(), bytes.getSize());
        if (!reading.song)
            return played;
        // The tail of 0.25 seconds has to match the --tail given to the tool, or the two lengths
        // differ.
        songrender::render(processor, *reading.song, { 48000.0, 512, 0.25 },
                           [&](const float* l, const float* r, int n) {
                               const int at = played.getNumSamples();
                               // The old length is taken first because it is where the new block
                               // goes; the last argument of setSize() keeps the samples already
                               // collected.
                               played.setSize(2, at + n, true);
                               played.copyFrom(0, at, l, n);
                               played.copyFrom(1, at, r, n);
                               return true;
                           });
        return played;
    }

    // The tool's output file against what the processor plays, sample for sample.
    void expectWrittenAsPlayed(const juce::AudioBuffer<float>& expected) const
    {
        // Without this check an empty rendering would agree with an empty file.
        ASSERT_GT(expected.getNumSamples(), 0);
        juce::WavAudioFormat format;
        // The reader takes over the released stream, and the second argument has the stream
        // deleted if no reader can be made.
        std::unique_ptr<juce::AudioFormatReader> reader(
            format.createReaderFor(out.createInputStream().release(), true));
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->sampleRate, 48000.0);
        ASSERT_EQ(reader->lengthInSamples, expected.getNumSamples());
        juce::AudioBuffer<float> written(2, expected.getNumSamples());
        reader->read(&written, 0, written.getNumSamples(), 0, true, true);
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < written.getNumSamples(); ++i)
                ASSERT_EQ(written.getSample(channel, i), expected.getSample(channel, i)) << i;
    }

    // The two files below are derived from this path, so it has to be declared before them. It is
    // just a name until SetUp() makes the folder.
    juce::File folder = juce::File::createTempFile("render-cli");
    juce::File song = folder.getChildFile("song.mid");
    juce::File out = folder.getChildFile("out.wav");
};
} // namespace

TEST_F(CommandLine, RendersWhatTheProcessorPlays)
{
    // The tool works in blocks of 100 and the comparison in blocks of 512, so a match also shows
    // that the block size does not reach the sound. The float format avoids rounding to integers,
    // which an exact comparison would not survive.
    const auto run = runTool({ "--quiet", "--block", "100", "--format", "f32", "--tail", "0.25", "-o",
                               out.getFullPathName(), song.getFullPathName() });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.output.isEmpty()) << run.output;

    TumbaloProcessor processor;
    expectWrittenAsPlayed(playedBy(processor));
}

// A kit file whose snare is shaped by velocity and varies from strike to strike: the tool plays the
// notes as the plug-in with the same settings does, sample for sample, every variation included.
TEST_F(CommandLine, AKitFileWithStrikeSettingsRendersWhatTheProcessorPlays)
{
    kitfile::Kit kit { "Lebendig", {} };
    // The pads start as factory kit 0, so the snare's settings below are what sets this kit apart
    // from it.
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        kit.pads[static_cast<std::size_t>(pad)] = drum::factoryPad(0, pad);
    auto& snare = kit.pads[drum::snare];
    snare.velPitch = 5.0f;
    snare.velDecay = 0.5f;
    snare.velCutoff = 1.5f;
    snare.velNoise = 0.4f;
    snare.varPitch = 40.0f;
    snare.varDecay = 0.2f;
    snare.varLevel = 2.0f;
    snare.varCutoff = 0.5f;
    const auto kitFile = folder.getChildFile("lebendig.json");
    ASSERT_TRUE(kitFile.replaceWithText(juce::String::fromUTF8(kitfile::writeKit(kit).c_str())));
    SmfTrack track;
    // Each strike is a note-on followed 120 ticks later by the same key at velocity 0, which MIDI
    // treats as a note-off. Two neighbouring strikes share velocity 127, so between them the
    // velocity settings have nothing to change and the variations remain.
    for (const int velocity : { 20, 64, 127, 127, 90 })
        track.event(0, { 0x99, 38, static_cast<unsigned char>(velocity) }).event(120, { 38, 0 });
    const auto bytes = smfFile(0, 480, { track.end(0) });
    ASSERT_TRUE(song.replaceWithData(bytes.data(), bytes.size()));

    const auto run = runTool({ "--quiet", "--kit", kitFile.getFullPathName(), "--format", "f32", "--tail", "0.25", "-o",
                               out.getFullPathName(), song.getFullPathName() });
    ASSERT_EQ(run.exitCode, 0) << run.output;

    TumbaloProcessor processor;
    // The pads go into the processor directly and not by way of the file, so writing and reading
    // the kit file are part of what is compared.
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        processor.getPadParameters().apply(pad, kit.pads[static_cast<std::size_t>(pad)]);
    const auto expected = playedBy(processor);
    // Two silent renderings would match as well, so the expected one must be audible.
    EXPECT_GT(expected.getMagnitude(0, 0, expected.getNumSamples()), 0.01f);
    expectWrittenAsPlayed(expected);
}

TEST_F(CommandLine, HelpExplainsEveryOptionWithAnExample)
{
    // The kit option has to appear in two forms, with a number and with a file.
    const auto run = runTool({ "--help" });
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option :
         { "-o ", "--kit N", "--kit DATEI", "--state", "--rate", "--block", "--format", "--tail", "--export-kit",
           "--stems", "--with-room", "--quiet", "Beispiele:", "tumbalo-render --kit 1 -o" })
        EXPECT_TRUE(run.output.contains(option)) << option;
}

TEST_F(CommandLine, BadInputIsToldInOneLineAndLeavesNoFile)
{
    const auto text = folder.getChildFile("notes.mid");
    ASSERT_TRUE(text.replaceWithText("Das ist keine MIDI-Datei."));
    const auto badKit = folder.getChildFile("kit.json");
    ASSERT_TRUE(badKit.replaceWithText(R"({"format": "etwas-anderes", "version": 1})"));
    // An ordinary file where the output path needs a folder, so the output below it cannot be
    // created.
    const auto blocker = folder.getChildFile("blocker");
    ASSERT_TRUE(blocker.replaceWithText("a file, not a folder"));
    const auto missing = folder.getChildFile("fehlt.mid").getFullPathName();
    const auto o = out.getFullPathName();
    const auto s = song.getFullPathName();

    // The cases pair arguments with the exit code and a fragment of the message: 1 where a file or
    // folder named in valid arguments cannot be used, 2 where the arguments themselves are wrong.
    const struct
    {
        juce::StringArray arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        { { "-o", o, missing }, 1, "gibt es nicht" },
        { { "-o", o, folder.getFullPathName() }, 1, "ist ein Ordner" },
        { { "-o", o, text.getFullPathName() }, 1, "keine lesbare MIDI-Datei" },
        { { "--kit", badKit.getFullPathName(), "-o", o, s }, 1, "Kit-Datei" },
        { { "--state", text.getFullPathName(), "-o", o, s }, 1, "kein gespeicherter Zustand" },
        { { "-o", blocker.getChildFile("out.wav").getFullPathName(), s }, 1, "ließ sich nicht anlegen" },
        { { "--rate", "4000", "-o", o, s }, 2, "8000 bis 384000" },
        { { "--rate", "500000", "-o", o, s }, 2, "8000 bis 384000" },
        { { "--rate", "44100.5", "-o", o, s }, 2, "ganze Zahl" },
        { { "--kit", "7", "-o", o, s }, 2, "0 bis 4" },
        { { "--block", "0", "-o", o, s }, 2, "Blockgröße" },
        { { "--format", "mp3", "-o", o, s }, 2, "f32, s24 und s16" },
        { { "--frobnicate", "-o", o, s }, 2, "Unbekannte Option --frobnicate" },
        { { s }, 2, "mit -o" },
        { { "-o", o }, 2, "MIDI-Datei" },
        { { "-o", o, s, "--tail" }, 2, "--tail braucht einen Wert" },
        { { "--stems", folder.getChildFile("stems").getFullPathName(), "-o", o, s }, 2, "ohne -o" },
    };
    for (const auto& c : cases)
    {
        const auto run = runTool(c.arguments);
        const auto what = c.arguments.joinIntoString(" ");
        EXPECT_EQ(run.exitCode, c.exitCode) << what << "\n" << run.output;
        // The expected fragments contain umlauts, so they are decoded as UTF-8 before the search.
        EXPECT_TRUE(run.output.contains(juce::String::fromUTF8(c.message))) << what << "\n" << run.output;
        // The line's own ending is trimmed first; a newline found after that would start a second
        // line.
        EXPECT_EQ(run.output.trimEnd().indexOfChar('\n'), -1) << "one line: " << run.output;
        EXPECT_FALSE(out.exists()) << what;
        // Four entries are the inputs themselves: the song from SetUp(), the text file, the kit
        // file and the blocking file.
        EXPECT_EQ(
            folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories + juce::File::ignoreHiddenFiles, "*"), 4)
            << "nothing left beside the inputs: " << what;
        // The count above leaves hidden files out, so names beginning with a dot are looked for
        // separately.
        EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, false, ".*").size(), 0) << what;
    }
}

// The song strikes the bassdrum and the snare: their files and the main output's, and a line
// naming the pads left without one.
TEST_F(CommandLine, StemsAreTheMainOutputAndEachPadThatSounds)
{
    const auto stems = folder.getChildFile("stems");
    const auto run = runTool({ "--tail", "0.25", "--stems", stems.getFullPathName(), song.getFullPathName() });
    ASSERT_EQ(run.exitCode, 0) << run.output;

    juce::StringArray written;
    for (const auto& file : stems.findChildFiles(juce::File::findFiles, false))
        written.add(file.getFileName());
    // A folder lists its files in no guaranteed order, so the names are sorted before they are
    // joined.
    written.sort(false);
    // The main output is number 00 and a pad's number is its index plus one, which puts the snare,
    // index 2, at 03.
    EXPECT_EQ(written.joinIntoString("|"), "00 Haupt.wav|01 Bassdrum.wav|03 Snare.wav");
    EXPECT_TRUE(
        run.output.contains(juce::String::fromUTF8("Keine Datei für Pads, die nie erklingen: Rimshot, Klatschen")))
        << run.output;
    // Without --quiet the tool names the silent pads, and a pad that did sound must not be among
    // them.
    EXPECT_FALSE(run.output.contains("Bassdrum")) << run.output;
}

TEST_F(CommandLine, ExportsAKitFromAStateAndTheFactoryKitOverIt)
{
    TumbaloProcessor processor;
    processor.loadKit(2);
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    const auto stateFile = folder.getChildFile("state.bin");
    ASSERT_TRUE(stateFile.replaceWithData(state.getData(), state.getSize()));

    const auto kitFolder = folder.getChildFile("Export");
    auto run = runTool({ "--export-kit", kitFolder.getFullPathName(), "--state", stateFile.getFullPathName() });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(kitFolder.getChildFile(juce::String::fromUTF8(drum::kKitNames[2]) + ".sfz").existsAsFile())
        << run.output;
    EXPECT_TRUE(kitFolder.getChildFile("12 Kuhglocke.wav").existsAsFile());
    // For samplers: 24-bit unless --format says otherwise.
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(
        wav.createReaderFor(kitFolder.getChildFile("12 Kuhglocke.wav").createInputStream().release(), true));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->bitsPerSample, 24u);

    // State and kit number are given together, and the kit number wins. The folder still holds the
    // first export, so the proof is the SFZ file named after kit 4.
    run = runTool({ "--export-kit", kitFolder.getFullPathName(), "--state", stateFile.getFullPathName(), "--kit", "4",
                    "--quiet" });
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(kitFolder.getChildFile(juce::String::fromUTF8(drum::kKitNames[4]) + ".sfz").existsAsFile());
}
