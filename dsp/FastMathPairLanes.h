#pragma once

#include "dsp/FastMath.h"

#include <cstdint>
#include <emmintrin.h>

namespace kestrix::dsp::fastmath
{
// The fast exp and tanh four lanes at a time (a stereo pair takes the first two): the scalar
// functions' own steps, lane by lane, so that each lane gives the bits the scalar function gives
// (a pair then costs one division where two units cost two). The diode curve's lanes share them.
using IntLanes = std::int32_t __attribute__ ((vector_size (16)));

inline FloatLanes pairLanes (float left, float right) noexcept
{
    return FloatLanes { left, right, 0.0f, 0.0f };
}

inline FloatLanes nearestIntegerLanes (FloatLanes x) noexcept
{
    return (FloatLanes) _mm_cvtepi32_ps (_mm_cvtps_epi32 ((__m128) x));
}

inline FloatLanes powerOfTwoLanes (FloatLanes n) noexcept
{
    const auto whole = (IntLanes) _mm_cvttps_epi32 ((__m128) n);
    return (FloatLanes) ((whole + 127) << 23);
}

inline FloatLanes expOfReducedLanes (FloatLanes r) noexcept
{
    const auto r2 = r * r;
    const auto r4 = r2 * r2;
    const auto low = (1.0f + r) + r2 * (0.5f + r * 0.16666666666666666f);
    const auto high = (4.166666666666666e-2f + r * 8.333333333333333e-3f) + r2 * (1.388888888888889e-3f + r * 1.984126984126984e-4f);
    return low + r4 * high;
}

inline FloatLanes expLanes (FloatLanes x) noexcept
{
    x = x < -87.0f ? -87.0f : (x > 88.0f ? 88.0f : x);
    const auto n = nearestIntegerLanes (x * 1.4426950408889634f);
    const auto r = (x - n * 0.693359375f) + n * 2.12194440e-4f;
    return expOfReducedLanes (r) * powerOfTwoLanes (n);
}

// Both of the scalar tanh's branches, chosen lane by lane. The exponential skips its range clamp:
// its argument, 2|x|, is never below 0, and from 88 up (|x| above 9) the result is 1 whatever the
// exponential gives.
inline FloatLanes tanhLanes (FloatLanes x) noexcept
{
    const auto signBit = (IntLanes) FloatLanes { -0.0f, -0.0f, -0.0f, -0.0f };
    const auto a = (FloatLanes) ((IntLanes) x & ~signBit);
    const auto x2 = x * x;
    const auto nearZero = x * (1.0f + x2 * (-0.3333333333333333f + x2 * (0.13333333333333333f - x2 * 0.05396825396825397f)));
    const auto twiceA = 2.0f * a;
    const auto n = nearestIntegerLanes (twiceA * 1.4426950408889634f);
    const auto r = (twiceA - n * 0.693359375f) + n * 2.12194440e-4f;
    const FloatLanes far = 1.0f - 2.0f / (expOfReducedLanes (r) * powerOfTwoLanes (n) + 1.0f);
    const FloatLanes magnitude = a > 9.0f ? 1.0f : far;
    const auto withSign = (FloatLanes) ((IntLanes) magnitude | ((IntLanes) x & signBit));
    return a < 0.0625f ? nearZero : withSign;
}

// rationalTanh on four lanes, each lane the scalar function's bits.
inline FloatLanes rationalTanhLanes (FloatLanes x) noexcept
{
    const auto held = _mm_max_ps (_mm_set1_ps (-9.0f), _mm_min_ps (_mm_set1_ps (9.0f), (__m128) x));
    const auto y = (__m128) rationalTanhWithin ((FloatLanes) held);
    return (FloatLanes) _mm_max_ps (_mm_set1_ps (-1.0f), _mm_min_ps (_mm_set1_ps (1.0f), y));
}
} // namespace kestrix::dsp::fastmath

// cosineQuarterTurnLanes, sineQuarterTurnLanes: the quarter-turn arguments of four angles in cycles,
// each lane the scalar function's float, so that four shapes share one sinOfQuarterTurn.
namespace kestrix::dsp::fastmath
{
// Its constants, read through opaqueTable so that each is a memory operand of its step.
struct CosineQuarterTurnConstants
{
    FloatLanes quarter { 0.25f, 0.25f, 0.25f, 0.25f };
    IntLanes magnitudeBits { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff };
};

inline constexpr CosineQuarterTurnConstants cosineQuarterTurnConstants {};

inline FloatLanes cosineQuarterTurnLanes (FloatLanes x) noexcept
{
    const auto& k = opaqueTable (cosineQuarterTurnConstants);
    const auto r = x - nearestIntegerLanes (x);
    return k.quarter - (FloatLanes) ((IntLanes) r & k.magnitudeBits);
}

inline FloatLanes sineQuarterTurnLanes (FloatLanes x) noexcept
{
    const auto r = x - nearestIntegerLanes (x);
    const FloatLanes belowHalf = r < -0.25f ? -0.5f - r : r;
    return r > 0.25f ? 0.5f - r : belowHalf;
}
} // namespace kestrix::dsp::fastmath

// sinOfQuarterTurnLanes: sinOfQuarterTurn on four lanes with its coefficients held as lanes, so that
// each step reads a constant instead of spreading a float across the lanes first; the same floats.
namespace kestrix::dsp::fastmath
{
inline FloatLanes sinOfQuarterTurnLanes (FloatLanes z) noexcept
{
    constexpr auto lanes = [] (float c)
    { return FloatLanes { c, c, c, c }; };
    const auto z2 = z * z;
    auto p = lanes (3.8199525848482803f) * z2 - lanes (15.094642576822984f);
    p = p * z2 + lanes (42.058693944897634f);
    p = p * z2 - lanes (76.70585975306136f);
    p = p * z2 + lanes (81.60524927607504f);
    p = p * z2 - lanes (41.341702240399755f);
    p = p * z2 + lanes (6.283185307179586f);
    return p * z;
}
} // namespace kestrix::dsp::fastmath

// fourthRootLanes: the fast fourth root in four lanes, two square roots as in the scalar one, each
// rounding once in the same way, so that each lane is the scalar function's float.
namespace kestrix::dsp::fastmath
{
inline FloatLanes fourthRootLanes (FloatLanes x) noexcept
{
    return (FloatLanes) _mm_sqrt_ps (_mm_sqrt_ps ((__m128) x));
}
} // namespace kestrix::dsp::fastmath
