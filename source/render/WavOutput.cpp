#include "render/WavOutput.h"

#include <cmath>

namespace wavoutput
{
namespace
{
int bitsOf(Format format) { return format == Format::s16 ? 16 : format == Format::s24 ? 24 : 32; }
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
    : beside(target, juce::TemporaryFile::useHiddenFile), integer(format != Format::f32)
{
    auto stream = std::make_unique<juce::FileOutputStream>(beside.getFile());
    if (!stream->openedOk())
        return;
    juce::WavAudioFormat wav; // 32 bits are written as float
    writer.reset(wav.createWriterFor(stream.get(), sampleRate, 2, bitsOf(format), {}, 0));
    if (writer != nullptr)
        stream.release(); // the writer owns it now
}

Writer::~Writer() = default; // an uncommitted file is deleted with the temporary

bool Writer::write(const float* left, const float* right, int samples)
{
    if (writer == nullptr)
        return false;
    if (integer)
        for (int i = 0; i < samples && !clipping; ++i)
            clipping = std::fabs(left[i]) > 1.0f || std::fabs(right[i]) > 1.0f;
    const float* channels[] = { left, right };
    return writer->writeFromFloatArrays(channels, 2, samples);
}

bool Writer::commit()
{
    if (writer == nullptr || !writer->flush())
        return false;
    writer.reset(); // closes the file with its final header
    return beside.overwriteTargetFileWithTemporary();
}

bool write(const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate, Format format)
{
    Writer writer(target, sampleRate, format);
    const float* left = audio.getReadPointer(0);
    const float* right = audio.getReadPointer(audio.getNumChannels() > 1 ? 1 : 0);
    return writer.write(left, right, audio.getNumSamples()) && writer.commit();
}
} // namespace wavoutput
