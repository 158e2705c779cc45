#pragma once

#include <algorithm>
#include <cmath>

namespace kestrix::dsp
{

// Mode switches inside the voice fade over 5 ms rather than switch: short enough to follow
// a change at once, long enough not to click.
constexpr double switchFadeSeconds = 0.005;

// 5 ms in whole samples at the given rate, at least one (rounded half up).
[[nodiscard]] inline int fadeLengthInSamples (double sampleRate) noexcept
{
    return std::max (1, (int) (switchFadeSeconds * sampleRate + 0.5));
}

struct FadeGains
{
    float outgoing, incoming;
};

// Equal-power (cos / sin) gains with `remaining` of `length` fade samples left, taken before
// this sample's step: starts at (1, 0) and keeps the summed power of two unrelated signals.
[[nodiscard]] inline FadeGains equalPowerFade (int remaining, int length) noexcept
{
    constexpr float halfPi = 1.57079633f;
    const auto t = 1.0f - (float) remaining / (float) length;
    return { std::cos (t * halfPi), std::sin (t * halfPi) };
}

// Smoothstep weight of the new signal with `remaining` of `length` fade samples left: used
// where the oscillators restart their phase, so the fade starts and ends without a corner.
[[nodiscard]] inline float smoothStepFade (int remaining, int length) noexcept
{
    const auto b = 1.0f - (float) remaining / (float) length;
    return (3.0f - 2.0f * b) * b * b;
}

} // namespace kestrix::dsp
