#pragma once

#include <cstdint>

// The sound of one pad as 36 plain numbers, and access to its fields by name: 28 that describe
// the strike at full velocity, then 8 that say how velocity and chance bend each strike.
namespace drum
{
enum class Wave : std::int32_t
{
    sine,
    triangle,
    saw,
    square
};

enum class NoiseType : std::int32_t
{
    white,
    metal,
    crackle,
    clap
};

enum class FilterType : std::int32_t
{
    lowpass,
    bandpass,
    highpass
};

// Every pad setting once, in record order: its type, its name and its default, with its unit. The
// enumeration PadParam, the record's fields, access to a field by its PadParam and the record's
// equality are all made from this list; the parameter table (PadParamTable.cpp) and the base kit
// (FactoryKits.cpp) have one row per entry, in the same order. A new setting is a line here, a row
// in each of those two tables, and what the voice does with it.
// clang-format off
#define TUMBALO_PAD_SETTINGS(X)                                                                    \
    X(Wave, wave1, Wave::sine)                                                                     \
    X(float, pitch, 200.0f)       /* Hz */                                                         \
    X(float, pitchEnv, 0.0f)      /* semitones of sweep above the pitch at the strike */           \
    X(float, pitchDecay, 0.05f)   /* s, time constant of the sweep */                              \
    X(float, oscLevel, 1.0f)                                                                       \
    X(Wave, wave2, Wave::sine)                                                                     \
    X(float, detune, 0.0f)        /* semitones of oscillator 2 above oscillator 1 */               \
    X(float, mix, 0.0f)                                                                            \
    X(float, fm, 0.0f)                                                                             \
    X(float, ring, 0.0f)                                                                           \
    X(NoiseType, noiseType, NoiseType::white)                                                      \
    X(float, noise, 0.0f)                                                                          \
    X(float, noiseColour, 0.5f)                                                                    \
    X(float, noiseDecay, 0.2f)    /* s to fall by 80 dB */                                         \
    X(float, click, 0.0f)                                                                          \
    X(FilterType, filterType, FilterType::lowpass)                                                 \
    X(float, cutoff, 12000.0f)    /* Hz */                                                         \
    X(float, resonance, 0.1f)                                                                      \
    X(float, filterEnv, 0.0f)     /* -1..1, times 7 octaves */                                     \
    X(float, filterDecay, 0.1f)   /* s, time constant */                                           \
    X(float, attack, 0.0f)        /* s */                                                          \
    X(float, decay, 0.3f)         /* s to fall by 80 dB */                                         \
    X(float, drive, 0.0f)                                                                          \
    X(std::int32_t, group, 0)     /* choke group, 0 = none */                                      \
    X(float, level, 0.0f)         /* dB */                                                         \
    X(float, pan, 0.0f)                                                                            \
    X(float, velocity, 0.6f)      /* velocity sensitivity */                                       \
    X(float, room, 0.15f)                                                                          \
    /* How a softer strike departs from the full-velocity one; 0 leaves it as the knobs say. */    \
    X(float, velPitch, 0.0f)      /* semitones lower at the softest strike (negative: higher) */   \
    X(float, velDecay, 0.0f)      /* -1..1: the softest strike's decays times 2^-velDecay */       \
    X(float, velCutoff, 0.0f)     /* octaves darker at the softest strike */                       \
    X(float, velNoise, 0.0f)      /* -1..1: the softest strike's noise and click times 1 - velNoise */ \
    /* How far each strike strays at random, within plus or minus these. */                        \
    X(float, varPitch, 0.0f)      /* cents */                                                      \
    X(float, varDecay, 0.0f)      /* 0..0.5, a fraction of the decay times */                      \
    X(float, varLevel, 0.0f)      /* dB */                                                         \
    X(float, varCutoff, 0.0f)     /* octaves */
// clang-format on

// Names the fields of PadParams in record order; the value indexes the parameter table.
enum class PadParam : int
{
#define TUMBALO_PAD_SETTING_NAME(type, name, initial) name,
    TUMBALO_PAD_SETTINGS(TUMBALO_PAD_SETTING_NAME)
#undef TUMBALO_PAD_SETTING_NAME
};

#define TUMBALO_PAD_SETTING_ONE(type, name, initial) +1
constexpr int kNumPadParams = 0 TUMBALO_PAD_SETTINGS(TUMBALO_PAD_SETTING_ONE);
#undef TUMBALO_PAD_SETTING_ONE
// The settings from here on came later; hosts see them after every other parameter.
constexpr PadParam kFirstStrikeParam = PadParam::velPitch;

struct PadParams
{
#define TUMBALO_PAD_SETTING_FIELD(type, name, initial) type name = initial;
    TUMBALO_PAD_SETTINGS(TUMBALO_PAD_SETTING_FIELD)
#undef TUMBALO_PAD_SETTING_FIELD

    // Exact, field by field: the change test of the engine and the sound display. No tolerance,
    // so a one-bit change counts and a NaN field makes the record unequal even to itself.
    bool operator==(const PadParams& other) const;
    bool operator!=(const PadParams& other) const { return !(*this == other); }
};

// A field as a float: the enumerations and the group give their integer code.
float fieldValue(const PadParams& params, PadParam param);

// Writes a field from a float; integer fields take the value rounded to the nearest integer.
void setFieldValue(PadParams& params, PadParam param, float value);

constexpr PadParam padParamAt(int index) { return static_cast<PadParam>(index); }
constexpr int indexOf(PadParam param) { return static_cast<int>(param); }
} // namespace drum
