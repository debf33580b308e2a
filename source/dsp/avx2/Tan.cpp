// tanf as the C library computes it, on vectors: the same reduction by pi/2 in double and the same
// float kernel, operation for operation, so every lane rounds exactly where the library's does.
// The library's branches become lane masks. Lanes outside 2^-13 <= |x| < 120 (tiny, zero,
// subnormal, large, infinite, NaN) go through tanf itself.
#include "dsp/avx2/Kernels.h"
#include "dsp/avx2/Lanes.h"

#include <immintrin.h>
#include <math.h>
#include <stdint.h>

namespace
{
// One block of eight lanes is a single dependency chain about a hundred and fifty cycles long;
// several blocks side by side, instruction by instruction, keep the pipelines full.
constexpr int kBlocks = 4;
constexpr int kLanes = 8 * kBlocks;

#include "dsp/avx2/LaneGroups.h"

#include "dsp/avx2/LibraryFallback.h"

// 32-bit integer lanes; also the lane masks (all ones or zero).
struct Ints
{
    __m256i v[kBlocks];
};

// clang-format off
[[gnu::always_inline]] inline Ints splat(int32_t v) { return each<Ints>([&](int) { return _mm256_set1_epi32(v); }); }

[[gnu::always_inline]] inline Floats operator-(Floats a, Floats b) { return each<Floats>([&](int k) { return _mm256_sub_ps(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Floats operator*(Floats a, Floats b) { return each<Floats>([&](int k) { return _mm256_mul_ps(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Floats operator/(Floats a, Floats b) { return each<Floats>([&](int k) { return _mm256_div_ps(a.v[k], b.v[k]); }); }

[[gnu::always_inline]] inline Ints operator+(Ints a, Ints b) { return each<Ints>([&](int k) { return _mm256_add_epi32(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Ints operator-(Ints a, Ints b) { return each<Ints>([&](int k) { return _mm256_sub_epi32(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Ints operator*(Ints a, Ints b) { return each<Ints>([&](int k) { return _mm256_mullo_epi32(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Ints operator&(Ints a, Ints b) { return each<Ints>([&](int k) { return _mm256_and_si256(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Ints operator^(Ints a, Ints b) { return each<Ints>([&](int k) { return _mm256_xor_si256(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Ints operator>(Ints a, Ints b) { return each<Ints>([&](int k) { return _mm256_cmpgt_epi32(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Ints operator==(Ints a, Ints b) { return each<Ints>([&](int k) { return _mm256_cmpeq_epi32(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Ints andNot(Ints a, Ints b) { return each<Ints>([&](int k) { return _mm256_andnot_si256(a.v[k], b.v[k]); }); }
template <int n>
[[gnu::always_inline]] inline Ints shiftRight(Ints a) { return each<Ints>([&](int k) { return _mm256_srai_epi32(a.v[k], n); }); }
template <int n>
[[gnu::always_inline]] inline Ints shiftLeft(Ints a) { return each<Ints>([&](int k) { return _mm256_slli_epi32(a.v[k], n); }); }

[[gnu::always_inline]] inline Ints bits(Floats a) { return each<Ints>([&](int k) { return _mm256_castps_si256(a.v[k]); }); }
[[gnu::always_inline]] inline Floats fromBits(Ints a) { return each<Floats>([&](int k) { return _mm256_castsi256_ps(a.v[k]); }); }
[[gnu::always_inline]] inline Floats toFloat(Ints a) { return each<Floats>([&](int k) { return _mm256_cvtepi32_ps(a.v[k]); }); }
[[gnu::always_inline]] inline Ints less(Floats a, Floats b) { return each<Ints>([&](int k) { return _mm256_castps_si256(_mm256_cmp_ps(a.v[k], b.v[k], _CMP_LT_OQ)); }); }
[[gnu::always_inline]] inline Floats select(Ints mask, Floats ifTrue, Floats ifFalse) { return each<Floats>([&](int k) { return _mm256_blendv_ps(ifFalse.v[k], ifTrue.v[k], _mm256_castsi256_ps(mask.v[k])); }); }

[[gnu::always_inline]] inline Ints truncate(Doubles a) { return each<Ints>([&](int k) { return _mm256_set_m128i(_mm256_cvttpd_epi32(a.v[2 * k + 1]), _mm256_cvttpd_epi32(a.v[2 * k])); }); }
[[gnu::always_inline]] inline Doubles toDouble(Ints a) { return each<Doubles>([&](int k) { return _mm256_cvtepi32_pd(k % 2 == 0 ? _mm256_castsi256_si128(a.v[k / 2]) : _mm256_extracti128_si256(a.v[k / 2], 1)); }); }
// clang-format on

// A bit per lane, lane i in bit i.
[[gnu::always_inline]] inline uint32_t laneBits(Ints mask)
{
    uint32_t result = 0;
#pragma GCC unroll 8
    for (int k = 0; k < kBlocks; ++k)
        result |= static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(mask.v[k]))) << (8 * k);
    return result;
}

// 2/pi scaled by 2^24, so that truncating the product leaves the quadrant in bits 24..31, and
// pi/2 in double.
constexpr double kTwoOverPiScaled = 0x1.45F306DC9C883p+23;
constexpr double kHalfPi = 0x1.921FB54442D18p0;

// pi/4 = kPio4 + kPio4Lo, and the kernel's odd polynomial in x^2.
constexpr float kPio4 = 7.8539812565e-01f;
constexpr float kPio4Lo = 3.7748947079e-08f;
constexpr float kT[13] = {
    3.3333334327e-01f, 1.3333334029e-01f,  5.3968254477e-02f, 2.1869488060e-02f, 8.8632395491e-03f,
    3.5920790397e-03f, 1.4562094584e-03f,  5.8804126456e-04f, 2.4646313977e-04f, 7.8179444245e-05f,
    7.1407252108e-05f, -1.8558637748e-05f, 2.5907305826e-05f,
};

// The range the vector path takes, as bit patterns of |x|: below it tanf returns x itself (or
// takes its zero and subnormal paths), from 120 up it switches to a different reduction.
constexpr int32_t kSmallestBits = 0x39000000; // 2^-13
constexpr int32_t kLargeBits = 0x42f00000;    // 120
constexpr int32_t kPio4Bits = 0x3f490fda;     // the last float tanf passes to the kernel unreduced

// tan(x + y) for iy = 1, -1/tan(x + y) for iy = -1, with |x + y| <= about pi/4.
[[gnu::always_inline]] inline Floats kernel(Floats x, Floats y, Ints iy)
{
    const Ints hx = bits(x);
    const Ints ix = hx & splat(0x7fffffff);
    const Ints tiny = splat(kSmallestBits) > ix;
    const Ints big = ix > splat(0x3f2ca13f); // |x| >= 0.6744
    const Ints even = iy == splat(1);
    const Floats v = toFloat(iy);
    const Floats one = splat(1.0f);

    // Near pi/4 the kernel works on pi/4 - |x| instead.
    const Ints flip = big & shiftRight<31>(hx) & splat(INT32_MIN);
    const Floats xa = fromBits(hx ^ flip);
    const Floats ya = fromBits(bits(y) ^ flip);
    const Floats folded = (splat(kPio4) - xa) + (splat(kPio4Lo) - ya);
    const Floats xk = select(big, folded, x);
    const Floats yk = fromBits(andNot(big, bits(y)));
    const Ints foldedTiny = big & less(fromBits(bits(folded) & splat(0x7fffffff)), splat(0x1p-13f));
    // 1 for positive x, -1 for negative.
    const Ints sign = splat(1) - (shiftRight<30>(hx) & splat(2));

    // Odd and even powers of w in two Horner chains, as the library splits them.
    const Floats z = xk * xk;
    const Floats w = z * z;
    Floats r = splat(kT[9]) + w * splat(kT[11]);
    Floats vp = splat(kT[10]) + w * splat(kT[12]);
    for (int k = 7; k >= 1; k -= 2)
    {
        r = splat(kT[k]) + w * r;
        vp = splat(kT[k + 1]) + w * vp;
    }
    vp = z * vp;
    const Floats s = z * xk;
    r = yk + z * (s * (r + vp) + yk);
    r = r + splat(kT[0]) * s;
    const Floats sum = xk + r;

    // Each lane needs at most one quotient: sum^2 / (sum + iy) where |x| >= 0.6744, -1/sum where
    // iy = -1 below that.
    const Floats quotient = select(big, sum * sum, splat(-1.0f)) / select(big, sum + v, sum);

    const Floats bigResult = toFloat(sign) * (v - splat(2.0f) * (xk - (quotient - r)));

    // -1/sum, carried in two halves (high bits of sum and of the quotient) for the last ulp.
    const Ints highBits = splat(static_cast<int32_t>(0xfffff000u));
    const Floats sumHigh = fromBits(bits(sum) & highBits);
    const Floats sumLow = r - (sumHigh - xk);
    const Floats t = fromBits(bits(quotient) & highBits);
    const Floats e = one + t * sumHigh;
    const Floats reciprocal = t + quotient * (e + t * sumLow);

    Floats result = select(even, sum, reciprocal);
    result = select(big, bigResult, result);
    // Where pi/4 - |x| is below 2^-13: sign * iy * (1 - 2 * iy * (pi/4 - |x|)).
    if (laneBits(foldedTiny) != 0)
        result = select(foldedTiny, toFloat(sign * iy) * (one - toFloat(iy + iy) * xk), result);
    // |x| < 2^-13, which only a reduced argument near a multiple of pi/2 reaches here: x itself
    // for iy = 1, -1/x for iy = -1.
    if (laneBits(tiny) != 0)
        result = select(tiny, select(even, x, splat(-1.0f) / x), result);
    return result;
}

// tanf on a group of lanes; `fallback` gets a bit for each lane the vector path does not cover.
[[gnu::always_inline]] inline Floats tanGroup(Floats x, uint32_t& fallback)
{
    const Ints ix = bits(x) & splat(0x7fffffff);
    fallback = ~laneBits(andNot(splat(kSmallestBits) > ix, splat(kLargeBits) > ix)) & kEveryLane;

    // tanf's first branch, |x| <= pi/4, passes x to the kernel as it is. The reduction leaves such
    // x exactly so (n = 0, y1 = +0), so mixed groups send every lane through it.
    if (laneBits(ix > splat(kPio4Bits)) == 0)
        return kernel(x, splat(0.0f), splat(1));
    const Doubles dx = widen(x);
    const Ints n = shiftRight<24>(truncate(dx * splat(kTwoOverPiScaled)) + splat(0x800000));
    const Doubles reduced = dx - toDouble(n) * splat(kHalfPi);
    const Floats y0 = narrow(reduced);
    const Floats y1 = narrow(reduced - widen(y0));
    return kernel(y0, y1, splat(1) - shiftLeft<1>(n & splat(1)));
}
} // namespace

namespace drum::vecmath::avx2
{
void tan(const float* in, float* out, int n) noexcept
{
    overGroupsChecked<tanf>(
        in, out, n, [](Floats x, uint32_t & fallback) __attribute__((always_inline)) { return tanGroup(x, fallback); });
}
} // namespace drum::vecmath::avx2
