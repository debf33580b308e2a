#pragma once

// The running state of a voice, all that rendering it changes, declared once for W lanes: W = 1 is
// one voice (Voice holds one, in floats), 8 or 16 are voices side by side in vectors (a group of
// VoiceLanes holds one, gathered from its voices and written back into them over the same lists).
#include "dsp/LaneMath.h"

// The envelopes, the choke and the time, in the order one sample's step takes them.
// clang-format off
#define TUMBALO_VOICE_ENVELOPES(X) \
    X(attackLevel) X(ampEnv) X(noiseEnv) X(pitchEnv) X(filterEnv) X(clickEnv) X(chokeGain) X(time)
// The rest of the running state that is one value per voice: the oscillators' phases, the noise's
// filters and crackle, the filter's state, and the phase increments and filter coefficients with
// the frequency and cutoff they were computed for (a negative key forces the next computation).
#define TUMBALO_VOICE_RUNNING_VALUES(X)                                                            \
    X(phase1) X(phase2) X(noiseLowpass) X(crackleLevel) X(metalLowpass) X(svfState1) X(svfState2) \
    X(frequencyKey) X(phaseIncrement1) X(phaseIncrement2) X(cutoffKey) X(svfA1) X(svfA2) X(svfA3)
// clang-format on

namespace drum
{
template <int W>
struct EnvelopeState
{
    using T = typename lanemath::Lanes<W>::F;
#define TUMBALO_VOICE_STATE_FIELD(name) T name {};
    TUMBALO_VOICE_ENVELOPES(TUMBALO_VOICE_STATE_FIELD)
};

template <int W>
struct VoiceState : EnvelopeState<W>
{
    using T = typename lanemath::Lanes<W>::F;
    using U = typename lanemath::Lanes<W>::U; // the random generator's state
    TUMBALO_VOICE_RUNNING_VALUES(TUMBALO_VOICE_STATE_FIELD)
#undef TUMBALO_VOICE_STATE_FIELD
    U rngState {};
    T metalPhases[6] {};

    // The envelopes on their own, to step in registers and store back.
    EnvelopeState<W>& envelopes() { return *this; }
    const EnvelopeState<W>& envelopes() const { return *this; }
};
} // namespace drum
