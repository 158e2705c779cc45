#pragma once

#include <cmath>

namespace kestrix::dsp
{

// Brings a phase in cycles back into [0, 1) from either side, so that an oscillator running at
// a negative frequency wraps downwards instead of drifting off. A value just below 0 whose
// wrapped form rounds up to 1 becomes 0.
[[nodiscard]] inline float wrapPhase (float phase) noexcept
{
    const auto wrapped = phase - std::floor (phase);
    return wrapped < 1.0f ? wrapped : 0.0f;
}

// wrapPhase (phase + increment), taking the floor only where the sum left 0..1: within it the
// wrap returns the sum unchanged.
[[nodiscard]] inline float advancedPhase (float phase, float increment) noexcept
{
    const auto sum = phase + increment;
    return sum >= 1.0f || sum < 0.0f ? wrapPhase (sum) : sum;
}

} // namespace kestrix::dsp
