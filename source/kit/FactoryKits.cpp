/*
 * Works out the factory sound of one pad from constant tables. A pad starts as one column of the
 * base table, and the kit's entries in the rule list then overwrite or adjust single fields of
 * that record. The neutral kit skips the rules and takes only pan and choke group from the base
 * column. Table cells and rule operands share one number type, so a choice travels as the float of
 * its code until it is written into the record. An edit to the base table therefore also reaches
 * the other kits: kits 1 to 3 in the fields they leave alone, scale or add to, kit 4 in pan and
 * group.
 */
#include "kit/FactoryKits.h"

#include "kit/PadCatalogue.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace drum
{
namespace
{
// A table cell: a number, or a choice written as its enumerator.
struct Value
{
    // The constructors are not explicit, so a braced row can mix 48, 0.022f and W::sine without
    // naming the type. A fractional literal needs its f suffix: a plain 0.5 is a double, which
    // converts equally well to float and to int, and the ambiguous call does not compile.
    constexpr Value(float v) : number(v) {}
    constexpr Value(int v) : number(static_cast<float>(v)) {}
    constexpr Value(Wave w) : number(static_cast<float>(w)) {}
    constexpr Value(NoiseType n) : number(static_cast<float>(n)) {}
    constexpr Value(FilterType f) : number(static_cast<float>(f)) {}
    // Small whole codes fit a float exactly, so a choice loses nothing by being stored here.
    float number;
};

using W = Wave;
using N = NoiseType;
using F = FilterType;
// In the base table both hi-hats carry groupA and the other ten pads carry none. No kit rule
// touches the group, so this pairing holds in every factory kit.
constexpr int none = 0, groupA = 1; // choke groups

// Kit "Analog-Klassik", the base of every kit: one row per field in record order, one column per pad.
// clang-format off
constexpr Value kBaseKit[][kNumPads] = {
    //                  Bassdrum    Rimshot      Snare        Klatschen    Zap         Tom tief     HiHat zu     Tom mittel   HiHat offen  Tom hoch     Becken       Kuhglocke
    /* wave1 */       { W::sine,    W::triangle, W::triangle, W::sine,     W::square,  W::sine,     W::sine,     W::sine,     W::sine,     W::sine,     W::square,   W::square },
    /* pitch */       { 48,         480,         185,         200,         120,        85,          200,         125,         200,         180,         560,         540 },
    /* pitchEnv */    { 30,         3,           7,           0,           48,         10,          0,           10,          0,           10,          0,           0 },
    /* pitchDecay */  { 0.022f,     0.005f,      0.02f,       0.05f,       0.06f,      0.06f,       0.05f,       0.06f,       0.05f,       0.06f,       0.05f,       0.05f },
    /* oscLevel */    { 1,          1,           0.8f,        0,           0.8f,       1,           0,           1,           0,           1,           0.25f,       1 },
    /* wave2 */       { W::sine,    W::sine,     W::sine,     W::sine,     W::saw,     W::triangle, W::sine,     W::triangle, W::sine,     W::triangle, W::square,   W::square },
    /* detune */      { 0,          21.5f,       9,           0,           7,          12,          0,           12,          0,           12,          6,           6.8f },
    /* mix */         { 0,          0.45f,       0.4f,        0,           0.3f,       0.15f,       0,           0.15f,       0,           0.15f,       0,           0.5f },
    /* fm */          { 0,          0,           0,           0,           0,          0,           0,           0,           0,           0,           0,           0 },
    /* ring */        { 0,          0,           0,           0,           0,          0,           0,           0,           0,           0,           0.8f,        0 },
    /* noiseType */   { N::white,   N::white,    N::white,    N::clap,     N::white,   N::white,    N::metal,    N::white,    N::metal,    N::white,    N::metal,    N::white },
    /* noise */       { 0,          0.25f,       0.85f,       1,           0,          0.08f,       1,           0.08f,       1,           0.08f,       1,           0 },
    /* noiseColour */ { 0.5f,       0.8f,        0.62f,       0.55f,       0.5f,       0.4f,        0.5f,        0.4f,        0.5f,        0.4f,        0.8f,        0.5f },
    /* noiseDecay */  { 0.2f,       0.025f,      0.26f,       0.24f,       0.2f,       0.05f,       0.06f,       0.05f,       0.5f,        0.05f,       1.6f,        0.2f },
    /* click */       { 0.25f,      0.5f,        0.3f,        0,           0,          0.15f,       0.1f,        0.15f,       0.1f,        0.15f,       0,           0 },
    /* filterType */  { F::lowpass, F::highpass, F::lowpass,  F::bandpass, F::lowpass, F::lowpass,  F::highpass, F::lowpass,  F::highpass, F::lowpass,  F::highpass, F::bandpass },
    /* cutoff */      { 3500,       320,         9500,        1200,        2500,       4000,        7000,        4000,        7000,        4000,        5000,        1600 },
    /* resonance */   { 0.1f,       0.3f,        0.1f,        0.35f,       0.6f,       0.1f,        0.2f,        0.1f,        0.2f,        0.1f,        0.1f,        0.4f },
    /* filterEnv */   { 0,          0,           0,           0,           0.6f,       0,           0,           0,           0,           0,           0,           0 },
    /* filterDecay */ { 0.1f,       0.1f,        0.1f,        0.1f,        0.08f,      0.1f,        0.1f,        0.1f,        0.1f,        0.1f,        0.1f,        0.1f },
    /* attack */      { 0,          0,           0,           0,           0,          0,           0,           0,           0,           0,           0,           0 },
    /* decay */       { 0.75f,      0.05f,       0.14f,       0.05f,       0.3f,       0.55f,       0.05f,       0.45f,       0.05f,       0.38f,       1.2f,        0.22f },
    /* drive */       { 0.15f,      0.3f,        0.1f,        0,           0.2f,       0,           0,           0,           0,           0,           0,           0 },
    /* group */       { none,       none,        none,        none,        none,       none,        groupA,      none,        groupA,      none,        none,        none },
    /* level */       { 0,          -5,          -2,          1,           -8,         -2,          -5,          -2,          -6,          -2,          -7,          -6 },
    /* pan */         { 0,          0.15f,       0,           -0.1f,       0.25f,      -0.3f,       0.3f,        0,           0.3f,        0.3f,        -0.25f,      0.2f },
    /* velocity */    { 0.55f,      0.6f,        0.6f,        0.6f,        0.6f,       0.6f,        0.6f,        0.6f,        0.6f,        0.6f,        0.6f,        0.6f },
    /* room */        { 0.04f,      0.1f,        0.2f,        0.3f,        0.25f,      0.2f,        0.1f,        0.2f,        0.1f,        0.2f,        0.3f,        0.15f },
    /* velPitch */    { 0,          0,           0,           0,           0,          0,           0,           0,           0,           0,           0,           0 },
    /* velDecay */    { 0,          0,           0,           0,           0,          0,           0,           0,           0,           0,           0,           0 },
    /* velCutoff */   { 0,          0,           0,           0,           0,          0,           0,           0,           0,           0,           0,           0 },
    /* velNoise */    { 0,          0,           0,           0,           0,          0,           0,           0,           0,           0,           0,           0 },
    /* varPitch */    { 0,          0,           0,           0,           0,          0,           0,           0,           0,           0,           0,           0 },
    /* varDecay */    { 0,          0,           0,           0,           0,          0,           0,           0,           0,           0,           0,           0 },
    /* varLevel */    { 0,          0,           0,           0,           0,          0,           0,           0,           0,           0,           0,           0 },
    /* varCutoff */   { 0,          0,           0,           0,           0,          0,           0,           0,           0,           0,           0,           0 },
};
// clang-format on
static_assert(std::size(kBaseKit) == kNumPadParams, "one row per pad setting");

// How a rule's value meets the field's present value. The three relative operations follow the
// base table when it is retuned, while set pins the field whatever the base says.
enum class Op
{
    set,       // field = value
    scale,     // field × value
    // There is no limit here. Industrie's additions peak at 0.8 for drive (Rimshot, 0.3 + 0.5) and
    // 0.8 for resonance (Zap, 0.6 + 0.2); a base drive above 0.5 would come out above 1.
    add,       // field + value
    // Only the upper end is held: 0.9 + 0.3 would give 1, but a negative value could still take
    // the field below 0.
    addCapped, // min(field + value, 1)
};

using PadSet = std::uint32_t;
// A set of pads is a bit mask with bit n standing for pad n, so pad 6 gives 64. The 32-bit type
// leaves room for pad indices up to 31.
constexpr PadSet only(PadIndex pad) { return PadSet { 1 } << pad; }
// Without this overload, joining two pads would combine their indices instead of their bits: for
// pads 5 and 7 the built-in operator gives 5 | 7 = 7, whereas the masks give 32 | 128 = 160. The
// overload below continues such a chain with a third pad.
constexpr PadSet operator|(PadIndex a, PadIndex b) { return only(a) | only(b); }
constexpr PadSet operator|(PadSet a, PadIndex b) { return a | only(b); }
// One bit per pad: with 12 pads this is 4096 - 1 = 4095, the twelve lowest bits.
constexpr PadSet kAllPads = (PadSet { 1 } << kNumPads) - 1;
constexpr PadSet kToms = tomLow | tomMid | tomHigh;
constexpr PadSet kHiHats = hihatClosed | hihatOpen;

// One change to one field, made on each pad in the set. Rules for the same kit, pad and field
// would build on each other in list order, because each works on the value the record holds by
// then.
struct KitRule
{
    int kit;
    PadSet pads;
    PadParam field;
    Op op;
    // The operand of the operation. Enumerators appear only with set, since scaling or adding to a
    // choice's code would turn it into a different choice or into none.
    Value value;
};

using P = PadParam;

// Kits 1 to 3 as changes to the base kit. A kit's all-pad rules and its per-pad changes never touch
// the same field, so their order does not matter.
constexpr KitRule kKitRules[] = {
    // Techno
    { 1, kAllPads, P::room, Op::scale, 0.6f },
    { 1, only(bassdrum), P::pitch, Op::set, 52 },
    { 1, only(bassdrum), P::pitchEnv, Op::set, 36 },
    { 1, only(bassdrum), P::pitchDecay, Op::set, 0.016f },
    { 1, only(bassdrum), P::click, Op::set, 0.55f },
    { 1, only(bassdrum), P::decay, Op::set, 0.5f },
    { 1, only(bassdrum), P::drive, Op::set, 0.45f },
    { 1, only(snare), P::pitch, Op::set, 210 },
    { 1, only(snare), P::noiseColour, Op::set, 0.75f },
    { 1, only(snare), P::noiseDecay, Op::set, 0.18f },
    { 1, only(snare), P::decay, Op::set, 0.1f },
    { 1, only(snare), P::drive, Op::set, 0.25f },
    { 1, only(clap), P::noiseDecay, Op::set, 0.16f },
    { 1, only(clap), P::cutoff, Op::set, 1500 },
    { 1, only(zap), P::pitchDecay, Op::set, 0.035f },
    { 1, only(zap), P::decay, Op::set, 0.18f },
    { 1, kToms, P::wave1, Op::set, W::triangle },
    { 1, kToms, P::pitchEnv, Op::set, 14 },
    { 1, kToms, P::drive, Op::set, 0.2f },
    { 1, kHiHats, P::noiseColour, Op::set, 0.62f },
    { 1, kHiHats, P::noiseDecay, Op::scale, 0.7f },
    { 1, kHiHats, P::cutoff, Op::set, 8500 },

    // Industrie
    { 2, kAllPads, P::drive, Op::add, 0.5f },
    { 2, kAllPads, P::resonance, Op::add, 0.2f },
    { 2, kAllPads, P::level, Op::add, -3 },
    { 2, kAllPads, P::room, Op::addCapped, 0.2f },
    { 2, only(bassdrum), P::wave2, Op::set, W::saw },
    { 2, only(bassdrum), P::detune, Op::set, -12 },
    { 2, only(bassdrum), P::fm, Op::set, 0.3f },
    { 2, only(bassdrum), P::decay, Op::set, 0.6f },
    { 2, only(snare), P::ring, Op::set, 0.4f },
    { 2, only(snare), P::noiseType, Op::set, N::crackle },
    { 2, only(snare), P::noiseColour, Op::set, 0.85f },
    { 2, only(snare), P::noiseDecay, Op::set, 0.3f },
    { 2, only(clap), P::noiseType, Op::set, N::metal },
    { 2, only(clap), P::noiseColour, Op::set, 0.35f },
    { 2, kToms, P::wave2, Op::set, W::square },
    { 2, kToms, P::detune, Op::set, 7 },
    { 2, kToms, P::fm, Op::set, 0.45f },
    { 2, kToms, P::ring, Op::set, 0.3f },
    { 2, only(cowbell), P::detune, Op::set, 11 },
    { 2, only(cowbell), P::ring, Op::set, 0.7f },

    // Weltraum
    { 3, kAllPads, P::room, Op::addCapped, 0.3f },
    { 3, only(bassdrum), P::pitchEnv, Op::set, 24 },
    { 3, only(bassdrum), P::pitchDecay, Op::set, 0.05f },
    { 3, only(bassdrum), P::detune, Op::set, 19 },
    { 3, only(bassdrum), P::fm, Op::set, 0.15f },
    { 3, only(bassdrum), P::decay, Op::set, 1.2f },
    { 3, only(rimshot), P::wave1, Op::set, W::sine },
    { 3, only(rimshot), P::fm, Op::set, 0.6f },
    { 3, only(rimshot), P::decay, Op::set, 0.25f },
    { 3, only(snare), P::cutoff, Op::set, 2500 },
    { 3, only(snare), P::resonance, Op::set, 0.55f },
    { 3, only(snare), P::filterEnv, Op::set, 0.5f },
    { 3, only(snare), P::filterDecay, Op::set, 0.12f },
    { 3, only(zap), P::pitchDecay, Op::set, 0.18f },
    { 3, only(zap), P::fm, Op::set, 0.5f },
    { 3, only(zap), P::decay, Op::set, 0.7f },
    { 3, kToms, P::pitchEnv, Op::set, 18 },
    { 3, kToms, P::pitchDecay, Op::set, 0.12f },
    { 3, kToms, P::wave2, Op::set, W::sine },
    { 3, kToms, P::detune, Op::set, 19 },
    { 3, kToms, P::fm, Op::set, 0.35f },
    { 3, kToms, P::decay, Op::scale, 1.8f },
    { 3, kHiHats, P::filterType, Op::set, F::bandpass },
    { 3, kHiHats, P::cutoff, Op::set, 6000 },
    { 3, kHiHats, P::resonance, Op::set, 0.5f },
    { 3, kHiHats, P::filterEnv, Op::set, -0.3f },
    { 3, kHiHats, P::filterDecay, Op::set, 0.2f },
    { 3, only(cowbell), P::wave1, Op::set, W::sine },
    { 3, only(cowbell), P::wave2, Op::set, W::sine },
    { 3, only(cowbell), P::detune, Op::set, 15.86f },
    { 3, only(cowbell), P::fm, Op::set, 0.5f },
    { 3, only(cowbell), P::filterType, Op::set, F::lowpass },
    { 3, only(cowbell), P::cutoff, Op::set, 6000 },
    { 3, only(cowbell), P::decay, Op::set, 0.9f },
};

// This number must stay different from the kits in the rule list, because factoryPad returns for
// it before any rule is looked at.
constexpr int kNeutralKit = 4; // "Grundklang": every pad the same plain sine, spread and choked as in the base kit

// Pure arithmetic on one field. Weltraum's longer toms, for example, scale the low tom's decay
// from 0.55 to 0.55 × 1.8 = 0.99.
float apply(Op op, float base, float value)
{
    switch (op)
    {
        case Op::set: return value;
        case Op::scale: return base * value;
        case Op::add: return base + value;
        case Op::addCapped: return std::min(base + value, 1.0f);
    }
    // Reached only by a value that is none of the enumerators; the field then stays as it was.
    return base;
}

// Reads one column of the base table from top to bottom. The pad is used directly as the column
// index, so it must already lie in 0..kNumPads - 1; factoryPad sees to that.
PadParams baseRecord(int pad)
{
    PadParams record;
    // Row i goes to the field that padParamAt(i) names, so the rows must keep that order. The
    // static_assert checks only their number: two swapped rows would still compile and give each
    // field the other's values.
    for (int i = 0; i < kNumPadParams; ++i)
        setFieldValue(record, padParamAt(i), kBaseKit[i][pad].number);
    return record;
}

// Takes no pad because the result is the same for all of them; the caller adds what differs from
// pad to pad.
PadParams neutralRecord()
{
    PadParams record; // the record's defaults, but quieter
    record.level = -6.0f;
    return record;
}
} // namespace

// Builds a new record on each call. Kit 0 has no rules and so returns the bare base column, and an
// unknown kit such as 7 ends the same way because nothing in the list matches it.
PadParams factoryPad(int kit, int pad)
{
    // Must come before the table lookup and the mask shift, which both rely on a valid index. Pad
    // -1 becomes 0 and pad 99 becomes 11.
    pad = std::clamp(pad, 0, kNumPads - 1);
    PadParams record = baseRecord(pad);

    // Of the base column only pan and group survive here: the closed hi-hat keeps pan 0.3 and
    // group 1, but its level is -6 rather than the table's -5.
    if (kit == kNeutralKit)
    {
        PadParams neutral = neutralRecord();
        neutral.pan = record.pan;
        neutral.group = record.group;
        return neutral;
    }

    // The whole list is scanned, since a pad can match several rules. For the closed hi-hat in kit
    // 1, room becomes 0.1 × 0.6 = 0.06, noise colour 0.62, noise decay 0.06 × 0.7 = 0.042 and
    // cutoff 8500.
    for (const KitRule& rule : kKitRules)
    {
        // A rule is passed over if it belongs to another kit or its mask lacks this pad's bit.
        if (rule.kit != kit || (rule.pads & only(static_cast<PadIndex>(pad))) == 0)
            continue;
        // Reads the field back from the record rather than from the base table, so a relative rule
        // sees what earlier rules left. Zap's level in kit 2 goes from -8 to -8 + (-3) = -11.
        setFieldValue(record, rule.field, apply(rule.op, fieldValue(record, rule.field), rule.value.number));
    }
    return record;
}
} // namespace drum
