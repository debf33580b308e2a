#pragma once

#include "dsp/LinearGlide.h"

#include <vector>

namespace drum
{
// A reverb's settings, each 0..1, with the framework's defaults.
struct RoomSettings
{
    float roomSize = 0.5f;
    float damping = 0.5f;
    float wetLevel = 0.33f;
    float dryLevel = 0.4f;
    float width = 1.0f;
    float freezeMode = 0.0f; // frozen from 0.5 on: the room holds what it has for ever
};

// The shared room: the framework's reverb (eight parallel combs and four series all-passes
// per side, settings gliding over 10 ms), transcribed with what the framework keeps private made
// visible: how loud anything it still holds is, and whether its settings still glide. One step is
// left out: the framework rounds every stored value through +0.1 and -0.1 to keep denormals away,
// which the audio thread's flush-to-zero does already; that rounding kept a hum of about -111 dBFS
// circulating for ever after the first strike. Without it a tail decays for real and can end.
class RoomReverb
{
public:
    RoomReverb();

    const RoomSettings& getParameters() const noexcept { return parameters; }
    void setParameters(const RoomSettings& newParameters);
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
    // A comb's or an all-pass's memory, read and then written at the same place each sample: a
    // value comes back one full length after it went in. A run that stops at the end of the buffer
    // therefore reads only values written before it, and can be swept in one go.
    struct Delay
    {
        std::vector<float> buffer;
        int index = 0;

        void setSize(int length);
        void clear() noexcept;
        int size() const noexcept { return static_cast<int>(buffer.size()); }
        int untilWrap() const noexcept { return size() - index; }
        void advance(int n) noexcept { index = index + n == size() ? 0 : index + n; }
        float largestHeld() const noexcept;
    };

    struct Comb
    {
        Delay delay;
        float last = 0.0f; // the damping filter's memory
    };

    // How many samples go through the delay lines together; bounds the scratch arrays on the stack.
    static constexpr int kRun = 256;
    static constexpr int kCombs = 8, kAllPasses = 4, kSides = 2;

    // The settings of each sample of a run.
    struct RunSettings
    {
        float damp[kRun], feedback[kRun], dry[kRun], wet1[kRun], wet2[kRun];
    };

    void updateDamping() noexcept;
    // Fills in the settings of the next `n` samples, or, returning false, of the first alone when
    // none of them moves.
    bool glide(RunSettings& settings, int n) noexcept;

    // A run of at most kRun samples, as each vector path builds it (RoomReverb.cpp).
    struct Runs;
    using Run = void (*)(RoomReverb& room, float* left, float* right, int n) noexcept;
    Run run = nullptr; // the path in use when the rate was set

    RoomSettings parameters;
    float gain = 0.015f;
    Comb comb[kSides][kCombs];
    Delay allPass[kSides][kAllPasses];
    LinearGlide damping, feedback, dryGain, wetGain1, wetGain2;
};
} // namespace drum
