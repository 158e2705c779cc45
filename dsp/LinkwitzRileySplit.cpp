#include "LinkwitzRileySplit.h"

#include <algorithm>
#include <cmath>

namespace kestrix::dsp
{

void LinkwitzRileySplit::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    frequency = (float) std::clamp ((double) frequency, 20.0, 0.45 * sampleRate);
    reset();
    updateCoefficients();
}

void LinkwitzRileySplit::reset() noexcept
{
    sections = {};
}

void LinkwitzRileySplit::setFrequency (float hz) noexcept
{
    const auto clamped = (float) std::clamp ((double) hz, 20.0, 0.45 * sampleRate);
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

    lowPass = { (float) ((1.0 - cosW) * 0.5 / a0), (float) ((1.0 - cosW) / a0), (float) ((1.0 - cosW) * 0.5 / a0) };
    highPass = { (float) ((1.0 + cosW) * 0.5 / a0), (float) (-(1.0 + cosW) / a0), (float) ((1.0 + cosW) * 0.5 / a0) };
    a1 = (float) (-2.0 * cosW / a0);
    a2 = (float) ((1.0 - alpha) / a0);
}

float LinkwitzRileySplit::runSection (Section& s, const Coefficients& b, float x) const noexcept
{
    const auto y = b.b0 * x + b.b1 * s.x1 + b.b2 * s.x2 - a1 * s.y1 - a2 * s.y2;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
}

LinkwitzRileySplit::Bands LinkwitzRileySplit::split (float x) noexcept
{
    const auto low = runSection (sections[1], lowPass, runSection (sections[0], lowPass, x));
    const auto high = runSection (sections[3], highPass, runSection (sections[2], highPass, x));
    return { low, high };
}

bool LinkwitzRileySplit::hasFiniteState() const noexcept
{
    return std::all_of (sections.begin(), sections.end(), [] (const Section& s)
                        { return std::isfinite (s.x1) && std::isfinite (s.x2) && std::isfinite (s.y1) && std::isfinite (s.y2); });
}

} // namespace kestrix::dsp
