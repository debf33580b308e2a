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
constexpr int kLanes = 8 * kBlocks;

#include "dsp/avx2/LaneGroups.h"

// The table entries (T, H) for each lane's index: a 16-byte load per lane, then transposed.
[[gnu::always_inline]] inline void lookUp(const uint64_t* table, Words index, Doubles& tail, Words& head)
{
    const auto pair = [table](long long i) { return _mm_load_si128(reinterpret_cast<const __m128i*>(table + i)); };
#pragma GCC unroll 8
    for (int k = 0; k < 2 * kBlocks; ++k)
    {
        const __m128i low = _mm256_castsi256_si128(index.v[k]);
        const __m128i high = _mm256_extracti128_si256(index.v[k], 1);
        const __m256i pairs02 = _mm256_set_m128i(pair(_mm_cvtsi128_si64(high)), pair(_mm_cvtsi128_si64(low)));
        const __m256i pairs13 = _mm256_set_m128i(pair(_mm_extract_epi64(high, 1)), pair(_mm_extract_epi64(low, 1)));
        tail.v[k] = _mm256_castsi256_pd(_mm256_unpacklo_epi64(pairs02, pairs13));
        head.v[k] = _mm256_unpackhi_epi64(pairs02, pairs13);
    }
}

#include "dsp/avx2/LibraryFallback.h"
#include "dsp/avx2/SaturateMath.h"
} // namespace

namespace drum::vecmath::avx2
{
void saturate(const float* in, float* out, int n) noexcept
{
    overGroupsChecked<saturateScalar>(
        in, out, n,
        [](Floats x, uint32_t & fallback) __attribute__((always_inline)) { return saturateGroup(x, fallback); });
}
} // namespace drum::vecmath::avx2
