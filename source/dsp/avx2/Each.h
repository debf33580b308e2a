#pragma once

// A group of registers built register by register: result.v[k] = op(k) for each k. Include it
// inside a kernel's anonymous namespace, as LaneGroups.h does.
template <class T, class Op>
[[gnu::always_inline]] inline T each(Op op)
{
    T result;
#pragma GCC unroll 8
    for (int k = 0; k < static_cast<int>(sizeof result.v / sizeof result.v[0]); ++k)
        result.v[k] = op(k);
    return result;
}
