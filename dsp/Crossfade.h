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

// The mode a unit plays (a drive mode, a filter model) and the one it fades out from: a change
// fades equal-power over 5 ms, with both modes rendering the same input meanwhile.
class ModeCrossfade
{
public:
    void prepare (double sampleRate) noexcept
    {
        length = fadeLengthInSamples (sampleRate);
        cancel();
    }

    // Starts a fade from the current mode when the mode changes.
    void select (int newMode) noexcept
    {
        if (newMode == mode)
            return;

        previousMode = mode;
        remaining = length;
        mode = newMode;
    }

    // Switches at once (a note-on): any running fade is cancelled.
    void selectWithoutFade (int newMode) noexcept
    {
        mode = newMode;
        cancel();
    }

    // Ends any running fade on the current mode.
    void cancel() noexcept
    {
        previousMode = mode;
        remaining = 0;
    }

    [[nodiscard]] int getMode() const noexcept { return mode; }
    [[nodiscard]] bool isFading() const noexcept { return remaining > 0; }

    // One output sample: render (mode) of the current mode alone, or, while a fade runs, of both
    // modes mixed with this sample's gains.
    template <typename Render>
    [[nodiscard]] float process (Render&& render) noexcept
    {
        if (remaining <= 0)
            return render (mode);

        const auto incoming = render (mode);
        const auto outgoing = render (previousMode);
        const auto fade = equalPowerFade (remaining, length);
        --remaining;
        return fade.outgoing * outgoing + fade.incoming * incoming;
    }

private:
    int mode = 0, previousMode = 0;
    int length = 1, remaining = 0;
};

// Smoothstep weight of the new signal with `remaining` of `length` fade samples left: used
// where the oscillators restart their phase, so the fade starts and ends without a corner.
[[nodiscard]] inline float smoothStepFade (int remaining, int length) noexcept
{
    const auto b = 1.0f - (float) remaining / (float) length;
    return (3.0f - 2.0f * b) * b * b;
}

} // namespace kestrix::dsp
