#include "PostEq.h"

#include "dsp/FastMath.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

// One biquad of each side, the left in lane 0 and the right in lane 1: Biquad::process's steps in
// its order, so each lane gives the bits its side's biquad gives. The history stays in registers
// through a block and goes back to the biquads at its end.
struct PostEq::BiquadPair
{
    using Lanes = fastmath::FloatLanes;

    BiquadPair (Biquad& leftBiquad, Biquad& rightBiquad) noexcept
        : left (leftBiquad)
        , right (rightBiquad)
    {
        b0 = Lanes { left.b0, right.b0 };
        b1 = Lanes { left.b1, right.b1 };
        b2 = Lanes { left.b2, right.b2 };
        a1 = Lanes { left.a1, right.a1 };
        a2 = Lanes { left.a2, right.a2 };
        x1 = Lanes { left.x1, right.x1 };
        x2 = Lanes { left.x2, right.x2 };
        y1 = Lanes { left.y1, right.y1 };
        y2 = Lanes { left.y2, right.y2 };
    }

    ~BiquadPair()
    {
        left.x1 = x1[0], right.x1 = x1[1];
        left.x2 = x2[0], right.x2 = x2[1];
        left.y1 = y1[0], right.y1 = y1[1];
        left.y2 = y2[0], right.y2 = y2[1];
    }

    BiquadPair (const BiquadPair&) = delete;
    BiquadPair& operator= (const BiquadPair&) = delete;

    [[nodiscard]] Lanes process (Lanes x) noexcept
    {
        const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    Biquad &left, &right;
    Lanes b0, b1, b2, a1, a2;
    Lanes x1, x2, y1, y2;
};

void PostEq::processPair (PostEq& left, PostEq& right, float* leftSamples, float* rightSamples, int numSamples) noexcept
{
    const bool leftRuns = left.enabled, rightRuns = right.enabled;
    const bool tilt = left.tiltRuns(), notch = left.notchRuns();
    if (leftRuns && rightRuns && tilt == right.tiltRuns() && notch == right.notchRuns())
    {
        if (tilt && notch)
            return processPairInLanes<true, true> (left, right, leftSamples, rightSamples, numSamples);
        if (tilt)
            return processPairInLanes<true, false> (left, right, leftSamples, rightSamples, numSamples);
        if (notch)
            return processPairInLanes<false, true> (left, right, leftSamples, rightSamples, numSamples);
        return;
    }

    for (auto [equaliser, samples] : { std::pair { &left, leftSamples }, std::pair { &right, rightSamples } })
        if (equaliser->enabled)
            for (int i = 0; i < numSamples; ++i)
                samples[i] = equaliser->process (samples[i]);
}

template <bool Tilt, bool Notch>
void PostEq::processPairInLanes (PostEq& left, PostEq& right, float* leftSamples, float* rightSamples, int numSamples) noexcept
{
    BiquadPair lowShelves (left.lowShelf, right.lowShelf), highShelves (left.highShelf, right.highShelf),
        notches (left.notch, right.notch);
    // Two samples a turn: the histories then trade places without copies between registers.
#pragma GCC unroll 2
    for (int i = 0; i < numSamples; ++i)
    {
        auto x = BiquadPair::Lanes { leftSamples[i], rightSamples[i] };
        if constexpr (Tilt)
            x = highShelves.process (lowShelves.process (x));
        if constexpr (Notch)
            x = notches.process (x);
        leftSamples[i] = x[0];
        rightSamples[i] = x[1];
    }
}

} // namespace kestrix::dsp
