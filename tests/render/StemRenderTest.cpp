// Stems: each output of the multi-output edition as a file of its own, against the edition itself
// and against the stereo render.
#include "SmfBytes.h"

#include "kit/PadCatalogue.h"
#include "plugin/TumbaloProcessor.h"
#include "render/KitExport.h"
#include "render/SongRender.h"
#include "render/StemRender.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr double kTail = 1.0;
// Channels 0 and 1 are the main pair, and pad p follows at 2 + 2p and the channel after it.
constexpr int kOutputs = 2 + 2 * drum::kNumPads;

// One tick is one sample at 48 kHz (480 ticks per quarter at 10 000 µs per quarter).
struct Placed
{
    std::uint32_t sample;
    std::uint8_t note, velocity;
};

// The bassdrum, the snare twice and the closed hi-hat; nothing else sounds.
const std::vector<Placed> kNotes = { { 0, 36, 127 }, { 700, 38, 100 }, { 1300, 42, 90 }, { 1301, 38, 60 } };
// In samples, like the notes. With the one-second tail a render is 4000 + 48000 = 52000 samples
// long.
constexpr std::uint32_t kSongEnd = 4000;

std::vector<std::uint8_t> songFile()
{
    SmfTrack track;
    track.tempo(0, 10000);
    std::uint32_t at = 0;
    // The track wants the distance from the previous note, here 0, 700, 600 and 1, and 2699 to the
    // end. The subtraction is unsigned, so the notes must stay in ascending order.
    for (const auto& n : kNotes)
    {
        track.event(n.sample - at, { 0x99, n.note, n.velocity });
        at = n.sample;
    }
    track.end(kSongEnd - at);
    return smfFile(0, 480, { track });
}

midisong::Song song()
{
    const auto file = songFile();
    auto reading = midisong::read(file.data(), file.size());
    EXPECT_TRUE(reading.song) << reading.refusal;
    // A refused file has already been recorded as a failure; an empty song lets the test go on
    // without reading a missing value.
    return reading.song.value_or(midisong::Song {});
}

// Gives an empty buffer when the file can't be read or isn't stereo, which the length checks in
// the tests then catch.
juce::AudioBuffer<float> readWav(const juce::File& file)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader(format.createReaderFor(file.createInputStream().release(), true));
    juce::AudioBuffer<float> audio;
    if (reader == nullptr || reader->numChannels != 2)
        return audio;
    audio.setSize(2, static_cast<int>(reader->lengthInSamples));
    reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

// The multi-output edition as a host drives it, every pad on its own output, each note at its sample.
juce::AudioBuffer<float> multiOutputs(int length)
{
    TumbaloProcessor processor(Edition::multiOutput);
    // Set before the processor is prepared, so that the pads are on their own outputs from the
    // first block.
    processor.getOutputAssignment().setAll(true);
    processor.prepareToPlay(kRate, kBlock);
    juce::AudioBuffer<float> whole(kOutputs, length), block(kOutputs, kBlock);
    for (int start = 0; start < length; start += kBlock)
    {
        juce::MidiBuffer midi;
        for (const auto& n : kNotes)
            if (static_cast<int>(n.sample) >= start && static_cast<int>(n.sample) < start + kBlock)
                midi.addEvent(juce::MidiMessage::noteOn(10, n.note, n.velocity), static_cast<int>(n.sample) - start);
        processor.processBlock(block, midi);
        // The last block is cut to what is left: at 52000 samples it starts at 51712 and gives
        // 288.
        for (int c = 0; c < kOutputs; ++c)
            whole.copyFrom(c, start, block, c, 0, std::min(kBlock, length - start));
    }
    return whole;
}

// Each test gets a folder of its own, deleted with its contents afterwards. The temporary file
// only lends its unused name, so it must be declared before the folder that takes its path.
class StemRenderTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    // Uses a new processor for each render, so no sound carries over. Float files keep the samples
    // exact enough to compare for equality.
    stemrender::Result renderStems()
    {
        TumbaloProcessor processor(Edition::multiOutput);
        return stemrender::render(processor, song(), { kRate, kBlock, kTail }, folder, wavoutput::Format::f32);
    }

    const juce::TemporaryFile temporary;
    const juce::File folder = temporary.getFile();
};

// Returns the index of the first unequal sample, or -1 if there is none. The left side is searched
// to its end before the right. Only the file's own length is covered, so an empty file would count
// as equal; callers check the length first.
int firstDifference(const juce::AudioBuffer<float>& file, const juce::AudioBuffer<float>& outputs, int firstChannel)
{
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < file.getNumSamples(); ++i)
            if (file.getSample(side, i) != outputs.getSample(firstChannel + side, i))
                return i;
    return -1;
}
} // namespace

TEST_F(StemRenderTest, EachFileIsWhatTheMultiOutputEditionPutsOnItsOutput)
{
    const auto result = renderStems();
    ASSERT_TRUE(result.problem.isEmpty()) << result.problem;
    const int length = static_cast<int>(kSongEnd + kTail * kRate);
    ASSERT_EQ(result.samples, length);
    const auto outputs = multiOutputs(length);

    const auto main = readWav(folder.getChildFile(stemrender::mainFileName()));
    ASSERT_EQ(main.getNumSamples(), length);
    EXPECT_EQ(firstDifference(main, outputs, 0), -1);
    // No pad plays on the main pair here, so a silent file would mean that the room is missing.
    EXPECT_GT(main.getMagnitude(0, length), 0.0f) << "the room";

    // One bit for each pad that the notes strike. The snare is struck twice but has one bit and
    // one file.
    const std::uint32_t struck = (1u << drum::bassdrum) | (1u << drum::snare) | (1u << drum::hihatClosed);
    EXPECT_EQ(result.padsWithFiles, struck);
    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        const auto file = folder.getChildFile(kitexport::padFileName(pad));
        if ((struck & (1u << pad)) == 0)
        {
            EXPECT_FALSE(file.exists()) << file.getFileName() << ": a pad that never sounds gets no file";
            continue;
        }
        const auto stem = readWav(file);
        ASSERT_EQ(stem.getNumSamples(), length) << file.getFileName();
        EXPECT_EQ(firstDifference(stem, outputs, 2 + 2 * pad), -1) << file.getFileName();
        // Two silent buffers would also be equal, so the stem must be heard as well.
        EXPECT_GT(stem.getMagnitude(0, length), 0.01f) << file.getFileName();
    }
}

// Clipped signals don't add up directly: 0.3 and 0.2 come from 0.3095 and 0.2027, whose sum clips
// to 0.4717 rather than 0.5. Each file is therefore taken back through the inverse before summing.
TEST_F(StemRenderTest, TheFilesAddUpToTheStereoRenderAheadOfTheSoftClip)
{
    const auto result = renderStems();
    ASSERT_EQ(result.problem, "");
    std::vector<juce::AudioBuffer<float>> files { readWav(folder.getChildFile(stemrender::mainFileName())) };
    for (int pad = 0; pad < drum::kNumPads; ++pad)
        if ((result.padsWithFiles & (1u << pad)) != 0)
            files.push_back(readWav(folder.getChildFile(kitexport::padFileName(pad))));

    TumbaloProcessor stereo;
    juce::AudioBuffer<float> mix(2, 0);
    songrender::render(stereo, song(), { kRate, kBlock, kTail }, [&mix](const float* l, const float* r, int n) {
        const int at = mix.getNumSamples();
        // The final argument keeps what has been gathered so far while the buffer grows by one
        // block.
        mix.setSize(2, at + n, true);
        mix.copyFrom(0, at, l, n);
        mix.copyFrom(1, at, r, n);
        return true;
    });
    // Must hold before the loops below, which index the files by the length of the mix.
    ASSERT_EQ(mix.getNumSamples(), result.samples);

    // The soft clip is tanh; its inverse gives back what went into it.
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < mix.getNumSamples(); ++i)
        {
            float sum = 0.0f;
            for (const auto& file : files)
                sum += std::atanh(file.getSample(side, i));
            const float expected = std::atanh(mix.getSample(side, i));
            // The inverse magnifies rounding errors near full scale, so the tolerance grows with
            // the value: at 2.0 it is 0.00021.
            ASSERT_NEAR(sum, expected, 1.0e-5f + 1.0e-4f * std::fabs(expected)) << "side " << side << " sample " << i;
        }
    EXPECT_GT(mix.getMagnitude(0, mix.getNumSamples()), 0.1f);
}

TEST_F(StemRenderTest, AFolderThatCannotBeMadeIsTold)
{
    // A plain file stands where the parent folder would have to be, so the stem folder below it
    // can't be created.
    const auto blocker = folder.getChildFile("file");
    ASSERT_TRUE(blocker.replaceWithText("x"));
    TumbaloProcessor processor(Edition::multiOutput);
    const auto result = stemrender::render(processor, song(), { kRate, kBlock, kTail }, blocker.getChildFile("stems"),
                                           wavoutput::Format::f32);
    EXPECT_EQ(result.samples, -1);
    EXPECT_TRUE(result.problem.contains("stems")) << result.problem;
}
