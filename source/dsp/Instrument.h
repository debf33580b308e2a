#pragma once

#include "dsp/Engine.h"
#include "dsp/LinearGlide.h"
#include "dsp/Room.h"

#include <cstdint>
#include <vector>

namespace drum
{
// Where a block goes: the main output, stereo or mono, and each pad's own pair where it has one.
struct InstrumentOutputs
{
    float* left = nullptr;
    float* right = nullptr; // none: the main output is mono
    float* padLeft[kNumPads] = {};
    float* padRight[kNumPads] = {}; // set together with padLeft; none: the pad plays on the main output
};

// Everything the plug-in outputs: the voices, the shared room and the end of its tail, the master
// volume gliding to its setting and the soft clip, on the main output and on the pads' own.
// Audio thread only, with denormals flushed to zero as the plug-in's audio thread has them (the
// room relies on it); allocates only in prepare (and when a block is longer than prepared for).
//
// A block runs as beginBlock, then the strikes and sound-offs in time order, each at its sample,
// then finishBlock.
class Instrument
{
public:
    // Silences every voice, starts the room afresh at `roomSize` (0..1) and sets the master volume
    // to `gain` (a factor) without a glide.
    void prepare(double sampleRate, int maxBlockSize, float roomSize, float gain);

    void setRoomSize(float roomSize);
    const RoomSettings& getRoomSettings() const noexcept { return room.getParameters(); }
    // The master volume as a factor, reached over outputstage::kGainRampSeconds.
    void setGain(float gain) noexcept { masterGain.glideTo(gain); }
    float getGainTarget() const noexcept { return masterGain.getTarget(); }

    // The pads' records are written here; sounding voices take them up at the next render.
    Engine& getEngine() noexcept { return engine; }
    const Engine& getEngine() const noexcept { return engine; }

    // Starts a block of `numSamples` into `outputs`, every sample of which it writes.
    void beginBlock(const InstrumentOutputs& outputs, int numSamples);
    // Positions are samples into the block, clamped to it; one before an earlier event plays at
    // the earlier one's sample.
    void strike(int position, int pad, float velocity, float pitchRatio) noexcept;
    void allSoundOff(int position) noexcept;
    // Renders the voices up to `position`, as an event there would: the voices render in the same
    // pieces as when the event does something.
    void renderUpTo(int position) noexcept;
    // Renders the rest of the block and everything after the voices.
    void finishBlock() noexcept;

private:
    // x = tanh(headroom · gain · x), the gain running its own copy of the master volume's glide.
    void softClip(float* samples) const noexcept;

    Engine engine;
    Room room;
    LinearGlide masterGain;

    // The block under way.
    InstrumentOutputs block;
    PadOutputs voicesTo;
    int length = 0;
    int rendered = 0;
    bool voicesRan = false;
    std::uint32_t sounded = 0;

    std::vector<float> send, monoRight; // the room send, and the right side of a mono output's mix
};
} // namespace drum
