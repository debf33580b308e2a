// drum::saturate in AVX2 registers (see SaturateMath.h).
#include "dsp/avx2/Kernels.h"
#include "dsp/avx2/Lanes.h"

#include <immintrin.h>
#include <math.h>
#include <stdint.h>

namespace
{
// One block of eight lanes is two dependency chains well over a hundred cycles long; several
// blocks side by side, instruction by instruction, keep the pipelines full.
constexpr int kBlocks = 3;
// 24 lanes a group: an array whose length is no multiple of 24 ends in a padded group that costs
// as much as a full one.
constexpr int kLanes = 8 * kBlocks;

#include "dsp/avx2/LaneGroups.h"

// 64-bit integers laid out register for register like Doubles, so that a double's bits and a mask
// made from them stay in the same lane.
struct Words
{
    __m256i v[2 * kBlocks];
};

// clang-format off
[[gnu::always_inline]] inline Words splat(int64_t v) { return each<Words>([&](int) { return _mm256_set1_epi64x(v); }); }

[[gnu::always_inline]] inline Floats operator&(Floats a, Floats b) { return each<Floats>([&](int k) { return _mm256_and_ps(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Floats operator|(Floats a, Floats b) { return each<Floats>([&](int k) { return _mm256_or_ps(a.v[k], b.v[k]); }); }
// The first operand is the one inverted: (~a) & b, so a mask passed as `a` clears the lanes it
// marks.
[[gnu::always_inline]] inline Floats andNot(Floats a, Floats b) { return each<Floats>([&](int k) { return _mm256_andnot_ps(a.v[k], b.v[k]); }); }
// The predicate is a template argument because the intrinsic needs a compile-time constant. Lanes
// come out as all ones or all zeros.
template <int predicate>
[[gnu::always_inline]] inline Floats compare(Floats a, Floats b) { return each<Floats>([&](int k) { return _mm256_cmp_ps(a.v[k], b.v[k], predicate); }); }
// The blend looks at nothing but the sign bit of each mask lane, so a result of compare works as
// it is.
[[gnu::always_inline]] inline Floats select(Floats mask, Floats ifTrue, Floats ifFalse) { return each<Floats>([&](int k) { return _mm256_blendv_ps(ifFalse.v[k], ifTrue.v[k], mask.v[k]); }); }

[[gnu::always_inline]] inline Words operator+(Words a, Words b) { return each<Words>([&](int k) { return _mm256_add_epi64(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Words operator-(Words a, Words b) { return each<Words>([&](int k) { return _mm256_sub_epi64(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Words operator&(Words a, Words b) { return each<Words>([&](int k) { return _mm256_and_si256(a.v[k], b.v[k]); }); }
// The comparison is signed: a word with its top bit set counts as negative, thus below zero.
[[gnu::always_inline]] inline Words operator>(Words a, Words b) { return each<Words>([&](int k) { return _mm256_cmpgt_epi64(a.v[k], b.v[k]); }); }
[[gnu::always_inline]] inline Words andNot(Words a, Words b) { return each<Words>([&](int k) { return _mm256_andnot_si256(a.v[k], b.v[k]); }); }
template <int n>
[[gnu::always_inline]] inline Words shiftLeft(Words a) { return each<Words>([&](int k) { return _mm256_slli_epi64(a.v[k], n); }); }

// Reinterprets without converting: 1.0 becomes 0x3ff0000000000000, not the integer 1.
[[gnu::always_inline]] inline Words bits(Doubles a) { return each<Words>([&](int k) { return _mm256_castpd_si256(a.v[k]); }); }
[[gnu::always_inline]] inline Doubles fromBits(Words a) { return each<Doubles>([&](int k) { return _mm256_castsi256_pd(a.v[k]); }); }
// clang-format on

// A bit per lane, lane i in bit i.
[[gnu::always_inline]] inline uint32_t laneBits(Floats mask)
{
    uint32_t result = 0;
#pragma GCC unroll 8
    // Register k fills bits 8k to 8k + 7, so lane 2 of register 1 is bit 10. The 32-bit result has
    // room for four registers at most.
    for (int k = 0; k < kBlocks; ++k)
        result |= static_cast<uint32_t>(_mm256_movemask_ps(mask.v[k])) << (8 * k);
    return result;
}

// Four bits a register here, yet the numbering matches the Floats version: lane 1 of register 3 is
// bit 13, as is lane 5 of float register 1. Masks of both kinds can therefore be combined.
[[gnu::always_inline]] inline uint32_t laneBits(Words mask)
{
    uint32_t result = 0;
#pragma GCC unroll 8
    for (int k = 0; k < 2 * kBlocks; ++k)
        result |= static_cast<uint32_t>(_mm256_movemask_pd(_mm256_castsi256_pd(mask.v[k]))) << (4 * k);
    return result;
}

// The table entries (T, H) for each lane's index: a 16-byte load per lane, then transposed.
[[gnu::always_inline]] inline void lookUp(const uint64_t* table, Words index, Doubles& tail, Words& head)
{
    // The index counts 64-bit words, not pairs, and the load is an aligned one: with a table
    // aligned to 16 bytes, each index must be even.
    const auto pair = [table](long long i) { return _mm_load_si128(reinterpret_cast<const __m128i*>(table + i)); };
#pragma GCC unroll 8
    for (int k = 0; k < 2 * kBlocks; ++k)
    {
        const __m128i low = _mm256_castsi256_si128(index.v[k]);
        const __m128i high = _mm256_extracti128_si256(index.v[k], 1);
        // Unpacking works within each 128-bit half, so lanes 0 and 2 share one register and lanes
        // 1 and 3 the other: the results then come out in the order 0, 1, 2, 3.
        const __m256i pairs02 = _mm256_set_m128i(pair(_mm_cvtsi128_si64(high)), pair(_mm_cvtsi128_si64(low)));
        const __m256i pairs13 = _mm256_set_m128i(pair(_mm_extract_epi64(high, 1)), pair(_mm_extract_epi64(low, 1)));
        tail.v[k] = _mm256_castsi256_pd(_mm256_unpacklo_epi64(pairs02, pairs13));
        head.v[k] = _mm256_unpackhi_epi64(pairs02, pairs13);
    }
}

#include "dsp/avx2/SaturateMath.h"
} // namespace

namespace drum::vecmath::avx2
{
// With n = 50, two groups take 48 elements and the last 2 go through a block filled up with 22
// ones.
void saturate(const float* in, float* out, int n) noexcept { overGroups<kLanes>(in, out, n, saturateElements); }
} // namespace drum::vecmath::avx2
