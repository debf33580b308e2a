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
    switch (param)
    {
#define TUMBALO_PAD_SETTING_CASE(type, name, initial)                                                                  \
    case PadParam::name: return visit(r.name);
        TUMBALO_PAD_SETTINGS(TUMBALO_PAD_SETTING_CASE)
#undef TUMBALO_PAD_SETTING_CASE
    }
    return visit(r.varCutoff); // not a PadParam: the last field, as ever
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

bool PadParams::operator==(const PadParams& o) const
{
    // Record order, stopping at the first difference.
    // clang-format off
#define TUMBALO_PAD_SETTING_EQUAL(type, name, initial) && name == o.name
    return true TUMBALO_PAD_SETTINGS(TUMBALO_PAD_SETTING_EQUAL);
#undef TUMBALO_PAD_SETTING_EQUAL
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
