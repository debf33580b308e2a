#pragma once

#include "kit/PadParams.h"

// One row per pad parameter: everything the layers around the record know about a field. The
// parameter layout, the value texts, the sync, the kits and the editor's rows, panels and knobs
// all read this table; adding a parameter is one row here.
namespace drum
{
// How a value reads as text: one text form per unit.
enum class Unit
{
    choice,
    hertz,
    semitones,
    seconds,
    percent,
    mix,
    colour,
    octaves,
    decibels,
    pan,
    cents,
    signedPercent, // a percentage that may fall below 0, with its sign
    octaveShift,   // whole octaves up or down, with a sign
    octaveSpread   // whole octaves either way, without one
};

// The editor's framed sections: six for the sound, left to right and top to bottom, then two for
// what velocity and chance do to each strike.
enum class Panel
{
    oscillator1,
    oscillator2,
    noise,
    filter,
    amplifier,
    output,
    velocityResponse,
    variation
};
constexpr int kNumPanels = 8;

struct ChoiceList
{
    const char* const* names; // UTF-8, in code order
    int count;
};

extern const ChoiceList kWaveChoices;
extern const ChoiceList kNoiseChoices;
extern const ChoiceList kFilterChoices;
extern const ChoiceList kGroupChoices;

struct PadParamInfo
{
    PadParam param;
    const char* id;   // the suffix of the host parameter ID "p<pad>_<id>"
    const char* name; // the host's name for it, UTF-8
    float start, end, interval;
    float centre; // the value at the middle of a control's travel; 0 for a linear range
    Unit unit;
    const ChoiceList* choices; // null for a continuous parameter
    Panel panel;
    const char* label;                 // the knob's label; null for a choice parameter, which gets a row of buttons
    const char* tooltip;               // the knob's tooltip; null for a choice parameter
    const char* const* choiceTooltips; // one per choice; null where the choice names serve
};

// In record order: kPadParamTable[indexOf(p)].param == p.
extern const PadParamInfo kPadParamTable[kNumPadParams];

inline const PadParamInfo& padParamInfo(PadParam param) { return kPadParamTable[indexOf(param)]; }

// How many codes a choice parameter has (valid codes are 0 .. count - 1); 0 for a continuous one.
inline int codeCount(PadParam param)
{
    const ChoiceList* choices = padParamInfo(param).choices;
    return choices != nullptr ? choices->count : 0;
}

// A raw choice value as its code: the nearest integer (halves away from zero), clamped to
// 0 .. count - 1. Anything that is not a number counts as 0.
int choiceCode(float raw, int count);
} // namespace drum
