/*
 * Writes a short stereo fixture in each of the three WAV formats and checks the file in three
 * independent ways: by its raw RIFF chunks, through libsndfile and through JUCE's own reader. The
 * fixture class writes and commits the file before each test body runs, and the current format
 * case supplies the expected header values and tolerance. Samples beyond full scale are expected
 * to survive in float and to be clamped in the integer formats.
 */
#include "render/WavOutput.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace
{
// A stereo fixture that shows each format's limits: both channels differ, a sample at -1 and one
// just under full scale, and in float one above it.
struct Written
{
    std::vector<float> left { 0.0f, 0.5f, -1.0f, 0.999f, -0.25f, 1.0e-3f, 0.75f };
    std::vector<float> right { 0.25f, -0.5f, 0.125f, -0.999f, 0.0f, -1.0e-3f, 1.5f };
    int frames() const { return static_cast<int>(left.size()); }
};

struct FormatCase
{
    wavoutput::Format format;
    int formatTag; // of the "fmt " chunk: 1 PCM, 3 IEEE float
    int bits;
    int sndfileSubtype;
    float tolerance; // one step of the integer formats
};

// Each row runs through each of the parameterised tests. A full step is allowed because positive
// full scale has no exact integer: 16 bits reach 32767/32768, one step below 1. Float must come
// back exactly.
const FormatCase kCases[] = {
    { wavoutput::Format::s24, 1, 24, SF_FORMAT_PCM_24, 1.0f / 8388608.0f + 1.0e-9f },
    { wavoutput::Format::s16, 1, 16, SF_FORMAT_PCM_16, 1.0f / 32768.0f + 1.0e-9f },
    { wavoutput::Format::f32, 3, 32, SF_FORMAT_FLOAT, 0.0f },
};

// Each byte goes through an unsigned type first, since a plain char may be negative and would
// smear its sign over the higher bits. The top byte is widened before the shift to keep it out of
// an int's sign bit. The bytes 44 AC 00 00 in hex give 44100.
std::uint32_t le32(const char* p)
{
    return static_cast<std::uint8_t>(p[0]) | static_cast<std::uint8_t>(p[1]) << 8
         | static_cast<std::uint8_t>(p[2]) << 16 | static_cast<std::uint32_t>(static_cast<std::uint8_t>(p[3])) << 24;
}
int le16(const char* p) { return static_cast<std::uint8_t>(p[0]) | static_cast<std::uint8_t>(p[1]) << 8; }

// The file's chunks by name, read from the RIFF layout itself.
std::map<std::string, std::string> chunksOf(const juce::MemoryBlock& data)
{
    std::map<std::string, std::string> chunks;
    const auto* bytes = static_cast<const char*>(data.getData());
    // Too short or not a WAVE file gives an empty map, which fails the callers' check for the
    // chunks they need.
    if (data.getSize() < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return chunks;
    // The RIFF size leaves out its own field and the four-letter tag before it, eight bytes
    // together.
    EXPECT_EQ(le32(bytes + 4), data.getSize() - 8) << "the RIFF size is the file's";
    for (std::size_t at = 12; at + 8 <= data.getSize();)
    {
        const auto size = le32(bytes + at + 4);
        // A chunk that claims more than the file holds is cut at the end of the data, so a wrong
        // size shows up in the size checks. If a name occurs twice, the later chunk replaces the
        // earlier one.
        chunks[std::string(bytes + at, 4)] = std::string(bytes + at + 8,
                                                         std::min<std::size_t>(size, data.getSize() - at - 8));
        // Chunks start on even offsets, so an odd size is followed by one pad byte that the size
        // doesn't count. A chunk of 21 bytes moves on by 8 + 21 + 1 = 30.
        at += 8 + size + (size & 1);
    }
    return chunks;
}

class WavFormats : public testing::TestWithParam<FormatCase>
{
protected:
    Written written;
    juce::TemporaryFile target { ".wav" };

    // The writer goes out of scope at the end, so it is gone before a test opens the file.
    void SetUp() override
    {
        wavoutput::Writer writer(target.getFile(), 44100.0, GetParam().format);
        // In two parts, as a song is written block by block.
        ASSERT_TRUE(writer.write(written.left.data(), written.right.data(), 3));
        ASSERT_TRUE(writer.write(written.left.data() + 3, written.right.data() + 3, written.frames() - 3));
        ASSERT_TRUE(writer.commit());
    }

    // What each format keeps of a written sample: float all of it, integers up to full scale.
    float expected(float x) const
    {
        return GetParam().format == wavoutput::Format::f32 ? x : std::clamp(x, -1.0f, 1.0f);
    }
};
} // namespace

TEST_P(WavFormats, TheHeaderIsTheStandardOneForTheFormat)
{
    juce::MemoryBlock data;
    ASSERT_TRUE(target.getFile().loadFileAsData(data));
    const auto chunks = chunksOf(data);
    // Both must be present before the lookups below, which throw on a missing name.
    ASSERT_TRUE(chunks.count("fmt ") && chunks.count("data"));
    const auto& fmt = chunks.at("fmt ");
    ASSERT_GE(fmt.size(), 16u);
    EXPECT_EQ(le16(fmt.data()), GetParam().formatTag);
    EXPECT_EQ(le16(fmt.data() + 2), 2);
    EXPECT_EQ(le32(fmt.data() + 4), 44100u);
    EXPECT_EQ(le16(fmt.data() + 14), GetParam().bits);
    // Bytes per second: 44100 frames of two samples make 264600 at 24 bits.
    EXPECT_EQ(le32(fmt.data() + 8), 44100u * 2u * static_cast<unsigned>(GetParam().bits / 8));
    // Seven stereo frames take 42 bytes at 24 bits, 28 at 16 and 56 in float.
    EXPECT_EQ(chunks.at("data").size(), static_cast<std::size_t>(written.frames() * 2 * GetParam().bits / 8));
    if (GetParam().formatTag == 3)
    {
        // Non-PCM data: the extended "fmt " (cbSize) and a "fact" chunk holding the frame count.
        ASSERT_EQ(fmt.size(), 18u);
        EXPECT_EQ(le16(fmt.data() + 16), 0);
        ASSERT_TRUE(chunks.count("fact"));
        ASSERT_EQ(chunks.at("fact").size(), 4u);
        EXPECT_EQ(le32(chunks.at("fact").data()), static_cast<std::uint32_t>(written.frames()));
    }
}

TEST_P(WavFormats, LibsndfileReadsTheSamplesBack)
{
    SF_INFO info {};
    SNDFILE* file = sf_open(target.getFile().getFullPathName().toRawUTF8(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | GetParam().sndfileSubtype);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 44100);
    ASSERT_EQ(info.frames, written.frames());
    std::vector<float> interleaved(static_cast<std::size_t>(2 * written.frames()));
    // Scales integer samples to the range of -1 to 1, so one comparison serves all three formats.
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    ASSERT_EQ(sf_readf_float(file, interleaved.data(), info.frames), info.frames);
    sf_close(file);
    for (std::size_t i = 0; i < written.left.size(); ++i)
    {
        EXPECT_NEAR(interleaved[2 * i], expected(written.left[i]), GetParam().tolerance) << i;
        EXPECT_NEAR(interleaved[2 * i + 1], expected(written.right[i]), GetParam().tolerance) << i;
    }
}

TEST_P(WavFormats, TheFrameworksReaderReadsTheSamplesBack)
{
    juce::WavAudioFormat format;
    // The reader takes over the stream, and the flag has the stream deleted if no reader can be
    // made.
    std::unique_ptr<juce::AudioFormatReader> reader(
        format.createReaderFor(target.getFile().createInputStream().release(), true));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->sampleRate, 44100.0);
    EXPECT_EQ(reader->numChannels, 2u);
    EXPECT_EQ(static_cast<int>(reader->bitsPerSample), GetParam().bits);
    EXPECT_EQ(reader->usesFloatingPointData, GetParam().formatTag == 3);
    ASSERT_EQ(reader->lengthInSamples, written.frames());
    juce::AudioBuffer<float> read(2, written.frames());
    ASSERT_TRUE(reader->read(&read, 0, written.frames(), 0, true, true));
    for (int i = 0; i < written.frames(); ++i)
    {
        const auto index = static_cast<std::size_t>(i);
        EXPECT_NEAR(read.getSample(0, i), expected(written.left[index]), GetParam().tolerance) << i;
        EXPECT_NEAR(read.getSample(1, i), expected(written.right[index]), GetParam().tolerance) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(EachFormat, WavFormats, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FormatCase>& testCase) {
                             // The format's name becomes part of the test name, so names must be
                             // unique and hold only characters that GoogleTest accepts.
                             return std::string(wavoutput::nameOf(testCase.param.format));
                         });
