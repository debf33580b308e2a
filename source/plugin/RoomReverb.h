#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// The processor's room: the framework's reverb (eight parallel combs and four series all-passes
// per side, settings gliding over 10 ms), transcribed with what the framework keeps private made
// visible: how loud anything it still holds is, and whether its settings still glide. One step is
// left out: the framework rounds every stored value through +0.1 and -0.1 to keep denormals away,
// which the processor's flush-to-zero does already; that rounding kept a hum of about -111 dBFS
// circulating for ever after the first strike. Without it a tail decays for real and can end.
class RoomReverb
{
public:
    RoomReverb();

    const juce::Reverb::Parameters& getParameters() const noexcept { return parameters; }
    void setParameters(const juce::Reverb::Parameters& newParameters);
    void setSampleRate(double sampleRate);
    // Empties every delay line and filter memory.
    void reset() noexcept;

    // Adds nothing of the dry signal beyond the dry level: as the framework's processStereo.
    void processStereo(float* left, float* right, int numSamples) noexcept;

    // The largest magnitude held anywhere in the delay lines and filter memories.
    float largestHeld() const noexcept;
    // A setting still moving towards its target: the next samples depend on how many pass.
    bool isGliding() const noexcept;

private:
    class Comb
    {
    public:
        void setSize(int size);
        void clear() noexcept;
        float process(float input, float damp, float feedbackLevel) noexcept;
        float largestHeld() const noexcept;

    private:
        std::vector<float> buffer;
        int index = 0;
        float last = 0.0f;
    };

    class AllPass
    {
    public:
        void setSize(int size);
        void clear() noexcept;
        float process(float input) noexcept;
        float largestHeld() const noexcept;

    private:
        std::vector<float> buffer;
        int index = 0;
    };

    void updateDamping() noexcept;

    static constexpr int kCombs = 8, kAllPasses = 4, kSides = 2;

    juce::Reverb::Parameters parameters;
    float gain = 0.015f;
    Comb comb[kSides][kCombs];
    AllPass allPass[kSides][kAllPasses];
    juce::SmoothedValue<float> damping, feedback, dryGain, wetGain1, wetGain2;
};
