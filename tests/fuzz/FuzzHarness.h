#pragma once

// Shared by the fuzz targets: one processor for the whole run (JUCE initialised once) and the
// check that every output sample is finite and within [-1, 1].
#include "plugin/TumbaloProcessor.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

struct FuzzEnvironment
{
    juce::ScopedJuceInitialiser_GUI* juce = nullptr;
    TumbaloProcessor* processor = nullptr;
};

// Made on first use and torn down by an exit handler registered after JUCE's own function-local
// statics exist, so the processor and JUCE are gone before those statics are destroyed.
inline FuzzEnvironment& fuzzEnvironment()
{
    static FuzzEnvironment environment = [] {
        FuzzEnvironment e;
        e.juce = new juce::ScopedJuceInitialiser_GUI();
        e.processor = new TumbaloProcessor();
        std::atexit([] {
            delete fuzzEnvironment().processor;
            delete fuzzEnvironment().juce;
        });
        return e;
    }();
    return environment;
}

inline TumbaloProcessor& fuzzedProcessor() { return *fuzzEnvironment().processor; }

inline void requireSoundOutput(const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float v = buffer.getSample(c, i);
            if (!std::isfinite(v) || std::fabs(v) > 1.0f)
                std::abort(); // the fuzzer reports this input
        }
}
