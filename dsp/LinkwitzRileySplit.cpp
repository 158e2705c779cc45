/*
 * Clamps the rate and crossover frequency, clears the filter histories and derives each lane's
 * biquad coefficients from them. prepare() must run before splitting, since only it and
 * setFrequency() compute the coefficients. hasFiniteState() reports whether any stored value has
 * gone NaN or infinite.
 */
#include "LinkwitzRileySplit.h"

#include <algorithm>
#include <cmath>

namespace kestrix::dsp
{

void LinkwitzRileySplit::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    // The constructor stores its frequency unclamped, so it is held to the new rate's range here.
    frequency = (float) std::clamp ((double) frequency, 20.0, 0.45 * sampleRate);
    reset();
    updateCoefficients();
}

void LinkwitzRileySplit::reset() noexcept
{
    // Only the histories are cleared; the coefficients stay.
    input = betweenSections = output = {};
}

void LinkwitzRileySplit::setFrequency (float hz) noexcept
{
    const auto clamped = (float) std::clamp ((double) hz, 20.0, 0.45 * sampleRate);
    // A change this small also leaves the filter state untouched.
    if (std::abs (clamped - frequency) < 0.01f)
        return;

    frequency = clamped;
    updateCoefficients();
}

void LinkwitzRileySplit::updateCoefficients() noexcept
{
    // Butterworth (Q = 1/sqrt 2) low-pass and high-pass sharing one denominator.
    constexpr double twoPi = 6.283185307179586;
    const auto w = twoPi * frequency / sampleRate;
    const auto cosW = std::cos (w);
    const auto alpha = std::sin (w) / std::sqrt (2.0);
    const auto a0 = 1.0 + alpha;

    const auto lowPassGain = (float) ((1.0 - cosW) * 0.5 / a0);
    const auto highPassGain = (float) ((1.0 + cosW) * 0.5 / a0);
    const auto a1 = (float) (-2.0 * cosW / a0);
    const auto a2 = (float) ((1.0 - alpha) / a0);
    // Lane 0 is the low-pass and lane 1 the high-pass: b1 is 2·b0 and −2·b0. At w = π/2, a0 ≈
    // 1.707, so the low-pass b0 ≈ 0.293 and b1 ≈ 0.586.
    coefficients = { { lowPassGain, highPassGain },
                     { (float) ((1.0 - cosW) / a0), (float) (-(1.0 + cosW) / a0) },
                     { a1, a1 },
                     { a2, a2 } };
}

bool LinkwitzRileySplit::hasFiniteState() const noexcept
{
    // Both lanes of each history's last two values are checked. The first NaN or infinity found
    // returns false.
    for (const auto* history : { &input, &betweenSections, &output })
        for (const auto* values : { &history->last, &history->beforeLast })
            if (!std::isfinite ((*values)[0]) || !std::isfinite ((*values)[1]))
                return false;
    return true;
}

} // namespace kestrix::dsp
