#pragma once

// sinf on groups of lanes, bit for bit as the C library (glibc) gives it, for each width of vector
// its kernel is built for. For |x| < 120 glibc works in double: x - n*pi/2 with one multiply-subtract,
// then the sine or the cosine polynomial by the quadrant, rounded to float once at the end. The same
// double operations give the same bits. Two things depend on how glibc was built for the processor:
// - with FMA it rounds x - n*pi/2 once, without it twice. We round it once by splitting pi/2 so that
//   both products are exact, or twice as glibc does without FMA; a probe of the library picks which
//   (avx2/Sin.cpp).
// - fused multiply-adds in the polynomials move the double result by a few units in the last place,
//   so a lane whose result lies that close to a point where the rounding to float changes is computed
//   by the library, as are |x| >= 120 (reduced with 4/pi to 192 bits), infinities and NaN.
// Below 2^-12 glibc returns x itself, which we copy. Include it inside the kernel's anonymous
// namespace, after its lane groups, SinConstants.h and LibraryFallback.h.

// sin x in double lanes with 0x1p-12 <= |x| < 120, before the rounding to float.
[[gnu::always_inline]] inline Doubles sinLanes(Doubles x, SinReduction reduction) noexcept
{
    // The quadrant n = (trunc(x * kHalfPiInverse) + 2^23) >> 24 as glibc takes it, in double: every
    // step is exact below 2^31.
    const Doubles scaled = round<_MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC>(x * splat(kHalfPiInverse));
    const Doubles nd = round<_MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC>((scaled + splat(0x1p23)) * splat(0x1p-24));
    // n in the low bits, two's complement.
    const Words quadrant = bits(nd + splat(0x1.8p52));
    const Doubles xr = (x - nd * splat(reduction.high)) - nd * splat(reduction.low);
    const Doubles x2 = xr * xr;

    // Odd quadrants take the cosine polynomial, even ones the sine; both have the shape
    // (u + v*w) + m*(p + x2*q), so each lane picks its operands and the one evaluation rounds as
    // glibc's polynomial for that lane does:
    //   sine:   v = x*x2,  m = v*x2, u = x,            w = S1, p = S2, q = S3
    //   cosine: v = x2*x2, m = v*x2, u = C0 + x2*C1,   w = C2, p = C3, q = C4
    const WordMask odd = lowBitSet(quadrant);
    const auto pick = [odd](Doubles sine, Doubles cosine) { return select(odd, cosine, sine); };
    const Doubles v = pick(xr, x2) * x2;
    const Doubles m = v * x2;
    const Doubles c1 = splat(kC0) + x2 * splat(kC1);
    const Doubles u = pick(xr, c1) + v * pick(splat(kS1), splat(kC2));
    const Doubles tail = pick(splat(kS2), splat(kC3)) + x2 * pick(splat(kS3), splat(kC4));
    const Doubles y = u + m * tail;

    // Quadrants 2 and 3 negate: glibc negates the argument of the odd sine polynomial and the
    // coefficients of the cosine one, the same bits under round to nearest.
    return fromBits(bits(y) ^ shiftLeft<63>(shiftRight<1>(quadrant)));
}

// sin on a group of lanes; `fallback` gets a bit for each lane left to the library.
[[gnu::always_inline]] inline Floats sinGroup(Floats x, SinReduction reduction, uint32_t& fallback) noexcept
{
    const Floats magnitude = andNot(splat(-0.0f), x);
    const FloatMask tiny = compare<_CMP_LT_OQ>(magnitude, splat(kFirstComputed));
    // Unordered: NaN is outside too.
    const FloatMask outside = compare<_CMP_NLT_UQ>(magnitude, splat(kFirstOutside));
    uint32_t unsure;
    const Floats y = roundChecked<kUnsure>(sinLanes(widen(x), reduction), unsure);
    fallback = laneBits(outside) | (unsure & ~laneBits(tiny));
    return select(tiny, x, y);
}
