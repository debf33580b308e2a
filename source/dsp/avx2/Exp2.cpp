// exp2f in AVX2 registers (see Exp2Math.h).
#include "dsp/avx2/Kernels.h"
#include "dsp/avx2/Lanes.h"

#include <immintrin.h>
#include <math.h>
#include <stdint.h>

namespace
{
// Two blocks of lanes side by side: one leaves the pipelines idle along its dependency chain.
constexpr int kBlocks = 2;
constexpr int kLanes = 8 * kBlocks;

#include "dsp/avx2/LaneGroups.h"

#include "dsp/avx2/Exp2Table.h"
#include "dsp/avx2/LibraryFallback.h"

// The table entries by plain loads: a gather is slower on some processors.
struct Exp2Lookup
{
    [[gnu::always_inline]] Words entries(Words k) const noexcept
    {
        return each<Words>([&](int j) {
            alignas(32) int64_t at[4];
            _mm256_store_si256(reinterpret_cast<__m256i*>(at), k.v[j]);
            return _mm256_set_epi64x(kTable[at[3] & 31], kTable[at[2] & 31], kTable[at[1] & 31], kTable[at[0] & 31]);
        });
    }
};

#include "dsp/avx2/Exp2Math.h"
} // namespace

namespace drum::vecmath::avx2
{
void exp2(const float* in, float* out, int n) noexcept
{
    const Exp2Lookup table;
    overGroupsChecked<exp2f>(
        in, out, n, [&table](Floats x, uint32_t & fallback) __attribute__((always_inline)) {
            return exp2Group(x, table, fallback);
        });
}
} // namespace drum::vecmath::avx2
