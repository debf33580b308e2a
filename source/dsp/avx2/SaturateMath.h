#pragma once

// drum::saturate on groups of lanes, for each width of vector its kernel is built for. saturate is
// (e - 1) / (e + 1) in double with e = exp(2|x|), rounded to float once. Here e - 1 comes from an
// expm1 of our own (2^k times a polynomial of degree 11, no table), within 2^-45 of the exact value
// where the C library's exp, through e - 1, can be 2^-42 away from it at the smallest |x|. Both
// quotients round to the same float unless one of them lies within those few units of the double's
// last place of a point where the rounding to float changes: such lanes go to the scalar function
// (about one in 16 000; more just above 2^-12, where tanh x = x - x^3/3 lies near halfway below
// x). Include it inside the kernel's anonymous namespace, after the kernel's lane groups and
// LibraryFallback.h; all of it then has internal linkage and is built with the kernel.

constexpr float kSmall = 0x1p-12f; // below this saturate returns x
constexpr float kLarge = 9.1f;     // above this, +-1

// y = k ln2 + r with |r| <= ln2/2: k from rounding y/ln2 by adding and taking off 1.5 * 2^52.
constexpr double kInvLn2 = 0x1.71547652b82fep0;
constexpr double kLn2Hi = 0x1.62e42fefa39efp-1;
constexpr double kLn2Lo = 0x1.abc9e3b39803fp-56;
constexpr double kShift = 0x1.8p52;
// expm1(r) = r + r^2 (1/2! + r/3! + ... + r^9/11!): Taylor's coefficients, within 2^-45 of
// expm1(r) for |r| <= ln2/2.
constexpr double kC[10] = { 1.0 / 2,    1.0 / 6,     1.0 / 24,     1.0 / 120,     1.0 / 720,
                            1.0 / 5040, 1.0 / 40320, 1.0 / 362880, 1.0 / 3628800, 1.0 / 39916800 };

// Units of the quotient's last place that make a lane unsure: the library's error through e - 1 is
// below 2^11 of them, ours below 2^9.
constexpr int64_t kTieMargin = int64_t { 1 } << 14;

// exp(y) - 1 for 2^-11 <= y <= 18.2.
[[gnu::always_inline]] inline Doubles expm1Lanes(Doubles y)
{
    Doubles kd = fma(y, splat(kInvLn2), splat(kShift));
    const Words ki = bits(kd);
    kd = kd - splat(kShift);
    Doubles r = fma(kd, splat(-kLn2Hi), y);
    r = fma(kd, splat(-kLn2Lo), r);

    // Horner's scheme, the fewest multiplications: the processor's multipliers are the bottleneck,
    // not the chain's length, with blocks of lanes side by side.
    Doubles tail = splat(kC[9]);
    for (int i = 8; i >= 0; --i)
        tail = fma(tail, r, splat(kC[i]));
    const Doubles p = fma(r * r, tail, r); // expm1(r)

    // e^y - 1 = 2^k (1 + p) - 1, with 2^k from k's bits in the exponent field (k = 0 for y < ln2/2,
    // where this is p itself).
    const Doubles scale = fromBits(splat(int64_t { 0x3ff0000000000000 }) + shiftLeft<52>(ki));
    return fma(scale, p, scale - splat(1.0));
}

// The scalar saturate, for the lanes the vector path leaves out.
float saturateScalar(float x)
{
    uint32_t xBits;
    __builtin_memcpy(&xBits, &x, sizeof xBits);
    const uint32_t magnitudeBits = xBits & 0x7fffffffu;
    float magnitude;
    __builtin_memcpy(&magnitude, &magnitudeBits, sizeof magnitude);
    if (magnitude < kSmall)
        return x;
    float y = 1.0f;
    if (!(magnitude > kLarge))
    {
        const double e = ::exp(2.0 * static_cast<double>(magnitude));
        y = static_cast<float>((e - 1.0) / (e + 1.0));
    }
    uint32_t yBits;
    __builtin_memcpy(&yBits, &y, sizeof yBits);
    yBits = (yBits & 0x7fffffffu) | (xBits & 0x80000000u);
    __builtin_memcpy(&y, &yBits, sizeof y);
    return y;
}

// saturate on a group of lanes; `fallback` gets a bit for each lane left to the scalar function.
[[gnu::always_inline]] inline Floats saturateGroup(Floats x, uint32_t& fallback)
{
    const Floats signBit = splat(-0.0f);
    const Floats magnitude = andNot(signBit, x);
    const FloatMask small = compare<_CMP_LT_OQ>(magnitude, splat(kSmall));
    const FloatMask large = compare<_CMP_GT_OQ>(magnitude, splat(kLarge));

    // The lanes outside (NaN too) compute at an edge of the range, and take their result below.
    const Floats inRange = min(max(magnitude, splat(kSmall)), splat(kLarge));
    const Doubles em1 = expm1Lanes(widen(inRange + inRange)); // doubled exactly, in float
    uint32_t unsure;
    Floats y = roundChecked<kTieMargin>(em1 / (em1 + splat(2.0)), unsure);
    fallback = (unsure & ~laneBits(small | large)) | laneBits(compare<_CMP_UNORD_Q>(x, x));

    y = select(large, splat(1.0f), y);
    y = andNot(signBit, y) | (signBit & x);
    return select(small, x, y);
}
