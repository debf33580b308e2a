#pragma once

// The AVX2 kernels behind drum::vecmath. Each lives in its own translation unit under source/dsp/avx2,
// compiled with -mavx2; baseline code reaches them only through VectorMath.cpp, once the processor
// is known to have AVX2. The kernels include no C++ library header with inline functions, so no
// AVX2 copy of a shared inline function can replace the baseline one at link time.
namespace drum::vecmath::avx2
{
// Asks the C library once how it rounds where builds differ; at start-up, before any kernel runs.
void prepare() noexcept;

// pi/2 as two addends, n times each subtracted from x in turn in sin's reduction.
struct SinReduction
{
    double high;
    double low;
};
// The way the library reduces, as prepare() found it; nullptr before, or where it matches neither
// (another C library): then every element goes through the library.
const SinReduction* sinReduction() noexcept;

void exp2(const float* in, float* out, int n) noexcept;
void sin(const float* in, float* out, int n) noexcept;
void tan(const float* in, float* out, int n) noexcept;
void saturate(const float* in, float* out, int n) noexcept;
} // namespace drum::vecmath::avx2

// The kernels that gain from registers twice as wide, built for AVX-512 under source/dsp/avx512 in
// the same way, and called only once the processor is known to have its F, DQ, BW and VL parts.
namespace drum::vecmath::avx512
{
void exp2(const float* in, float* out, int n) noexcept;
void sin(const float* in, float* out, int n) noexcept;
void saturate(const float* in, float* out, int n) noexcept;
} // namespace drum::vecmath::avx512
