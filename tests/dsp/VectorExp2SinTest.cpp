// The AVX2 kernels for exp2 and sin against the C library, bit for bit, with flush-to-zero and
// denormals-are-zero both off and on (the engine renders with them on). They are reached through
// drum::vecmath, which calls them on the AVX2 path; where that path is not in use (no AVX2, a build
// without the kernels, TUMBALO_SCALAR=1) the tests are skipped.
#include <gtest/gtest.h>

#if defined(__x86_64__)

#include "FloatBits.h"
#include "dsp/VectorMath.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using floatbits::bitsOf;
using floatbits::fromBits;

namespace
{
std::string show(float x)
{
    char text[48];
    std::snprintf(text, sizeof text, "%a (0x%08x)", static_cast<double>(x), bitsOf(x));
    return text;
}

// Through a volatile, so that the compiler cannot evaluate a call on a constant itself: it would round
// correctly, not as the library does.
float opaque(float x)
{
    volatile float v = x;
    return v;
}

struct Function
{
    const char* name;
    void (*kernel)(const float*, float*, int) noexcept;
    float (*library)(float);
};

const Function kExp2 { "exp2", drum::vecmath::exp2, [](float x) { return std::exp2(opaque(x)); } };
const Function kSin { "sin", drum::vecmath::sin, [](float x) { return std::sin(opaque(x)); } };

// Elements of f(in) that differ from the library in any bit; the first few are reported.
int mismatches(const Function& f, const std::vector<float>& in)
{
    std::vector<float> out(in.size());
    f.kernel(in.data(), out.data(), static_cast<int>(in.size()));
    int count = 0;
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        const float expected = f.library(in[i]);
        if (bitsOf(out[i]) != bitsOf(expected) && ++count <= 5)
            ADD_FAILURE() << f.name << "(" << show(in[i]) << ") = " << show(out[i]) << ", the library gives "
                          << show(expected);
    }
    return count;
}

// Every `stride`-th float from bit pattern `first` to `last`, and its negative.
int sweep(const Function& f, std::uint32_t first, std::uint32_t last, std::uint32_t stride)
{
    constexpr std::size_t chunk = 1 << 16;
    std::vector<float> in;
    in.reserve(chunk);
    int count = 0;
    for (std::uint64_t bits = first; bits <= last; bits += stride)
    {
        in.push_back(fromBits(static_cast<std::uint32_t>(bits)));
        in.push_back(fromBits(static_cast<std::uint32_t>(bits) | 0x80000000u));
        if (in.size() >= chunk)
        {
            count += mismatches(f, in);
            in.clear();
        }
    }
    return count + mismatches(f, in);
}

// TUMBALO_EXHAUSTIVE=1: every float of the main ranges instead of a sample (about a minute).
bool exhaustive()
{
    const char* value = std::getenv("TUMBALO_EXHAUSTIVE");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

// x, its neighbours and the negatives of all three.
void addAround(std::vector<float>& values, float x)
{
    for (const std::uint32_t bits : { bitsOf(x) - 1, bitsOf(x), bitsOf(x) + 1 })
    {
        values.push_back(fromBits(bits));
        values.push_back(fromBits(bits ^ 0x80000000u));
    }
}

// Inputs every kernel must get right: zeros, subnormals, the smallest normals, infinities, NaNs
// (quiet, signalling, with payload), the largest floats.
std::vector<float> commonEdges()
{
    std::vector<float> values;
    for (const std::uint32_t bits : { 0x00000000u, 0x00000001u, 0x00000002u, 0x00400000u, 0x007fffffu, 0x00800000u,
                                      0x00800001u, 0x7f7fffffu, 0x7f800000u, 0x7fc00000u, 0x7f800001u, 0x7fc12345u })
    {
        values.push_back(fromBits(bits));
        values.push_back(fromBits(bits | 0x80000000u));
    }
    return values;
}

std::vector<float> exp2Edges()
{
    std::vector<float> values = commonEdges();
    // Where the library leaves its main path (|x| >= 128), where we hand over to it (x <= -125),
    // the subnormal results and their end, the table steps around 0 and ties in rounding x to
    // k/32, and inputs so small that the result is 1.
    for (const float x : { 128.0f, 127.5f, 125.0f, 126.0f, 149.0f, 150.0f, 0x1p-5f, 0x1p-6f, 0x3p-6f, 0x1p-26f, 1e-10f,
                           1.0f, 8.0f, 16.0f })
        addAround(values, x);
    return values;
}

std::vector<float> sinEdges()
{
    std::vector<float> values = commonEdges();
    // Where the library returns x (below 2^-12), switches polynomial path (0.75), reduces with 4/pi
    // to 192 bits (from 120); near multiples of pi/2, where the reduction cancels most; and inputs
    // where rounding x - n*pi/2 once (with FMA) or twice gives different results.
    for (const float x :
         { 0x1p-12f, 0x1p-126f, 0.75f, 0.7853982f, 1.5707964f, 3.1415927f, 4.712389f, 6.2831855f, 119.380531f, 120.0f,
           1e6f, 0x1.ab6152p+5f, 0x1.46b80ep+6f, 0x1.46ba88p+6f, 0x1.52e6cp+6f, 0x1.9eb0a8p+6f, 0x1.d0f4aap+6f })
        addAround(values, x);
    return values;
}

// Runs each test on the AVX2 and the AVX-512 kernels (where the processor has them), with MXCSR's
// flush-to-zero and denormals-are-zero off (false) or on (true).
using Path = drum::vecmath::Path;
class VectorExp2Sin : public ::testing::TestWithParam<std::tuple<Path, bool>>
{
protected:
    void SetUp() override
    {
        if (drum::vecmath::forcePath(std::get<0>(GetParam())) != std::get<0>(GetParam()))
            GTEST_SKIP() << "this processor lacks the path";
    }

    void TearDown() override { drum::vecmath::forceScalar(false); }

    const floatbits::FloatMode mode { std::get<1>(GetParam()) };
};

TEST_P(VectorExp2Sin, MatchesTheLibraryAcrossTheMainRanges)
{
    // Sampled with odd strides, or every float with TUMBALO_EXHAUSTIVE=1; results of inputs below
    // 2^-12 (sin) and 2^-26 (exp2) are x and 1, so those get a coarse sample.
    const bool all = exhaustive();
    EXPECT_EQ(sweep(kSin, 0, 0x397fffff, all ? 1 : 16381), 0);
    EXPECT_EQ(sweep(kSin, 0x39800000, bitsOf(6.2831855f), all ? 1 : 61), 0);
    EXPECT_EQ(sweep(kExp2, 0, 0x327fffff, all ? 1 : 16381), 0);
    EXPECT_EQ(sweep(kExp2, 0x32800000, bitsOf(16.0f), all ? 1 : 127), 0);
}

TEST_P(VectorExp2Sin, MatchesTheLibraryOnRandomBitPatterns)
{
    std::mt19937 random(20240611);
    std::vector<float> in(1 << 20);
    for (float& x : in)
        x = fromBits(static_cast<std::uint32_t>(random()));
    EXPECT_EQ(mismatches(kExp2, in), 0);
    EXPECT_EQ(mismatches(kSin, in), 0);
}

TEST_P(VectorExp2Sin, MatchesTheLibraryOnEdgeInputs)
{
    // All together, so that lanes the library computes share blocks with ordinary ones, and each alone.
    for (const auto& [f, values] : { std::pair { kExp2, exp2Edges() }, std::pair { kSin, sinEdges() } })
    {
        EXPECT_EQ(mismatches(f, values), 0) << f.name;
        for (const float x : values)
            EXPECT_EQ(mismatches(f, { x }), 0) << f.name;
    }
}

TEST_P(VectorExp2Sin, AnyLengthInPlaceOrNot)
{
    // Starting one element into the array, so that no load is aligned; NaN and huge inputs land in the tail too.
    // A block's worth of sentinels follows, to catch a tail written in full.
    std::vector<float> source;
    for (int i = 0; i < 64; ++i)
        source.push_back(i % 5 == 3   ? fromBits(0x7fc00000u)
                         : i % 7 == 2 ? 1e9f
                                      : -7.0f + 0.37f * static_cast<float>(i));
    constexpr float sentinel = 12345.0f;
    for (const Function& f : { kExp2, kSin })
        for (const int n : { 0, 1, 7, 8, 9, 15, 16, 17, 33 })
        {
            SCOPED_TRACE(std::string(f.name) + ", n = " + std::to_string(n));
            std::vector<float> out(n + 17, sentinel);
            f.kernel(source.data() + 1, out.data() + 1, n);
            std::vector<float> inPlace(source);
            f.kernel(inPlace.data() + 1, inPlace.data() + 1, n);
            for (int i = 1; i <= n; ++i)
            {
                const std::uint32_t expected = bitsOf(f.library(source[i]));
                EXPECT_EQ(bitsOf(out[i]), expected) << "element " << i - 1;
                EXPECT_EQ(bitsOf(inPlace[i]), expected) << "element " << i - 1 << " in place";
            }
            EXPECT_EQ(out[0], sentinel) << "written before the start";
            for (int i = n + 1; i < n + 17; ++i)
            {
                EXPECT_EQ(out[i], sentinel) << "written past the end";
                EXPECT_EQ(bitsOf(inPlace[i]), bitsOf(source[i])) << "written past the end in place";
            }
        }
}

INSTANTIATE_TEST_SUITE_P(, VectorExp2Sin,
                         ::testing::Combine(::testing::Values(Path::avx2, Path::avx512),
                                            ::testing::Values(false, true)),
                         [](const ::testing::TestParamInfo<std::tuple<Path, bool>>& test) {
                             return std::string(std::get<0>(test.param) == Path::avx2 ? "Avx2" : "Avx512")
                                  + (std::get<1>(test.param) ? "FlushDenormals" : "KeepDenormals");
                         });
} // namespace

#endif
