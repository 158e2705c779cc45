#pragma once

#include "dsp/FastMathPairLanes.h"

namespace kestrix::dsp::fastmath
{
// tanhLanes to the bit, without the exponential's range clamp: its argument, 2|x|, is never
// below 0, and from 88 up (|x| above 9) the result is 1 whatever the exponential gives.
inline FloatLanes tanhLanesWithoutExpClamp (FloatLanes x) noexcept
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
} // namespace kestrix::dsp::fastmath
