/*
 * Draws each new setting from one random stream, so the same generator state and input give the
 * same sound. A draw can be conditional: a setting that ends up at 0 skips its second draw, so
 * adding, removing or reordering lines changes every later value.
 */
#include "gui/PadRandomizer.h"

#include <cmath>

drum::PadParams rollPad(juce::Random& random, drum::PadParams p)
{
    auto u = [&random] { return random.nextFloat(); };
    // a × r^u: a log-uniform spread from a towards a × r.
    auto spread = [&u](float a, float r) { return a * std::pow(r, u()); };

    p.wave1 = static_cast<drum::Wave>(random.nextInt(4));
    p.wave2 = static_cast<drum::Wave>(random.nextInt(4));
    // From 35 up to 1200, evenly spread over octaves rather than over hertz.
    p.pitch = spread(35.0f, 34.285713f);
    p.pitchEnv = u() < 0.7f ? 36.0f * u() : 0.0f;
    p.pitchDecay = spread(0.005f, 50.0f);
    p.oscLevel = u() < 0.2f ? 0.0f : 0.5f + 0.5f * u();
    // Whole steps from -12 to 24: a draw of 0.5 gives 18 - 12 = 6.
    p.detune = static_cast<float>(juce::roundToInt(36.0f * u() - 12.0f));
    p.mix = 0.7f * u();
    p.fm = u() < 0.4f ? 0.7f * u() : 0.0f;
    p.ring = u() < 0.3f ? 0.8f * u() : 0.0f;
    p.noiseType = static_cast<drum::NoiseType>(random.nextInt(4));
    p.noise = u() < 0.4f ? 0.0f : 0.2f + 0.8f * u();
    if (p.oscLevel == 0.0f)
        p.noise = 1.0f; // a pad without oscillators always has noise
    p.noiseColour = 0.2f + 0.7f * u();
    p.noiseDecay = spread(0.03f, 26.666668f);
    p.click = 0.5f * u();
    p.filterType = static_cast<drum::FilterType>(random.nextInt(3));
    // The type must be rolled first, as it picks the range: 100 to 6000 for a highpass, 400 to
    // 14000 otherwise.
    p.cutoff = p.filterType == drum::FilterType::highpass ? spread(100.0f, 60.0f) : spread(400.0f, 35.0f);
    p.resonance = 0.7f * u();
    p.filterEnv = u() < 0.5f ? u() - 0.4f : 0.0f;
    p.filterDecay = spread(0.01f, 40.0f);
    p.attack = u() < 0.85f ? 0.0f : spread(0.002f, 25.0f);
    p.decay = spread(0.05f, 24.0f);
    p.drive = u() < 0.5f ? 0.6f * u() : 0.0f;
    return p;
}
