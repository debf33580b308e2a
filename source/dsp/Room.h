#pragma once

#include "dsp/RoomReverb.h"

#include <cstdint>

namespace drum
{
// The shared room: the reverb, and the end of its tail. Once no sound has gone in for a while and
// everything it holds is below the floor, it is emptied, and then costs nothing until the next
// sound. Audio thread only.
class Room
{
public:
    // Starts a fresh run at the room setting (0..1). Allocates.
    void prepare(double sampleRate, float roomSize);
    void setRoomSize(float roomSize);
    const RoomSettings& getParameters() const noexcept { return reverb.getParameters(); }

    // The reverb of a mono send added to a pair; with no right channel, to a mono output as the
    // mean of the two sides.
    void addWet(float* left, float* right, const float* send, int n) noexcept;
    // What `n` samples of silence would do when the room is silent: nothing but the passing of time.
    void skip(int n) noexcept { clock += n; }

    // Nothing held and nothing gliding: silence in gives exactly silence out.
    bool isSilent() const noexcept { return !ringing && !reverb.isGliding(); }

private:
    // Runs the reverb over a pair, in place.
    void process(float* left, float* right, int n) noexcept;

    RoomReverb reverb;
    bool ringing = false; // may hold sound: has had input since it was last emptied
    bool fedSinceLook = false;
    float peakSinceLook = 0.0f;
    std::int64_t clock = 0; // samples since preparation
};
} // namespace drum
