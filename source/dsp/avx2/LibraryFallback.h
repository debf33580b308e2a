#pragma once

// The lanes a kernel cannot vouch for go to the C library: the walk over an array that hands them
// over, and the check of a double result's rounding to float (the kernels that compute in double
// what the library computes with fused multiply-adds land a few units of the double's last place
// away from it, which changes the float only near a point where the rounding changes). Include it
// inside the kernel's anonymous namespace, after its lane groups (LaneGroups.h).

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

// out[i] = function(in[i]) for i < n, where `function` is the library's own: kLanes at a time through
// `group(x, fallback)`, which computes a group of lanes and sets a bit in `fallback` for each lane it
// leaves to `function`. `out` may be `in`. The group and the walk are inlined whole (the kernels pass
// `group` as an always-inlined lambda), so that no group of registers crosses a call: one wider than
// the registers the calling convention passes would go through memory.
template <float (*function)(float), typename Group>
[[gnu::always_inline]] inline void overGroupsChecked(const float* in, float* out, int n, Group group) noexcept
{
    overGroups<kLanes>(
        in, out, n, [&group](const float* from, float* to) __attribute__((always_inline)) {
            const Floats x = load(from);
            uint32_t fallback;
            store(to, group(x, fallback));
            if (fallback != 0)
            {
                float saved[kLanes]; // `to` may be `from`
                store(saved, x);
                byLibrary<function>(saved, to, fallback);
            }
        });
}
