#pragma once

#include "FastMath.h"

#include <emmintrin.h>

namespace kestrix::dsp::fastmathlanes
{

// fastmath's functions four lanes at a time in an SSE2 register, operation for operation as the
// single-lane forms, so that each lane's result is the same float (FastMathLanesTest checks it).

[[nodiscard]] inline __m128 select (__m128 mask, __m128 ifTrue, __m128 ifFalse) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, ifTrue), _mm_andnot_ps (mask, ifFalse));
}

// fastmath::nearestInteger: the conversion rounds as the scalar one does.
[[nodiscard]] inline __m128 nearestInteger (__m128 x) noexcept
{
    return _mm_cvtepi32_ps (_mm_cvtps_epi32 (x));
}

// fastmath::sinOfQuarterTurn.
[[nodiscard]] inline __m128 sinOfQuarterTurn (__m128 z) noexcept
{
    const auto z2 = _mm_mul_ps (z, z);
    auto p = _mm_set1_ps (3.8199525848482803f);
    p = _mm_sub_ps (_mm_mul_ps (p, z2), _mm_set1_ps (15.094642576822984f));
    p = _mm_add_ps (_mm_mul_ps (p, z2), _mm_set1_ps (42.058693944897634f));
    p = _mm_sub_ps (_mm_mul_ps (p, z2), _mm_set1_ps (76.70585975306136f));
    p = _mm_add_ps (_mm_mul_ps (p, z2), _mm_set1_ps (81.60524927607504f));
    p = _mm_sub_ps (_mm_mul_ps (p, z2), _mm_set1_ps (41.341702240399755f));
    p = _mm_add_ps (_mm_mul_ps (p, z2), _mm_set1_ps (6.283185307179586f));
    return _mm_mul_ps (p, z);
}

// fastmath::tanOfRadians, |x| <= 0.45 pi: the sine over the cosine of the half angle in cycles,
// both from the same distance r to the nearest whole cycle.
[[nodiscard]] inline __m128 tanOfRadians (__m128 x) noexcept
{
    const auto halfCycles = _mm_mul_ps (x, _mm_set1_ps (0.15915494309189535f));
    const auto r = _mm_sub_ps (halfCycles, nearestInteger (halfCycles));

    const auto quarter = _mm_set1_ps (0.25f);
    const auto folded = select (_mm_cmpgt_ps (r, quarter),
                                _mm_sub_ps (_mm_set1_ps (0.5f), r),
                                select (_mm_cmplt_ps (r, _mm_set1_ps (-0.25f)), _mm_sub_ps (_mm_set1_ps (-0.5f), r), r));
    const auto magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), r);
    return _mm_div_ps (sinOfQuarterTurn (folded), sinOfQuarterTurn (_mm_sub_ps (quarter, magnitude)));
}

} // namespace kestrix::dsp::fastmathlanes
