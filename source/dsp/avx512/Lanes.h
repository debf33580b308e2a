#pragma once

// What the AVX-512 kernels add to the AVX2 kernels' helpers (dsp/avx2/Lanes.h): the check of a
// double result's rounding to float, eight lanes at a time. Internal linkage, as there.
#include <immintrin.h>
#include <stdint.h>

namespace
{
// y rounded to float; `unsure` gets a bit for each lane within `margin` units of y's last place of
// a point where the rounding to float changes (see roundChecked in dsp/avx2/Lanes.h).
template <int64_t margin>
[[gnu::always_inline]] inline __m256 roundChecked(__m512d y, __mmask8& unsure) noexcept
{
    constexpr int64_t halfWay = int64_t { 1 } << 28; // of the 29 bits a double has beyond a float
    const __m512i fromHalfWay = _mm512_and_si512(
        _mm512_add_epi64(_mm512_castpd_si512(y), _mm512_set1_epi64(margin - halfWay)),
        _mm512_set1_epi64(2 * halfWay - 1));
    unsure = _mm512_cmpgt_epi64_mask(_mm512_set1_epi64(2 * margin), fromHalfWay);
    return _mm512_cvtpd_ps(y);
}
} // namespace
