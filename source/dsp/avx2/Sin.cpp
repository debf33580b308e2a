// sinf in AVX2 registers (see SinMath.h), and the probe of the library that chooses how x - n*pi/2
// is rounded.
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
constexpr int kLanes = 8 * kBlocks;

#include "dsp/avx2/LaneGroups.h"

#include "dsp/avx2/LibraryFallback.h"
#include "dsp/avx2/SinConstants.h"
#include "dsp/avx2/SinMath.h"

// Which way the library rounds x - n*pi/2, told by inputs where the two ways give sin x different
// floats. If it matches neither (another C library), nullptr: everything goes through the library.
const SinReduction* libraryReduction() noexcept
{
    // Volatile, or the compiler would evaluate sinf on the constants itself, correctly rounded.
    static const volatile float probes[4] = { 0x1.ab6152p+5f, -0x1.46b80ep+6f, 0x1.52e6cp+6f, -0x1.d0f4aap+6f };
    float x[kLanes], expected[kLanes];
    for (int i = 0; i < kLanes; ++i)
    {
        x[i] = probes[i % 4];
        expected[i] = sinf(x[i]);
    }
    static const SinReduction* const candidates[2] = { &kRoundedOnce, &kRoundedTwice };
    for (const SinReduction* candidate : candidates)
    {
        float mine[kLanes];
        store(mine, narrow(sinLanes(widen(load(x)), *candidate)));
        if (__builtin_memcmp(mine, expected, sizeof mine) == 0)
            return candidate;
    }
    return nullptr;
}

// Set by prepare() at start-up; until then, and with a library that matches neither way, every
// element goes through the library.
const SinReduction* reduction = nullptr;
} // namespace

namespace drum::vecmath::avx2
{
void prepare() noexcept { reduction = libraryReduction(); }

const SinReduction* sinReduction() noexcept { return reduction; }

void sin(const float* in, float* out, int n) noexcept
{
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
} // namespace drum::vecmath::avx2
