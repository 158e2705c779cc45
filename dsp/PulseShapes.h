#pragma once

#include "FastMath.h"

namespace kestrix::dsp
{

// The pwm shape before band-limiting: the naive pulse of the width (in cycles) with its mean
// removed, so that its levels are 2 - 2w and -2w. The oscillator plays it and the editor draws it.
[[nodiscard]] inline float meanFreePulse (float phase, float width) noexcept
{
    const auto naive = phase < width ? 1.0f : -1.0f;
    return naive + (1.0f - 2.0f * width);
}

// meanFreePulse in each of four lanes.
[[nodiscard]] inline fastmath::FloatLanes meanFreePulse (fastmath::FloatLanes phase, fastmath::FloatLanes width) noexcept
{
    constexpr fastmath::FloatLanes high { 1.0f, 1.0f, 1.0f, 1.0f }, low { -1.0f, -1.0f, -1.0f, -1.0f };
    const fastmath::FloatLanes naive = phase < width ? high : low;
    return naive + (1.0f - 2.0f * width);
}

} // namespace kestrix::dsp
