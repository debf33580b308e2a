#pragma once

// exp2f on groups of lanes, bit for bit as the C library (glibc) gives it, for each width of vector
// its kernel is built for. glibc works in double: x = k/32 + r with |r| <= 1/64, 2^(k/32) from a
// table of 32 entries and 2^r from a cubic, rounded to float once at the end. The same double
// operations give the same bits. glibc's build for processors with FMA fuses the cubic's
// multiply-adds, which can move its double result by a few units in the last place; a lane whose
// result lies that close to a point where the rounding to float changes is computed by the library
// itself, as are x <= -125 (results near and below the smallest normal float), x >= 128, infinities
// and NaN. Include it inside the kernel's anonymous namespace, after its lane groups, Exp2Table.h,
// LibraryFallback.h and its `Exp2Lookup` (the table as the kernel reads it: `entries(k)` gives
// kTable[k & 31] in each lane).

// exp2 on a group of lanes; `fallback` gets a bit for each lane left to the library.
[[gnu::always_inline]] inline Floats exp2Group(Floats x, const Exp2Lookup& table, uint32_t& fallback) noexcept
{
    // Ordered comparisons: NaN is outside too.
    const FloatMask inside = compare<_CMP_GT_OQ>(x, splat(-125.0f)) & compare<_CMP_LT_OQ>(x, splat(128.0f));

    const Doubles xd = widen(x);
    const Doubles kd = xd + splat(kShift);
    const Words ki = bits(kd);
    const Doubles r = xd - (kd - splat(kShift));
    const Doubles s = fromBits(table.entries(ki) + shiftLeft<47>(ki));

    const Doubles z = splat(kC0) * r + splat(kC1);
    const Doubles r2 = r * r;
    Doubles y = splat(kC2) * r + splat(1.0);
    y = z * r2 + y;
    y = y * s;
    uint32_t unsure;
    const Floats result = roundChecked<kUnsure>(y, unsure);
    fallback = (laneBits(inside) ^ kEveryLane) | unsure;
    return result;
}
