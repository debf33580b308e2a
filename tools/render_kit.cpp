// Strikes each pad of the first factory kit once, at full velocity and 48 kHz, renders it until it
// ends by itself and prints its length and peak.
#include "dsp/OfflineStrike.h"
#include "kit/FactoryKits.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

int main()
{
    const drum::StrikeSetup setup;
    std::printf("Kit \"%s\", one strike per pad at %.0f Hz\n", drum::kKitNames[0],
                static_cast<double>(setup.sampleRate));
    std::printf("%-12s %9s %9s %10s\n", "pad", "samples", "ms", "peak dBFS");

    for (int pad = 0; pad < drum::kNumPads; ++pad)
    {
        float peak = 0.0f;
        const auto length = drum::renderStrike(drum::factoryPad(0, pad), setup, LONG_MAX,
                                               [&peak](float left, float right, float, const drum::Voice&) {
                                                   peak = std::max({ peak, std::fabs(left), std::fabs(right) });
                                               });
        const double peakDb = 20.0 * std::log10(std::max(static_cast<double>(peak), 1e-9));
        std::printf("%-12s %9ld %9.1f %10.1f\n", drum::kPads[pad].name, length.samples,
                    1000.0 * static_cast<double>(length.samples) / static_cast<double>(setup.sampleRate), peakDb);
    }
    return 0;
}
