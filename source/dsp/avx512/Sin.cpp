// sinf in AVX-512 registers (see dsp/avx2/SinMath.h), with the reduction the AVX2 kernel's probe of
// the library chose.
// GCC 12's AVX-512 intrinsics start some results from a register left undefined on purpose, which
// -Wmaybe-uninitialized (or, where it can follow the register, -Wuninitialized) reports as a fault
// of the code that inlines them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include "dsp/avx2/Kernels.h"
#include "dsp/avx2/Lanes.h"

#include <immintrin.h>
#include <math.h>
#include <stdint.h>

namespace
{
using drum::vecmath::avx2::SinReduction;

constexpr int kBlocks = 1;
constexpr int kLanes = 16 * kBlocks;

#include "dsp/avx512/LaneGroups.h"

#include "dsp/avx2/CheckedRounding.h"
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
    overGroups<kLanes>(in, out, n, [r](const float* x, float* y) { sinElements(x, y, r); });
}
} // namespace drum::vecmath::avx512
