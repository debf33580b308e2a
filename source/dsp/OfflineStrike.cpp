/*
 * Starts a caller-owned voice on one strike, whose samples renderStrike then pulls.
 */
#include "dsp/OfflineStrike.h"

namespace drum
{
void startStrike(Voice& voice, const PadParams& params, const StrikeSetup& setup)
{
    voice.sampleRate = setup.sampleRate;
    voice.start(0, params, setup.velocity, setup.pitchRatio, setup.seed, 1);
}
} // namespace drum
