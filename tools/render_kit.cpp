// Strikes each pad of the first factory kit once, at full velocity and 48 kHz, renders it until it
// ends by itself and prints its length and peak.
#include "dsp/FactoryKits.h"
#include "dsp/Voice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

int main()
{
    constexpr float kSampleRate = 48000.0f;
    constexpr std::uint32_t kSeed = 3279777354u; // the engine's first seed

    std::printf("Kit \"%s\", one strike per pad at %.0f Hz\n", drum::kKitNames[0], static_cast<double>(kSampleRate));
    std::printf("%-12s %9s %9s %10s\n", "pad", "samples", "ms", "peak dBFS");

    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        drum::Voice voice;
        voice.sampleRate = kSampleRate;
        voice.start(pad, drum::factoryPad(0, pad), 1.0f, 1.0f, kSeed, 1);

        long length = 0;
        float peak = 0.0f;
        while (voice.active)
        {
            float left, right, room;
            voice.nextSample(left, right, room);
            peak = std::max({ peak, std::fabs(left), std::fabs(right) });
            ++length;
        }
        const double peakDb = 20.0 * std::log10(std::max(static_cast<double>(peak), 1e-9));
        std::printf("%-12s %9ld %9.1f %10.1f\n", drum::kPads[pad].name, length, 1000.0 * static_cast<double>(length) / kSampleRate, peakDb);
    }
    return 0;
}
