/*
 * Renders single strikes into vectors through drum::renderStrike, supplies a silent record to
 * build test sounds on, and measures level and spectrum. The measurements read any float signal,
 * so they work on voice output and raw noise alike.
 */
#include "Measure.h"

#include <cmath>

namespace measure
{
Render renderVoice(const drum::PadParams& params, float sampleRate, long maxSamples, float velocity, float pitchRatio,
                   std::uint32_t seed)
{
    Render out;
    // The callback runs once per sample, so the four vectors stay equally long and one index
    // addresses the same moment in each.
    const auto length = drum::renderStrike(params, { sampleRate, velocity, pitchRatio, seed }, maxSamples,
                                           [&out](float l, float r, float s, const drum::Voice& voice) {
                                               out.left.push_back(l);
                                               out.right.push_back(r);
                                               out.room.push_back(s);
                                               out.frequency1.push_back(voice.frequency1);
                                           });
    out.ended = length.ended;
    return out;
}

drum::PadParams silentRecord()
{
    drum::PadParams p;
    p.oscLevel = 0.0f;
    p.noise = 0.0f;
    p.click = 0.0f;
    p.filterType = static_cast<drum::FilterType>(3); // unfiltered
    p.velocity = 0.0f;
    return p;
}

double powerAt(const std::vector<float>& signal, double sampleRate, double hz, std::size_t begin, std::size_t end)
{
    if (end == 0)
        end = signal.size();
    // A sine of amplitude A at hz gives about A * A / 4, so amplitude 1 reads 0.25. Over n samples
    // the resolution is about sampleRate / n: one second separates tones roughly 1 Hz apart.
    const double coeff = 2.0 * std::cos(2.0 * M_PI * hz / sampleRate);
    double s1 = 0.0, s2 = 0.0;
    for (std::size_t i = begin; i < end; ++i)
    {
        const double s0 = signal[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double n = static_cast<double>(end - begin);
    return (s1 * s1 + s2 * s2 - coeff * s1 * s2) / (n * n);
}

// Unlike powerAt, this gives an end of 0 no special meaning; end must lie above begin, or the
// division yields NaN.
double rms(const std::vector<float>& signal, std::size_t begin, std::size_t end)
{
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i)
        sum += static_cast<double>(signal[i]) * signal[i];
    return std::sqrt(sum / static_cast<double>(end - begin));
}
} // namespace measure
