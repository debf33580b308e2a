#include "dsp/VectorMath.h"

#include "dsp/Oscillator.h"
#include "dsp/Saturation.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#if TUMBALO_AVX2_PATH
#include "dsp/avx2/Kernels.h"
#endif

namespace drum::vecmath
{
namespace
{
// The vector path's code uses AVX2, and the single voice's filter FMA as well.
bool processorHasTheVectorPath() noexcept
{
#if TUMBALO_AVX2_PATH
    __builtin_cpu_init(); // this may run before the library's own start-up code has
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
#else
    return false;
#endif
}

// The highest path the environment allows: TUMBALO_SIMD names one, TUMBALO_SCALAR=1 is the older
// way of asking for the scalar path. Anything else allows every path.
Path allowedPath() noexcept
{
    if (const char* simd = std::getenv("TUMBALO_SIMD"))
        for (const Path path : { Path::scalar, Path::avx2, Path::avx512 })
            if (std::strcmp(simd, nameOf(path)) == 0)
                return path;
    const char* scalar = std::getenv("TUMBALO_SCALAR");
    return scalar != nullptr && std::strcmp(scalar, "1") == 0 ? Path::scalar : Path::avx512;
}

bool processorHasAvx512() noexcept
{
#if TUMBALO_AVX2_PATH
    return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512vl") != 0
        && __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512dq") != 0;
#else
    return false;
#endif
}

} // namespace

const char* nameOf(Path path) noexcept
{
    return path == Path::scalar ? "scalar" : path == Path::avx2 ? "avx2" : "avx512";
}

Path bestPath() noexcept
{
    const Path allowed = allowedPath();
    if (!processorHasTheVectorPath() || allowed == Path::scalar)
        return Path::scalar;
#if TUMBALO_AVX2_PATH
    avx2::prepare();
#endif
    return processorHasAvx512() && allowed == Path::avx512 ? Path::avx512 : Path::avx2;
}

namespace
{
std::atomic<Path> chosen { bestPath() };
} // namespace

Path activePath() noexcept { return chosen.load(std::memory_order_relaxed); }

void forceScalar(bool scalar) noexcept { forcePath(scalar ? Path::scalar : Path::avx512); }

Path forcePath(Path path) noexcept
{
    const Path best = bestPath();
    const Path used = path <= best ? path : best;
    chosen.store(used, std::memory_order_relaxed);
    return used;
}

#if TUMBALO_AVX2_PATH
#define TUMBALO_DISPATCH(kernel, ...)                                                                                  \
    if (activePath() != Path::scalar)                                                                                  \
        return avx2::kernel(__VA_ARGS__);
// For the kernels that have an AVX-512 build as well.
#define TUMBALO_DISPATCH_WIDE(kernel, ...)                                                                             \
    if (activePath() == Path::avx512)                                                                                  \
        return avx512::kernel(__VA_ARGS__);                                                                            \
    TUMBALO_DISPATCH(kernel, __VA_ARGS__)
#else
#define TUMBALO_DISPATCH(kernel, ...)
#define TUMBALO_DISPATCH_WIDE(kernel, ...)
#endif

void exp2(const float* in, float* out, int n) noexcept
{
    TUMBALO_DISPATCH_WIDE(exp2, in, out, n)
    for (int i = 0; i < n; ++i)
        out[i] = std::exp2(in[i]);
}

void sin(const float* in, float* out, int n) noexcept
{
    TUMBALO_DISPATCH_WIDE(sin, in, out, n)
    for (int i = 0; i < n; ++i)
        out[i] = std::sin(in[i]);
}

void tan(const float* in, float* out, int n) noexcept
{
    TUMBALO_DISPATCH(tan, in, out, n)
    for (int i = 0; i < n; ++i)
        out[i] = std::tan(in[i]);
}

void saturate(const float* in, float* out, int n) noexcept
{
    TUMBALO_DISPATCH_WIDE(saturate, in, out, n)
    for (int i = 0; i < n; ++i)
        out[i] = drum::saturate(in[i]);
}

void square(const float* phase, const float* dt, float* out, int n) noexcept
{
    TUMBALO_DISPATCH(square, phase, dt, out, n)
    for (int i = 0; i < n; ++i)
        out[i] = bandLimitedSquareEverywhere(phase[i], dt[i]);
}
} // namespace drum::vecmath
