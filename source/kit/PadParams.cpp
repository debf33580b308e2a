/*
 * Gives access to a pad record's fields by PadParam and compares two records exactly. A read or
 * write by name goes through visitField, which picks the field and hands a reference to a small
 * visitor. The overloads toFloat and assign then settle what that field's type needs: a float
 * passes unchanged, while an enumeration or the group converts through a 32-bit integer. The
 * equality operator stands apart from this and names the fields itself.
 */
#include "kit/PadParams.h"

#include <cmath>

namespace drum
{
namespace
{
// One place that maps a PadParam to its field; every accessor goes through it.
template <typename Record, typename Visitor>
decltype(auto) visitField(Record& r, PadParam param, Visitor&& visit)
{
    // Every case calls the same visitor, and with decltype(auto) all the returns must agree on one
    // type, so a visitor has to give the same result type for float, enumeration and integer
    // fields. There is no default label, which lets a compiler that checks enumeration switches
    // point out a parameter without a case.
    switch (param)
    {
        case PadParam::wave1: return visit(r.wave1);
        case PadParam::pitch: return visit(r.pitch);
        case PadParam::pitchEnv: return visit(r.pitchEnv);
        case PadParam::pitchDecay: return visit(r.pitchDecay);
        case PadParam::oscLevel: return visit(r.oscLevel);
        case PadParam::wave2: return visit(r.wave2);
        case PadParam::detune: return visit(r.detune);
        case PadParam::mix: return visit(r.mix);
        case PadParam::fm: return visit(r.fm);
        case PadParam::ring: return visit(r.ring);
        case PadParam::noiseType: return visit(r.noiseType);
        case PadParam::noise: return visit(r.noise);
        case PadParam::noiseColour: return visit(r.noiseColour);
        case PadParam::noiseDecay: return visit(r.noiseDecay);
        case PadParam::click: return visit(r.click);
        case PadParam::filterType: return visit(r.filterType);
        case PadParam::cutoff: return visit(r.cutoff);
        case PadParam::resonance: return visit(r.resonance);
        case PadParam::filterEnv: return visit(r.filterEnv);
        case PadParam::filterDecay: return visit(r.filterDecay);
        case PadParam::attack: return visit(r.attack);
        case PadParam::decay: return visit(r.decay);
        case PadParam::drive: return visit(r.drive);
        case PadParam::group: return visit(r.group);
        case PadParam::level: return visit(r.level);
        case PadParam::pan: return visit(r.pan);
        case PadParam::velocity: return visit(r.velocity);
        case PadParam::room: return visit(r.room);
        case PadParam::velPitch: return visit(r.velPitch);
        case PadParam::velDecay: return visit(r.velDecay);
        case PadParam::velCutoff: return visit(r.velCutoff);
        case PadParam::velNoise: return visit(r.velNoise);
        case PadParam::varPitch: return visit(r.varPitch);
        case PadParam::varDecay: return visit(r.varDecay);
        case PadParam::varLevel: return visit(r.varLevel);
        case PadParam::varCutoff: break;
    }
    // The last parameter leaves the switch to return here, so each path through the function
    // returns a value. A number outside the enumeration also ends here and reaches varCutoff,
    // hence callers must pass a valid parameter.
    return visit(r.varCutoff);
}

// For a float argument this plain overload is preferred to the template below, so the value never
// passes through an integer and keeps its fraction.
float toFloat(float v) { return v; }
template <typename Code>
float toFloat(Code v)
{
    // The inner cast is needed because a scoped enumeration does not convert implicitly; it also
    // accepts the group, which is an integer already. Wave::saw becomes 2 and then 2.0f.
    return static_cast<float>(static_cast<std::int32_t>(v));
}

void assign(float& field, float v) { field = v; }
template <typename Code>
void assign(Code& field, float v)
{
    // Rounds halves away from zero: 1.5 gives 2 and 2.4 gives 2. The code is not limited to the
    // valid choices here, so the range is the caller's concern.
    field = static_cast<Code>(static_cast<std::int32_t>(std::lround(v)));
}

} // namespace

// A new field must be added here by hand, or a change to it goes unseen by whatever compares
// records, such as KitOrigin::isEdited.
bool PadParams::operator==(const PadParams& o) const
{
    // Record order, stopping at the first difference.
    // clang-format off
    return wave1 == o.wave1
        && pitch == o.pitch
        && pitchEnv == o.pitchEnv
        && pitchDecay == o.pitchDecay
        && oscLevel == o.oscLevel
        && wave2 == o.wave2
        && detune == o.detune
        && mix == o.mix
        && fm == o.fm
        && ring == o.ring
        && noiseType == o.noiseType
        && noise == o.noise
        && noiseColour == o.noiseColour
        && noiseDecay == o.noiseDecay
        && click == o.click
        && filterType == o.filterType
        && cutoff == o.cutoff
        && resonance == o.resonance
        && filterEnv == o.filterEnv
        && filterDecay == o.filterDecay
        && attack == o.attack
        && decay == o.decay
        && drive == o.drive
        && group == o.group
        && level == o.level
        && pan == o.pan
        && velocity == o.velocity
        && room == o.room
        && velPitch == o.velPitch
        && velDecay == o.velDecay
        && velCutoff == o.velCutoff
        && velNoise == o.velNoise
        && varPitch == o.varPitch
        && varDecay == o.varDecay
        && varLevel == o.varLevel
        && varCutoff == o.varCutoff;
    // clang-format on
}

float fieldValue(const PadParams& params, PadParam param)
{
    return visitField(params, param, [](const auto& field) { return toFloat(field); });
}

void setFieldValue(PadParams& params, PadParam param, float value)
{
    visitField(params, param, [value](auto& field) { assign(field, value); });
}
} // namespace drum
