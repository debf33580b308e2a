// sinf in AVX-512 registers (see dsp/avx2/SinMath.h), with the reduction the AVX2 kernel's probe of
// the library chose.
#include "dsp/avx2/Kernels.h"
#include "dsp/avx2/Lanes.h"

#include <immintrin.h>
#include <math.h>
#include <stdint.h>

namespace
{
using drum::vecmath::avx2::SinReduction;

// Two blocks of lanes side by side: one leaves the pipelines idle along its dependency chain.
constexpr int kBlocks = 2;
constexpr int kLanes = 16 * kBlocks;

#include "dsp/avx512/LaneGroups.h"

#include "dsp/avx2/LibraryFallback.h"
#include "dsp/avx2/SinConstants.h"
#include "dsp/avx2/SinMath.h"
} // namespace

namespace drum::vecmath::avx512
{
void sin(const float* in, float* out, int n) noexcept
{
    const SinReduction* reduction = avx2::sinReduction();
    if (reduction == nullptr)
    {
        for (int i = 0; i < n; ++i)
            out[i] = sinf(in[i]);
        return;
    }
    const SinReduction r = *reduction;
    overGroupsChecked<sinf>(
        in, out,
        n, [r](Floats x, uint32_t & fallback) __attribute__((always_inline)) { return sinGroup(x, r, fallback); });
}
} // namespace drum::vecmath::avx512
