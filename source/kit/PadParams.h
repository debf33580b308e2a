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

// Names the fields of PadParams in record order; the value indexes the parameter table.
enum class PadParam : int
{
    wave1,
    pitch,
    pitchEnv,
    pitchDecay,
    oscLevel,
    wave2,
    detune,
    mix,
    fm,
    ring,
    noiseType,
    noise,
    noiseColour,
    noiseDecay,
    click,
    filterType,
    cutoff,
    resonance,
    filterEnv,
    filterDecay,
    attack,
    decay,
    drive,
    group,
    level,
    pan,
    velocity,
    room,
    velPitch,
    velDecay,
    velCutoff,
    velNoise,
    varPitch,
    varDecay,
    varLevel,
    varCutoff
};

constexpr int kNumPadParams = 36;
// The settings from here on came later; hosts see them after every other parameter.
constexpr PadParam kFirstStrikeParam = PadParam::velPitch;

struct PadParams
{
    Wave wave1 = Wave::sine;
    float pitch = 200.0f;     // Hz
    float pitchEnv = 0.0f;    // semitones of sweep above the pitch at the strike
    float pitchDecay = 0.05f; // s, time constant of the sweep
    float oscLevel = 1.0f;
    Wave wave2 = Wave::sine;
    float detune = 0.0f; // semitones of oscillator 2 above oscillator 1
    float mix = 0.0f;
    float fm = 0.0f;
    float ring = 0.0f;
    NoiseType noiseType = NoiseType::white;
    float noise = 0.0f;
    float noiseColour = 0.5f;
    float noiseDecay = 0.2f; // s to fall by 80 dB
    float click = 0.0f;
    FilterType filterType = FilterType::lowpass;
    float cutoff = 12000.0f; // Hz
    float resonance = 0.1f;
    float filterEnv = 0.0f;   // -1..1, times 7 octaves
    float filterDecay = 0.1f; // s, time constant
    float attack = 0.0f;      // s
    float decay = 0.3f;       // s to fall by 80 dB
    float drive = 0.0f;
    std::int32_t group = 0; // choke group, 0 = none
    float level = 0.0f;     // dB
    float pan = 0.0f;
    float velocity = 0.6f; // velocity sensitivity
    float room = 0.15f;
    // How a softer strike departs from the full-velocity one; 0 leaves it as the knobs say.
    float velPitch = 0.0f;  // semitones lower at the softest strike (negative: higher)
    float velDecay = 0.0f;  // -1..1: the softest strike's decays times 2^-velDecay
    float velCutoff = 0.0f; // octaves darker at the softest strike
    float velNoise = 0.0f;  // -1..1: the softest strike's noise and click times 1 - velNoise
    // How far each strike strays at random, within plus or minus these.
    float varPitch = 0.0f;  // cents
    float varDecay = 0.0f;  // 0..0.5, a fraction of the decay times
    float varLevel = 0.0f;  // dB
    float varCutoff = 0.0f; // octaves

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
