#pragma once

// What a MIDI note does: strike a pad (General MIDI drum notes), play the selected pad
// chromatically, or nothing.
namespace notemap
{
constexpr int kDrumChannel = 10;  // General MIDI's drum channel: where the editor's own notes go
constexpr int kOwnPitchNote = 72; // C4: a chromatic note here plays the pad at its own pitch

constexpr int kSelectedPad = -2; // the pad that chromatic notes play
constexpr int kIgnored = -1;

struct Target
{
    int pad = kIgnored;      // 0..11, kSelectedPad or kIgnored
    float pitchRatio = 1.0f; // 2^((note - kOwnPitchNote) / 12) for chromatic notes
};

Target targetOf(int note);
} // namespace notemap
