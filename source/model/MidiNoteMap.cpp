/*
 * Turns a MIDI note number into the pad it strikes and the pitch ratio to play it at. The drum
 * table is searched first, then the chromatic range; other notes are ignored.
 */
#include "model/MidiNoteMap.h"

#include "kit/PadCatalogue.h"

#include <cmath>

namespace notemap
{
namespace
{
struct DrumNote
{
    int note;
    int pad;
};

// General MIDI drum notes and the pad each one strikes.
constexpr DrumNote kDrumNotes[] = {
    { 35, drum::bassdrum },    { 36, drum::bassdrum },    { 37, drum::rimshot }, { 38, drum::snare },
    { 39, drum::clap },        { 40, drum::zap },         { 41, drum::tomLow },  { 43, drum::tomLow },
    { 42, drum::hihatClosed }, { 44, drum::hihatClosed }, { 45, drum::tomMid },  { 47, drum::tomMid },
    { 46, drum::hihatOpen },   { 48, drum::tomHigh },     { 50, drum::tomHigh }, { 49, drum::cymbal },
    { 51, drum::cymbal },      { 52, drum::cymbal },      { 53, drum::cymbal },  { 55, drum::cymbal },
    { 57, drum::cymbal },      { 59, drum::cymbal },      { 56, drum::cowbell },
};

// The range begins just above 59, the highest note in the drum table, so no note has two meanings.
constexpr int kLowestChromatic = 60;  // C3
constexpr int kHighestChromatic = 96; // C6
} // namespace

Target targetOf(int note)
{
    for (const DrumNote& drumNote : kDrumNotes)
        if (drumNote.note == note)
            return { drumNote.pad, 1.0f };
    // Twelve semitones double the ratio: note 60 gives 2^(-12/12) = 0.5, note 72 gives 1 and note
    // 96 gives 2^(24/12) = 4.
    if (note >= kLowestChromatic && note <= kHighestChromatic)
        return { kSelectedPad, std::exp2(static_cast<float>(note - kOwnPitchNote) / 12.0f) };
    return {};
}
} // namespace notemap
