#pragma once

#include "FastMath.h"

#include <emmintrin.h>

namespace kestrix::dsp::fastmathlanes
{

// fastmath's functions four lanes at a time in an SSE2 register, operation for operation as the
// single-lane forms, so that each lane's result is the same float (FastMathLanesTest checks it).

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

// fastmath::tanOfRadians for 0 <= x <= 0.45 pi, the filters' prewarp angles: there the half
// angle lies within a quarter cycle, the nearest whole cycle is 0 and nothing folds, so the same
// floats come out of the two polynomials alone.
[[nodiscard]] inline __m128 tanOfPrewarpAngle (__m128 x) noexcept
{
    const auto halfCycles = _mm_mul_ps (x, _mm_set1_ps (0.15915494309189535f));
    return _mm_div_ps (sinOfQuarterTurn (halfCycles), sinOfQuarterTurn (_mm_sub_ps (_mm_set1_ps (0.25f), halfCycles)));
}

} // namespace kestrix::dsp::fastmathlanes
