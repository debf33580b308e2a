#pragma once

// Double lanes rounded to float, with a check of each lane's rounding: the kernels that compute in
// double what the C library computes with fused multiply-adds land a few units of the double's last
// place away from it, which changes the float only near a point where the rounding changes. Include
// it inside the kernel's anonymous namespace, after its lane groups (LaneGroups.h).

// y rounded to float; `unsure` gets a bit for each lane within `margin` units of y's last place of
// a point where the rounding to float changes: there, a library result a few units away might round
// the other way.
template <int64_t margin>
[[gnu::always_inline]] inline Floats roundChecked(Doubles y, uint32_t& unsure) noexcept
{
    constexpr int64_t halfWay = int64_t { 1 } << 28; // of the 29 bits a double has beyond a float
    const Words fromHalfWay = (bits(y) + splat(margin - halfWay)) & splat(2 * halfWay - 1);
    unsure = laneBits(splat(2 * margin) > fromHalfWay);
    return narrow(y);
}

// Every lane of a group, one bit each.
constexpr uint32_t kEveryLane = ~uint32_t { 0 } >> (32 - kLanes);
