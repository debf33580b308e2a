#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>
#include <vector>

// Stereo WAV files, written beside their target and moved into place only once complete, so a
// failed or stopped write never leaves a partial file.
namespace wavoutput
{
enum class Format
{
    f32, // 32-bit float: every sample exactly as rendered, also above full scale
    s24,
    s16
};

// "f32", "s24" or "s16".
std::optional<Format> formatNamed(const juce::String& name);
const char* nameOf(Format format);

class Writer
{
public:
    Writer(const juce::File& target, double sampleRate, Format format);
    ~Writer();

    bool isOpen() const { return integerWriter != nullptr || floatStream != nullptr; }
    bool write(const float* left, const float* right, int samples);
    // Completes the file and puts it in place of the target.
    bool commit();
    // Some sample lay beyond full scale, which an integer format cuts off.
    bool clipped() const { return clipping; }

private:
    bool writeFloatHeader();

    juce::TemporaryFile beside;
    // Integer samples go through the framework's writer. Its float header is the short one that
    // many samplers and tools refuse, so float files are written here with the standard header.
    std::unique_ptr<juce::AudioFormatWriter> integerWriter;
    std::unique_ptr<juce::FileOutputStream> floatStream;
    std::vector<float> interleaved;
    double rate;
    long long frames = 0;
    bool clipping = false;
};

// A whole buffer (one or two channels; one is written to both sides).
bool write(const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate, Format format);
} // namespace wavoutput
