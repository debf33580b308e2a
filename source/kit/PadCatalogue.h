#pragma once

// The twelve pads (their names and General MIDI notes) and the names of the five factory kits.
namespace drum
{
constexpr int kNumPads = 12;
constexpr int kNumKits = 5;

// Pad indices by sound, in the order of kPads.
enum PadIndex : int
{
    bassdrum,
    rimshot,
    snare,
    clap,
    zap,
    tomLow,
    hihatClosed,
    tomMid,
    hihatOpen,
    tomHigh,
    cymbal,
    cowbell
};

struct PadInfo
{
    const char* name; // UTF-8
    int note;         // General MIDI drum note
};

extern const PadInfo kPads[kNumPads];
extern const char* const kKitNames[kNumKits];
} // namespace drum
