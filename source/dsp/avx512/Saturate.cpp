// drum::saturate in AVX-512 registers (see SaturateMath.h): the same operations as the AVX2 kernel,
// eight doubles to a register. Built with -mavx512f, -mavx512dq and -mavx512vl; called only once the
// processor is known to have them.
// GCC 12's AVX-512 intrinsics start some results from a register left undefined on purpose, which
// -Wmaybe-uninitialized reports as a fault of the code that inlines them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "dsp/avx2/Kernels.h"
#include "dsp/avx2/Lanes.h"

#include <immintrin.h>
#include <math.h>
#include <stdint.h>

namespace
{
// Registers of sixteen floats per group, side by side for the same reason as in the AVX2 kernel.
constexpr int kBlocks = 2;
constexpr int kLanes = 16 * kBlocks;

struct Floats
{
    __m512 v[kBlocks];
};
// The same lanes in double, eight to a register: register k of the floats is registers 2k (low
// half) and 2k + 1.
struct Doubles
{
    __m512d v[2 * kBlocks];
};
struct Words
{
    __m512i v[2 * kBlocks];
};

#include "dsp/avx2/Each.h"

// Masks are whole lanes of ones or zeros, as in the AVX2 kernel; these turn them into and from the
// processor's mask registers.
[[gnu::always_inline]] inline __m512 fromMask(__mmask16 m) { return _mm512_castsi512_ps(_mm512_movm_epi32(m)); }
[[gnu::always_inline]] inline __mmask16 toMask(__m512 m) { return _mm512_movepi32_mask(_mm512_castps_si512(m)); }

// clang-format off
[[gnu::always_inline]] inline Floats splat(float v) { return each<Floats>([&](int) { return _mm512_set1_ps(v); }); }
[[gnu::always_inline]] inline Doubles splat(double v) { return each<Doubles>([&](int) { return _mm512_set1_pd(v); }); }
[[gnu::always_inline]] inline Words splat(int64_t v) { return each<Words>([&](int) { return _mm512_set1_epi64(v); }); }

[[gnu::always_inline]] inline Doubles operator+(Doubles a, Doubles b) { return each<Doubles>([&](int k) { return _mm512_add_pd(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Doubles operator-(Doubles a, Doubles b) { return each<Doubles>([&](int k) { return _mm512_sub_pd(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Doubles operator*(Doubles a, Doubles b) { return each<Doubles>([&](int k) { return _mm512_mul_pd(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Doubles operator/(Doubles a, Doubles b) { return each<Doubles>([&](int k) { return _mm512_div_pd(a.v[k], b.v[k]); }); }

[[gnu::always_inline]] inline Floats operator&(Floats a, Floats b) { return each<Floats>([&](int k) { return _mm512_and_ps(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Floats operator|(Floats a, Floats b) { return each<Floats>([&](int k) { return _mm512_or_ps(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Floats andNot(Floats a, Floats b) { return each<Floats>([&](int k) { return _mm512_andnot_ps(a.v[k], b.v[k]); }); }
template <int predicate>
[[gnu::always_inline]] inline Floats compare(Floats a, Floats b) { return each<Floats>([&](int k) { return fromMask(_mm512_cmp_ps_mask(a.v[k], b.v[k], predicate)); }); }
[[gnu::always_inline]] inline Floats select(Floats mask, Floats ifTrue, Floats ifFalse) { return each<Floats>([&](int k) { return _mm512_mask_blend_ps(toMask(mask.v[k]), ifFalse.v[k], ifTrue.v[k]); }); }

[[gnu::always_inline]] inline Words operator+(Words a, Words b) { return each<Words>([&](int k) { return _mm512_add_epi64(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Words operator-(Words a, Words b) { return each<Words>([&](int k) { return _mm512_sub_epi64(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Words operator&(Words a, Words b) { return each<Words>([&](int k) { return _mm512_and_si512(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Words operator>(Words a, Words b) { return each<Words>([&](int k) { return _mm512_movm_epi64(_mm512_cmpgt_epi64_mask(a.v[k], b.v[k])); }); }
[[gnu::always_inline]] inline Words andNot(Words a, Words b) { return each<Words>([&](int k) { return _mm512_andnot_si512(a.v[k], b.v[k]); }); }
template <int n>
[[gnu::always_inline]] inline Words shiftLeft(Words a) { return each<Words>([&](int k) { return _mm512_slli_epi64(a.v[k], n); }); }

[[gnu::always_inline]] inline Words bits(Doubles a) { return each<Words>([&](int k) { return _mm512_castpd_si512(a.v[k]); }); }
[[gnu::always_inline]] inline Doubles fromBits(Words a) { return each<Doubles>([&](int k) { return _mm512_castsi512_pd(a.v[k]); }); }

[[gnu::always_inline]] inline Doubles widen(Floats a) { return each<Doubles>([&](int k) { return _mm512_cvtps_pd(k % 2 == 0 ? _mm512_castps512_ps256(a.v[k / 2]) : _mm512_extractf32x8_ps(a.v[k / 2], 1)); }); }
[[gnu::always_inline]] inline Floats narrow(Doubles a) { return each<Floats>([&](int k) { return _mm512_insertf32x8(_mm512_castps256_ps512(_mm512_cvtpd_ps(a.v[2 * k])), _mm512_cvtpd_ps(a.v[2 * k + 1]), 1); }); }
// clang-format on

[[gnu::always_inline]] inline Floats load(const float* p)
{
    return each<Floats>([&](int k) { return _mm512_loadu_ps(p + 16 * k); });
}

[[gnu::always_inline]] inline void store(float* p, Floats a)
{
#pragma GCC unroll 8
    for (int k = 0; k < kBlocks; ++k)
        _mm512_storeu_ps(p + 16 * k, a.v[k]);
}

// A bit per lane, lane i in bit i.
[[gnu::always_inline]] inline uint32_t laneBits(Floats mask)
{
    uint32_t result = 0;
#pragma GCC unroll 8
    for (int k = 0; k < kBlocks; ++k)
        result |= static_cast<uint32_t>(toMask(mask.v[k])) << (16 * k);
    return result;
}

[[gnu::always_inline]] inline uint32_t laneBits(Words mask)
{
    uint32_t result = 0;
#pragma GCC unroll 8
    for (int k = 0; k < 2 * kBlocks; ++k)
        result |= static_cast<uint32_t>(_mm512_movepi64_mask(mask.v[k])) << (8 * k);
    return result;
}

// The table entries (T, H) for each lane's index: a 16-byte load per lane, then transposed (a
// gather is slower on some processors).
[[gnu::always_inline]] inline void lookUp(const uint64_t* table, Words index, Doubles& tail, Words& head)
{
    const auto pair = [table](long long i) { return _mm_load_si128(reinterpret_cast<const __m128i*>(table + i)); };
#pragma GCC unroll 8
    for (int k = 0; k < 2 * kBlocks; ++k)
    {
        alignas(64) long long at[8];
        _mm512_store_si512(at, index.v[k]);
        // Lanes 0, 2, 4, 6 and lanes 1, 3, 5, 7, a pair in each 128-bit part.
        __m512i even = _mm512_castsi128_si512(pair(at[0]));
        __m512i odd = _mm512_castsi128_si512(pair(at[1]));
        even = _mm512_inserti64x2(even, pair(at[2]), 1);
        odd = _mm512_inserti64x2(odd, pair(at[3]), 1);
        even = _mm512_inserti64x2(even, pair(at[4]), 2);
        odd = _mm512_inserti64x2(odd, pair(at[5]), 2);
        even = _mm512_inserti64x2(even, pair(at[6]), 3);
        odd = _mm512_inserti64x2(odd, pair(at[7]), 3);
        tail.v[k] = _mm512_castsi512_pd(_mm512_unpacklo_epi64(even, odd));
        head.v[k] = _mm512_unpackhi_epi64(even, odd);
    }
}

#include "dsp/avx2/SaturateMath.h"
} // namespace

namespace drum::vecmath::avx512
{
void saturate(const float* in, float* out, int n) noexcept { overGroups<kLanes>(in, out, n, saturateElements); }
} // namespace drum::vecmath::avx512
