#pragma once

// The library functions the voice calls per sample, over whole arrays. Every element comes out bit
// for bit as the scalar function gives it (std::exp2, std::sin and std::tan on float, and
// drum::saturate), whichever path computes it. On processors with AVX2 the arrays are computed in
// vector registers; elsewhere, or when the scalar path is forced, element by element.
namespace drum::vecmath
{
enum class Path
{
    scalar,
    avx2,  // the kernels in AVX2, voices eight to a vector
    avx512 // the same kernels, voices sixteen to a vector of AVX-512
};
// Every path, the lowest first.
constexpr Path kPaths[] = { Path::scalar, Path::avx2, Path::avx512 };

// The path in use: the best the processor has (AVX2 needs FMA beside it; AVX-512 its F, VL, BW and
// DQ parts), unless forced lower. Chosen once, at start-up; the environment variable
// TUMBALO_SIMD=scalar|avx2|avx512 caps it for a whole run (TUMBALO_SCALAR=1 is TUMBALO_SIMD=scalar).
Path activePath() noexcept;

// The best path this processor has, no higher than the environment allows.
Path bestPath() noexcept;

// "scalar", "avx2" or "avx512": the path's name, as TUMBALO_SIMD takes it.
const char* nameOf(Path path) noexcept;

// Forces the scalar path (true) or returns to the best one the processor has (false). Not while
// audio renders: for tests, benchmarks and start-up.
void forceScalar(bool scalar) noexcept;

// Uses `path`, or the best the processor has where it lacks that one; returns the path now in use.
// Not while audio renders.
Path forcePath(Path path) noexcept;

// out[i] = f(in[i]) for i < n. `in` and `out` may be the same array.
void exp2(const float* in, float* out, int n) noexcept;
void sin(const float* in, float* out, int n) noexcept;
void tan(const float* in, float* out, int n) noexcept;
void saturate(const float* in, float* out, int n) noexcept;
} // namespace drum::vecmath
