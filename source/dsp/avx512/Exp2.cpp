// exp2f in AVX-512 registers (see dsp/avx2/Exp2Math.h), the table held in registers and read by
// permutes.
#include "dsp/avx2/Kernels.h"
#include "dsp/avx2/Lanes.h"

#include <immintrin.h>
#include <math.h>
#include <stdint.h>

namespace
{
// Two blocks of lanes side by side: one leaves the pipelines idle along its dependency chain.
constexpr int kBlocks = 2;
constexpr int kLanes = 16 * kBlocks;

#include "dsp/avx512/LaneGroups.h"

#include "dsp/avx2/Exp2Table.h"
#include "dsp/avx2/LibraryFallback.h"

// The table's 32 entries in four registers.
struct Exp2Lookup
{
    __m512i part[4];

    Exp2Lookup() noexcept
    {
        for (int i = 0; i < 4; ++i)
            part[i] = _mm512_loadu_si512(kTable + 8 * i);
    }

    // Entry k & 31: the low four bits pick one of sixteen in each half of the table, bit 4 the half.
    [[gnu::always_inline]] Words entries(Words k) const noexcept
    {
        return each<Words>([&](int j) {
            const __m512i low = _mm512_permutex2var_epi64(part[0], k.v[j], part[1]);
            const __m512i high = _mm512_permutex2var_epi64(part[2], k.v[j], part[3]);
            return _mm512_mask_blend_epi64(_mm512_test_epi64_mask(k.v[j], _mm512_set1_epi64(16)), low, high);
        });
    }
};

#include "dsp/avx2/Exp2Math.h"
} // namespace

namespace drum::vecmath::avx512
{
void exp2(const float* in, float* out, int n) noexcept
{
    const Exp2Lookup table;
    overGroupsChecked<exp2f>(
        in, out, n, [&table](Floats x, uint32_t & fallback) __attribute__((always_inline)) {
            return exp2Group(x, table, fallback);
        });
}
} // namespace drum::vecmath::avx512
