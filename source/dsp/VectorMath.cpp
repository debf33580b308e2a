#include "dsp/VectorMath.h"

#include "dsp/Saturation.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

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
        for (const Path path : kPaths)
            if (std::strcmp(simd, nameOf(path)) == 0)
                return path;
    const char* scalar = std::getenv("TUMBALO_SCALAR");
    return scalar != nullptr && std::strcmp(scalar, "1") == 0 ? Path::scalar : Path::avx512;
}

bool processorHasAvx512() noexcept
{
#if TUMBALO_AVX2_PATH
    // Relies on the __builtin_cpu_init call in processorHasTheVectorPath, which bestPath makes
    // first.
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
// The kernels of one path, chosen with the path: a call goes straight to its path's kernel.
struct Kernels
{
    void (*exp2)(const float*, float*, int) noexcept;
    void (*sin)(const float*, float*, int) noexcept;
    void (*tan)(const float*, float*, int) noexcept;
    void (*saturate)(const float*, float*, int) noexcept;
};

// Element by element through the scalar functions: the results every path gives.
namespace scalar
{
template <float (*f)(float)>
void each(const float* in, float* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = f(in[i]);
}

float exp2Of(float x) { return std::exp2(x); }
float sinOf(float x) { return std::sin(x); }
float tanOf(float x) { return std::tan(x); }
} // namespace scalar

constexpr Kernels kScalar { scalar::each<scalar::exp2Of>, scalar::each<scalar::sinOf>, scalar::each<scalar::tanOf>,
                            scalar::each<drum::saturate> };
#if TUMBALO_AVX2_PATH
constexpr Kernels kAvx2 { avx2::exp2, avx2::sin, avx2::tan, avx2::saturate };
// tan has no AVX-512 build: its AVX2 kernel serves.
constexpr Kernels kAvx512 { avx512::exp2, avx512::sin, avx2::tan, avx512::saturate };
#else
constexpr Kernels kAvx2 = kScalar;
constexpr Kernels kAvx512 = kScalar;
#endif

const Kernels* kernelsOf(Path path) noexcept
{
    return path == Path::avx512 ? &kAvx512 : path == Path::avx2 ? &kAvx2 : &kScalar;
}

// Constant-initialised to the scalar path, which is right whenever it runs: code that renders
// before this file's start-up (another file's static initialiser) gets the scalar kernels.
std::atomic<Path> chosen { Path::scalar };
std::atomic<const Kernels*> kernels { &kScalar };

const Kernels& use() noexcept { return *kernels.load(std::memory_order_relaxed); }
} // namespace

Path activePath() noexcept { return chosen.load(std::memory_order_relaxed); }

// avx512 is the highest enumerator, so forcePath lowers it to whatever the processor has.
void forceScalar(bool scalar) noexcept { forcePath(scalar ? Path::scalar : Path::avx512); }

Path forcePath(Path path) noexcept
{
    const Path best = bestPath();
    const Path used = path <= best ? path : best;
    kernels.store(kernelsOf(used), std::memory_order_relaxed);
    chosen.store(used, std::memory_order_relaxed);
    return used;
}

namespace
{
// At start-up: the best path the processor has and the environment allows.
const Path startPath = forcePath(Path::avx512);
} // namespace

void exp2(const float* in, float* out, int n) noexcept { use().exp2(in, out, n); }
void sin(const float* in, float* out, int n) noexcept { use().sin(in, out, n); }
void tan(const float* in, float* out, int n) noexcept { use().tan(in, out, n); }
void saturate(const float* in, float* out, int n) noexcept { use().saturate(in, out, n); }
} // namespace drum::vecmath
