#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <optional>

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

    bool isOpen() const { return writer != nullptr; }
    bool write(const float* left, const float* right, int samples);
    // Completes the file and puts it in place of the target.
    bool commit();
    // Some sample lay beyond full scale, which an integer format cuts off.
    bool clipped() const { return clipping; }

private:
    juce::TemporaryFile beside;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    bool integer;
    bool clipping = false;
};

// A whole buffer (one or two channels; one is written to both sides).
bool write(const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate, Format format);
} // namespace wavoutput
