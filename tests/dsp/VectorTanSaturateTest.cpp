// The AVX2 tan and saturate, and the AVX-512 saturate, against the scalar functions they stand in
// for, bit for bit, with denormals flushed (as the engine renders) and without.
#include "FloatBits.h"
#include "dsp/Saturation.h"
#include "dsp/VectorMath.h"
#include "dsp/avx2/Kernels.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#if TUMBALO_AVX2_PATH

using floatbits::bitsOf;
using floatbits::FloatMode;
using floatbits::fromBits;

namespace
{
using Kernel = void (*)(const float*, float*, int) noexcept;

struct Function
{
    const char* name;
    Kernel vector;
    float (*scalar)(float);
};

const Function kTan { "tan", drum::vecmath::avx2::tan, [](float x) { return std::tan(x); } };
const Function kSaturate { "saturate", drum::vecmath::avx2::saturate, [](float x) { return drum::saturate(x); } };
const Function kSaturateWide { "saturate (AVX-512)", drum::vecmath::avx512::saturate,
                               [](float x) { return drum::saturate(x); } };

// The saturate kernels this processor can run, then all the kernels.
std::vector<const Function*> saturateKernels()
{
    std::vector<const Function*> kernels { &kSaturate };
    if (drum::vecmath::bestPath() == drum::vecmath::Path::avx512)
        kernels.push_back(&kSaturateWide);
    return kernels;
}

std::vector<const Function*> allKernels()
{
    std::vector<const Function*> kernels = saturateKernels();
    kernels.insert(kernels.begin(), &kTan);
    return kernels;
}

const bool kFlushModes[] = { false, true };

const char* modeName(bool flush) { return flush ? "FTZ+DAZ" : "IEEE"; }

// Compares f.vector with f.scalar element by element over `inputs`, in the current float mode.
class Comparison
{
public:
    explicit Comparison(const Function& f) : function(f) {}

    void run(const std::vector<float>& inputs)
    {
        out.resize(inputs.size());
        function.vector(inputs.data(), out.data(), static_cast<int>(inputs.size()));
        for (std::size_t i = 0; i < inputs.size(); ++i)
            check(inputs[i], out[i]);
    }

    void check(float x, float got)
    {
        ++checked;
        const float want = function.scalar(x);
        if (bitsOf(got) == bitsOf(want))
            return;
        if (++mismatches <= 5)
        {
            char line[160];
            std::snprintf(line, sizeof line, "\n  %s(%a = 0x%08x): vector 0x%08x, scalar 0x%08x", function.name,
                          static_cast<double>(x), bitsOf(x), bitsOf(got), bitsOf(want));
            report += line;
        }
    }

    // Every `stride`-th bit pattern in [first, last), both signs, fed in large batches.
    void runPatterns(std::uint32_t first, std::uint32_t last, std::uint32_t stride)
    {
        std::vector<float> batch;
        for (std::uint32_t sign : { 0u, 0x80000000u })
            for (std::uint64_t bits = first; bits < last; bits += stride)
            {
                batch.push_back(fromBits(static_cast<std::uint32_t>(bits) | sign));
                if (batch.size() == 4096)
                {
                    run(batch);
                    batch.clear();
                }
            }
        run(batch);
    }

    const Function& function;
    std::vector<float> out;
    long checked = 0;
    long mismatches = 0;
    std::string report;
};

bool exhaustive()
{
    const char* value = std::getenv("TUMBALO_EXHAUSTIVE");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

class VectorTanSaturate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma"))
            GTEST_SKIP() << "no AVX2 and FMA on this processor";
    }
};

// Every float the vector path computes (2^-13 <= |x| < 120) and the fallback just below it:
// sampled, or all of them with TUMBALO_EXHAUSTIVE=1.
TEST_F(VectorTanSaturate, TanMatchesTheLibraryAcrossTheReducedRange)
{
    const std::uint32_t stride = exhaustive() ? 1 : 29;
    for (bool flush : kFlushModes)
    {
        FloatMode mode(flush);
        Comparison tan(kTan);
        tan.runPatterns(0x38800000u /* 2^-14 */, 0x42f00000u /* 120 */, stride);
        EXPECT_EQ(tan.mismatches, 0) << modeName(flush) << ", " << tan.checked << " checked:" << tan.report;
    }
}

// Every float with |x| <= 10: the small-x and clipped branches and the exp range between.
TEST_F(VectorTanSaturate, SaturateMatchesTheScalarFunctionUpToTen)
{
    const std::uint32_t stride = exhaustive() ? 1 : 151;
    for (bool flush : kFlushModes)
        for (const Function* f : saturateKernels())
        {
            FloatMode mode(flush);
            Comparison saturate(*f);
            saturate.runPatterns(0, 0x41200001u /* just past 10 */, stride);
            EXPECT_EQ(saturate.mismatches, 0)
                << f->name << ", " << modeName(flush) << ", " << saturate.checked << " checked:" << saturate.report;
        }
}

// Any bit pattern at all (NaNs, infinities, huge values, subnormals), and neighbouring lanes from
// different branches in the same vector.
TEST_F(VectorTanSaturate, RandomBitPatternsMatch)
{
    std::mt19937 random(20240611);
    std::vector<float> inputs(1 << 19);
    for (std::size_t i = 0; i < inputs.size(); ++i)
    {
        const std::uint32_t bits = static_cast<std::uint32_t>(random());
        // Half anywhere; half with an exponent near 1, where both functions do their real work.
        inputs[i] = i % 2 == 0 ? fromBits(bits) : fromBits((bits & 0x807fffffu) | ((0x78u + bits % 12u) << 23));
    }
    for (bool flush : kFlushModes)
        for (const Function* f : allKernels())
        {
            FloatMode mode(flush);
            Comparison comparison(*f);
            comparison.run(inputs);
            EXPECT_EQ(comparison.mismatches, 0) << modeName(flush) << ":" << comparison.report;
        }
}

// Branch edges and special values, each tried in every lane of a vector whose other lanes take
// another path.
TEST_F(VectorTanSaturate, EdgeValuesMatchInEveryLane)
{
    const float edges[] = {
        0.0f,
        fromBits(0x00000001u), // smallest subnormal
        fromBits(0x007fffffu), // largest subnormal
        FLT_MIN,
        fromBits(0x38ffffffu), // tan: below 2^-13, returned as is
        0x1p-13f,
        fromBits(0x39000001u),
        fromBits(0x397fffffu), // saturate: below 2^-12, returned as is
        0x1p-12f,
        fromBits(0x39800001u),
        fromBits(0x3f2ca13fu), // tan: the kernel's switch to pi/4 - |x| at 0.6744
        fromBits(0x3f2ca140u),
        fromBits(0x3f490fdau), // tan: the last float not reduced (just under pi/4)
        fromBits(0x3f490fdbu),
        0.7853982f,
        1.4137167f,            // tan: pi * 0.45, the voice's highest cutoff
        fromBits(0x3fc90fdau), // tan: around pi/2, where -1/tan is tiny
        fromBits(0x3fc90fdbu),
        fromBits(0x3fc90fdcu),
        2.3561945f, // tan: 3pi/4, where pi/4 - |reduced| is tiny
        3.14159274f,
        4.71238899f,
        fromBits(0x42efffffu), // tan: the last float reduced in double
        120.0f,
        9.1f, // saturate: the last float through exp
        fromBits(0x41119999u),
        fromBits(0x4111999bu),
        10.0f,
        1e30f,
        FLT_MAX,
        INFINITY,
        NAN,
        fromBits(0x7fc12345u), // quiet NaN with a payload
        fromBits(0x7f800001u), // signalling NaN
    };
    for (bool flush : kFlushModes)
        for (const Function* f : allKernels())
        {
            FloatMode mode(flush);
            Comparison comparison(*f);
            for (float edge : edges)
                for (float sign : { 1.0f, -1.0f })
                    for (float filler : { 0.3f, 1.3f, -7.0f })
                        for (int lane = 0; lane < 40; ++lane)
                        {
                            std::vector<float> inputs(40, filler);
                            inputs[static_cast<std::size_t>(lane)] = std::copysign(edge, sign);
                            comparison.run(inputs);
                        }
            EXPECT_EQ(comparison.mismatches, 0) << modeName(flush) << ":" << comparison.report;
        }
}

// Lengths that are not a whole number of vectors, in place and not: exactly n elements written.
TEST_F(VectorTanSaturate, AnyLengthInPlaceOrNot)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-12.0f, 12.0f);
    const float sentinel = -123.0f;
    for (const Function* f : allKernels())
        for (int n : { 0, 1, 7, 8, 9, 31, 33, 100 })
        {
            std::vector<float> inputs(static_cast<std::size_t>(n) + 4);
            for (float& x : inputs)
                x = spread(random);
            inputs[0] = NAN; // a fallback lane among the first few
            std::vector<float> out(inputs.size(), sentinel);
            f->vector(inputs.data(), out.data(), n);
            std::vector<float> inPlace = inputs;
            f->vector(inPlace.data(), inPlace.data(), n);
            for (std::size_t i = 0; i < inputs.size(); ++i)
            {
                const float want = static_cast<int>(i) < n ? f->scalar(inputs[i]) : sentinel;
                const float wantInPlace = static_cast<int>(i) < n ? want : inputs[i];
                EXPECT_EQ(bitsOf(out[i]), bitsOf(want)) << f->name << ", n = " << n << ", element " << i;
                EXPECT_EQ(bitsOf(inPlace[i]), bitsOf(wantInPlace))
                    << f->name << " in place, n = " << n << ", element " << i;
            }
        }
}
} // namespace
#endif
