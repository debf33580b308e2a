#pragma once

#include "plugin/RoomReverb.h"

#include <cstdint>

// The processor's shared room: the reverb, and the end of its tail. Once no sound has gone in
// for a while and everything it holds is below the floor, it is emptied, and then costs nothing
// until the next sound. Audio thread only.
class Room
{
public:
    void prepare(double sampleRate, float roomSize);
    void setRoomSize(float roomSize);
    const juce::Reverb::Parameters& getParameters() const noexcept { return reverb.getParameters(); }

    // Runs the reverb over the send (the same mono send in both), in place.
    void process(float* left, float* right, int n) noexcept;
    // What `n` samples of silence would do when the room is silent: nothing but the passing of time.
    void skip(int n) noexcept { clock += n; }

    // Nothing held and nothing gliding: silence in gives exactly silence out.
    bool isSilent() const noexcept { return !ringing && !reverb.isGliding(); }

private:
    RoomReverb reverb;
    bool ringing = false; // may hold sound: has had input since it was last emptied
    bool fedSinceLook = false;
    float peakSinceLook = 0.0f;
    std::int64_t clock = 0; // samples since preparation
};
