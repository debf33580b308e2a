#pragma once

// For the tests that compare bit for bit: floats as their bits, and the processor's denormal mode.
#include <cstdint>
#include <cstring>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define TUMBALO_TEST_HAS_MXCSR 1
#endif

namespace floatbits
{
inline std::uint32_t bitsOf(float x)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

inline float fromBits(std::uint32_t bits)
{
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// Flush-to-zero and denormals-are-zero, as the plug-in sets them, on or off for a scope (where the
// processor has the switches); the mode comes back as it was.
class FloatMode
{
public:
    explicit FloatMode(bool flush)
    {
#if TUMBALO_TEST_HAS_MXCSR
        saved = _mm_getcsr();
        _mm_setcsr(flush ? saved | kFlushBits : saved & ~kFlushBits);
#else
        (void) flush;
#endif
    }
    ~FloatMode()
    {
#if TUMBALO_TEST_HAS_MXCSR
        _mm_setcsr(saved);
#endif
    }
    FloatMode(const FloatMode&) = delete;
    FloatMode& operator=(const FloatMode&) = delete;

private:
    static constexpr unsigned kFlushBits = 0x8040u;
    unsigned saved = 0;
};
} // namespace floatbits
