// drum::saturate in AVX-512 registers (see SaturateMath.h): the same operations as the AVX2 kernel,
// eight doubles to a register. Built with -mavx512f, -mavx512dq, -mavx512bw and -mavx512vl; called
// only once the processor is known to have them.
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
