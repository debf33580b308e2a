// drum::saturate in AVX-512 registers (see SaturateMath.h): the same operations as the AVX2 kernel,
// eight doubles to a register. Built with -mavx512f, -mavx512dq and -mavx512vl; called only once the
// processor is known to have them.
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

#include "dsp/avx512/LaneGroups.h"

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

#include "dsp/avx2/LibraryFallback.h"
#include "dsp/avx2/SaturateMath.h"
} // namespace

namespace drum::vecmath::avx512
{
void saturate(const float* in, float* out, int n) noexcept
{
    overGroupsChecked<saturateScalar>(
        in, out, n,
        [](Floats x, uint32_t & fallback) __attribute__((always_inline)) { return saturateGroup(x, fallback); });
}
} // namespace drum::vecmath::avx512
