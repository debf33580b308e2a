// exp2f over arrays in AVX-512 registers: the AVX2 kernel's operations (see dsp/avx2/Exp2.cpp), eight
// doubles to a register, the table held in registers and read by permutes.
// GCC 12's AVX-512 intrinsics start some results from a register left undefined on purpose, which
// -Wmaybe-uninitialized reports as a fault of the code that inlines them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "dsp/avx2/Kernels.h"
#include "dsp/avx2/Lanes.h"
#include "dsp/avx512/Lanes.h"

#include <immintrin.h>
#include <math.h>
#include <stdint.h>

namespace drum::vecmath::avx512
{
namespace
{
#include "dsp/avx2/Exp2Table.h"

// The table's 32 entries in four registers.
struct Table
{
    __m512i part[4];
};

Table tableInRegisters() noexcept
{
    Table t;
    for (int i = 0; i < 4; ++i)
        t.part[i] = _mm512_loadu_si512(kTable + 8 * i);
    return t;
}

// 2^x in eight lanes with -125 < x < 128, rounded to float; `unsure` gets a bit for each lane whose
// rounding is in doubt.
[[gnu::always_inline]] inline __m256 exp2Lanes(__m256 x, const Table& table, __mmask8& unsure) noexcept
{
    const __m512d shift = _mm512_set1_pd(kShift);
    const __m512d xd = _mm512_cvtps_pd(x);
    const __m512d kd = _mm512_add_pd(xd, shift);
    const __m512i ki = _mm512_castpd_si512(kd);
    const __m512d r = _mm512_sub_pd(xd, _mm512_sub_pd(kd, shift));

    // Entry k & 31: the low four bits pick one of sixteen in each half of the table, bit 4 the half.
    const __m512i low = _mm512_permutex2var_epi64(table.part[0], ki, table.part[1]);
    const __m512i high = _mm512_permutex2var_epi64(table.part[2], ki, table.part[3]);
    const __m512i entries = _mm512_mask_blend_epi64(_mm512_test_epi64_mask(ki, _mm512_set1_epi64(16)), low, high);
    const __m512i t = _mm512_add_epi64(entries, _mm512_slli_epi64(ki, 47));
    const __m512d s = _mm512_castsi512_pd(t);

    const __m512d z = _mm512_add_pd(_mm512_mul_pd(_mm512_set1_pd(kC0), r), _mm512_set1_pd(kC1));
    const __m512d r2 = _mm512_mul_pd(r, r);
    __m512d y = _mm512_add_pd(_mm512_mul_pd(_mm512_set1_pd(kC2), r), _mm512_set1_pd(1.0));
    y = _mm512_add_pd(_mm512_mul_pd(z, r2), y);
    y = _mm512_mul_pd(y, s);
    return roundChecked<kUnsure>(y, unsure);
}

// Sixteen elements; `out` may be `in`.
[[gnu::always_inline]] inline void exp2Block(const float* in, float* out, const Table& table) noexcept
{
    const __m512 x = _mm512_loadu_ps(in);
    // Ordered comparisons: NaN is outside too.
    const __mmask16 inside = _mm512_cmp_ps_mask(x, _mm512_set1_ps(-125.0f), _CMP_GT_OQ)
                           & _mm512_cmp_ps_mask(x, _mm512_set1_ps(128.0f), _CMP_LT_OQ);

    __mmask8 unsureLow, unsureHigh;
    const __m256 low = exp2Lanes(_mm512_castps512_ps256(x), table, unsureLow);
    const __m256 high = exp2Lanes(_mm512_extractf32x8_ps(x, 1), table, unsureHigh);
    _mm512_storeu_ps(out, _mm512_insertf32x8(_mm512_castps256_ps512(low), high, 1));

    const unsigned lanes = (static_cast<unsigned>(inside) ^ 0xffffu) | static_cast<unsigned>(unsureLow)
                         | static_cast<unsigned>(unsureHigh) << 8;
    if (lanes != 0)
    {
        float saved[16]; // `out` may be `in`
        _mm512_storeu_ps(saved, x);
        byLibrary<exp2f>(saved, out, lanes);
    }
}
} // namespace

void exp2(const float* in, float* out, int n) noexcept
{
    const Table table = tableInRegisters();
    overGroups<16>(in, out, n, [&table](const float* x, float* y) { exp2Block(x, y, table); });
}
} // namespace drum::vecmath::avx512
