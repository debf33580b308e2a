/*
 * Streams stereo blocks into a temporary file that commit() swaps in for the target. The
 * constructor opens one of two sinks: JUCE's WAV writer for the integer formats, or a plain file
 * stream for float. If neither opens, write() and commit() return false. The float header goes out
 * twice, first with a frame count of zero to reserve its bytes, then in commit() with the count
 * that write() has added up. The sink is closed before the swap, so a Writer commits once.
 */
#include "render/WavOutput.h"

#include <cmath>
#include <cstdint>

namespace wavoutput
{
namespace
{
int bitsOf(Format format) { return format == Format::s16 ? 16 : format == Format::s24 ? 24 : 32; }

// The float file's header: RIFF, "fmt " with the extension size (18 bytes, WAVE_FORMAT_IEEE_FLOAT),
// "fact" with the frame count, as every non-PCM WAV must have, then the data chunk's header.
constexpr int kFloatHeaderBytes = 12 + 8 + 18 + 8 + 4 + 8;
constexpr int kChannels = 2;
constexpr int kFloatFrameBytes = kChannels * 4;
} // namespace

std::optional<Format> formatNamed(const juce::String& name)
{
    for (const auto format : { Format::f32, Format::s24, Format::s16 })
        if (name == nameOf(format))
            return format;
    return std::nullopt;
}

const char* nameOf(Format format) { return format == Format::s16 ? "s16" : format == Format::s24 ? "s24" : "f32"; }

Writer::Writer(const juce::File& target, double sampleRate, Format format)
    : beside(target, juce::TemporaryFile::useHiddenFile), rate(sampleRate)
{
    auto stream = std::make_unique<juce::FileOutputStream>(beside.getFile());
    if (!stream->openedOk())
        return;
    if (format == Format::f32)
    {
        floatStream = std::move(stream);
        // With `frames` still 0 this puts down the header of an empty file; the samples then
        // follow right behind its 58 bytes.
        if (!writeFloatHeader())
            floatStream.reset();
        return;
    }
    juce::WavAudioFormat wav;
    // createWriterFor takes over the stream only when it succeeds. On failure `stream` still owns
    // it and deletes it on return.
    integerWriter.reset(wav.createWriterFor(stream.get(), sampleRate, kChannels, bitsOf(format), {}, 0));
    if (integerWriter != nullptr)
        stream.release(); // the writer owns it now
}

// Both sinks are declared after `beside` and so are destroyed before it: the file is closed by the
// time the temporary deletes it.
Writer::~Writer() = default; // an uncommitted file is deleted with the temporary

bool Writer::writeFloatHeader()
{
    // Eight bytes a frame: 48000 frames give 384000 data bytes and a RIFF size of 384050, which
    // leaves out the file's first eight bytes.
    const auto dataBytes = static_cast<std::uint64_t>(frames) * kFloatFrameBytes;
    if (dataBytes > 0xffffffffu - kFloatHeaderBytes)
        return false; // beyond what a RIFF file can hold
    auto& out = *floatStream;
    const auto bytes = static_cast<int>(dataBytes);
    const auto sampleRate = static_cast<int>(rate);
    return out.setPosition(0) && out.write("RIFF", 4) && out.writeInt(kFloatHeaderBytes - 8 + bytes)
        && out.write("WAVE", 4) && out.write("fmt ", 4) && out.writeInt(18)
        && out.writeShort(3) // WAVE_FORMAT_IEEE_FLOAT
        && out.writeShort(kChannels) && out.writeInt(sampleRate) && out.writeInt(sampleRate * kFloatFrameBytes)
        && out.writeShort(kFloatFrameBytes) && out.writeShort(32) && out.writeShort(0) // no further extension
        && out.write("fact", 4) && out.writeInt(4) && out.writeInt(static_cast<int>(frames)) && out.write("data", 4)
        && out.writeInt(bytes);
}

bool Writer::write(const float* left, const float* right, int samples)
{
    if (integerWriter != nullptr)
    {
        // Stops looking at the first sample beyond full scale, as the flag is never cleared;
        // exactly 1.0 does not count. The float path leaves it false.
        for (int i = 0; i < samples && !clipping; ++i)
            clipping = std::fabs(left[i]) > 1.0f || std::fabs(right[i]) > 1.0f;
        const float* channels[] = { left, right };
        return integerWriter->writeFromFloatArrays(channels, kChannels, samples);
    }
    if (floatStream == nullptr)
        return false;
    interleaved.resize(static_cast<std::size_t>(samples) * kChannels);
    for (int i = 0; i < samples; ++i)
    {
        interleaved[static_cast<std::size_t>(2 * i)] = juce::ByteOrder::swapIfBigEndian(left[i]);
        interleaved[static_cast<std::size_t>(2 * i + 1)] = juce::ByteOrder::swapIfBigEndian(right[i]);
    }
    frames += samples;
    return floatStream->write(interleaved.data(), interleaved.size() * sizeof(float));
}

bool Writer::commit()
{
    if (integerWriter != nullptr)
    {
        if (!integerWriter->flush())
            return false;
        integerWriter.reset(); // closes the file with its final header
    }
    else if (floatStream != nullptr)
    {
        bool complete = writeFloatHeader();
        floatStream->flush();
        // The stream buffers, so a full disk may show only after the flush; without this check a
        // short file could replace the target.
        complete = complete && floatStream->getStatus().wasOk();
        floatStream.reset();
        if (!complete)
            return false;
    }
    else
        return false;
    return beside.overwriteTargetFileWithTemporary();
}

bool write(const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate, Format format)
{
    Writer writer(target, sampleRate, format);
    const float* left = audio.getReadPointer(0);
    // A mono buffer supplies channel 0 for both sides, so the buffer needs at least one channel.
    const float* right = audio.getReadPointer(audio.getNumChannels() > 1 ? 1 : 0);
    return writer.write(left, right, audio.getNumSamples()) && writer.commit();
}
} // namespace wavoutput
