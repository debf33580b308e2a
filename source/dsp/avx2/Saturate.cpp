// drum::saturate in AVX2 registers (see SaturateMath.h).
#include "dsp/avx2/Kernels.h"
#include "dsp/avx2/Lanes.h"

#include <immintrin.h>
#include <math.h>
#include <stdint.h>

namespace
{
// One block of eight lanes is a dependency chain of about ninety cycles, half of it the polynomial;
// four blocks side by side, instruction by instruction, keep the multipliers busy.
constexpr int kBlocks = 4;
constexpr int kLanes = 8 * kBlocks;

#include "dsp/avx2/LaneGroups.h"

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
