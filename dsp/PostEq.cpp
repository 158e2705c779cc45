#include "PostEq.h"

#include <algorithm>
#include <cmath>

namespace kestrix::dsp
{

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double sqrtTwo = 1.4142135623730951;

constexpr double lowShelfHz = 200.0;
constexpr double highShelfHz = 2500.0;
constexpr double deepestNotchDecibels = -18.0;
constexpr double notchAlphaPerSine = 0.125; // sin(w) / (2 Q) with Q = 4

// Audio-EQ-cookbook shelf terms with slope 1.
struct ShelfTerms
{
    double a, cosine, twoRootAAlpha;
};

ShelfTerms shelfTerms (double hz, double gainDecibels, double sampleRate) noexcept
{
    const auto a = std::pow (10.0, gainDecibels / 40.0);
    const auto w = twoPi * hz / sampleRate;
    const auto alpha = std::sin (w) / 2.0 * sqrtTwo;
    return { a, std::cos (w), 2.0 * std::sqrt (a) * alpha };
}
} // namespace

void PostEq::Biquad::setCoefficients (double nb0, double nb1, double nb2, double a0, double na1, double na2) noexcept
{
    b0 = static_cast<float> (nb0 / a0);
    b1 = static_cast<float> (nb1 / a0);
    b2 = static_cast<float> (nb2 / a0);
    a1 = static_cast<float> (na1 / a0);
    a2 = static_cast<float> (na2 / a0);
}

void PostEq::Biquad::reset() noexcept
{
    x1 = x2 = y1 = y2 = 0.0f;
}

void PostEq::prepare (double hostSampleRate) noexcept
{
    sampleRate = hostSampleRate > 0.0 ? hostSampleRate : 44100.0;
    reset();
    updateShelves();
    updateNotchFrequencyTerms();
    updateNotchDepthTerm();
    updateNotch();
}

void PostEq::reset() noexcept
{
    lowShelf.reset();
    highShelf.reset();
    notch.reset();
}

double PostEq::limitFrequency (double hz) const noexcept
{
    return std::min (hz, 0.45 * sampleRate);
}

void PostEq::setTilt (float decibels) noexcept
{
    if (decibels == tilt)
        return;

    tilt = decibels;
    updateShelves();
}

void PostEq::updateShelves() noexcept
{
    const auto low = shelfTerms (limitFrequency (lowShelfHz), -tilt, sampleRate);
    lowShelf.setCoefficients (low.a * ((low.a + 1.0) - (low.a - 1.0) * low.cosine + low.twoRootAAlpha),
                              2.0 * low.a * ((low.a - 1.0) - (low.a + 1.0) * low.cosine),
                              low.a * ((low.a + 1.0) - (low.a - 1.0) * low.cosine - low.twoRootAAlpha),
                              (low.a + 1.0) + (low.a - 1.0) * low.cosine + low.twoRootAAlpha,
                              -2.0 * ((low.a - 1.0) + (low.a + 1.0) * low.cosine),
                              (low.a + 1.0) + (low.a - 1.0) * low.cosine - low.twoRootAAlpha);

    const auto high = shelfTerms (limitFrequency (highShelfHz), tilt, sampleRate);
    highShelf.setCoefficients (high.a * ((high.a + 1.0) + (high.a - 1.0) * high.cosine + high.twoRootAAlpha),
                               -2.0 * high.a * ((high.a - 1.0) + (high.a + 1.0) * high.cosine),
                               high.a * ((high.a + 1.0) + (high.a - 1.0) * high.cosine - high.twoRootAAlpha),
                               (high.a + 1.0) - (high.a - 1.0) * high.cosine + high.twoRootAAlpha,
                               2.0 * ((high.a - 1.0) - (high.a + 1.0) * high.cosine),
                               (high.a + 1.0) - (high.a - 1.0) * high.cosine - high.twoRootAAlpha);
}

void PostEq::setNotch (float hz, float depth) noexcept
{
    const bool frequencyMoved = hz != notchFrequency;
    const bool depthMoved = depth != notchDepth;
    notchFrequency = hz;
    notchDepth = depth;

    if (frequencyMoved)
        updateNotchFrequencyTerms();
    if (depthMoved)
        updateNotchDepthTerm();
    if (frequencyMoved || depthMoved)
        updateNotch();
}

void PostEq::updateNotchFrequencyTerms() noexcept
{
    const auto centre = std::clamp (static_cast<double> (notchFrequency), 10.0, 0.45 * sampleRate);
    const auto w = twoPi * centre / sampleRate;
    notchAlpha = std::sin (w) * notchAlphaPerSine;
    notchCosine = std::cos (w);
}

void PostEq::updateNotchDepthTerm() noexcept
{
    notchGain = std::pow (10.0, deepestNotchDecibels * notchDepth / 40.0);
}

void PostEq::updateNotch() noexcept
{
    const auto a = notchGain;
    notch.setCoefficients (1.0 + notchAlpha * a, -2.0 * notchCosine, 1.0 - notchAlpha * a,
                           1.0 + notchAlpha / a, -2.0 * notchCosine, 1.0 - notchAlpha / a);
}

} // namespace kestrix::dsp
