#include "PostEq.h"

#include "dsp/FastMathPairLanes.h"

#include <algorithm>
#include <array>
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

// Biquads side by side, one per lane: Biquad::process's steps in its order, so each lane gives
// the bits its biquad gives. The history stays in registers through a block and goes back to the
// biquads at its end.
template <size_t Width>
struct PostEq::BiquadLanes
{
    using Lanes = fastmath::FloatLanes;
    using Mask = fastmath::IntLanes;

    explicit BiquadLanes (std::array<Biquad*, Width> laneBiquads) noexcept
        : biquads (laneBiquads)
    {
        for (size_t k = 0; k < Width; ++k)
        {
            const auto& biquad = *biquads[k];
            b0[k] = biquad.b0, b1[k] = biquad.b1, b2[k] = biquad.b2, a1[k] = biquad.a1, a2[k] = biquad.a2;
            x1[k] = biquad.x1, x2[k] = biquad.x2, y1[k] = biquad.y1, y2[k] = biquad.y2;
        }
    }

    ~BiquadLanes()
    {
        for (size_t k = 0; k < Width; ++k)
        {
            auto& biquad = *biquads[k];
            biquad.x1 = x1[k], biquad.x2 = x2[k], biquad.y1 = y1[k], biquad.y2 = y2[k];
        }
    }

    BiquadLanes (const BiquadLanes&) = delete;
    BiquadLanes& operator= (const BiquadLanes&) = delete;

    [[nodiscard]] Lanes process (Lanes x) noexcept
    {
        const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    // A step that leaves its input and output in the older slots, and the step after it, which
    // reads them there and leaves its own in the newer slots: the two in turn are two of
    // process(), with no value moved from one slot to the other.
    [[nodiscard]] Lanes processIntoOlder (Lanes x) noexcept
    {
        const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x;
        y2 = y;
        return y;
    }

    [[nodiscard]] Lanes processIntoNewer (Lanes x) noexcept
    {
        const auto y = b0 * x + b1 * x2 + b2 * x1 - a1 * y2 - a2 * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    // A step after which the lanes set in held keep the history they had.
    [[nodiscard]] Lanes processHolding (Lanes x, Mask held) noexcept
    {
        const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = held ? x2 : x1;
        x1 = held ? x1 : x;
        y2 = held ? y2 : y1;
        y1 = held ? y1 : y;
        return y;
    }

    std::array<Biquad*, Width> biquads;
    Lanes b0 {}, b1 {}, b2 {}, a1 {}, a2 {};
    Lanes x1 {}, x2 {}, y1 {}, y2 {};
};

void PostEq::processPair (PostEq& left, PostEq& right, float* leftSamples, float* rightSamples, int numSamples) noexcept
{
    const bool leftRuns = left.enabled, rightRuns = right.enabled;
    const bool tilt = left.tiltRuns(), notch = left.notchRuns();
    if (leftRuns && rightRuns && tilt == right.tiltRuns() && notch == right.notchRuns())
    {
        if (tilt && notch)
            return processShelvesAhead<true> (left, right, leftSamples, rightSamples, numSamples);
        if (tilt)
            return processShelvesAhead<false> (left, right, leftSamples, rightSamples, numSamples);
        if (notch)
            return processNotchesInLanes (left, right, leftSamples, rightSamples, numSamples);
        return;
    }

    for (auto [equaliser, samples] : { std::pair { &left, leftSamples }, std::pair { &right, rightSamples } })
        if (equaliser->enabled)
            for (int i = 0; i < numSamples; ++i)
                samples[i] = equaliser->process (samples[i]);
}

namespace
{
fastmath::FloatLanes loadPair (const float* left, const float* right) noexcept
{
    return (fastmath::FloatLanes) _mm_unpacklo_ps (_mm_load_ss (left), _mm_load_ss (right));
}
} // namespace

// Four lanes: the left and right low shelves, then the left and right high shelves a sample
// behind them. Each step feeds the low shelves the next sample and the high shelves the low
// shelves' last output, so one set of steps runs both shelves; the first step holds the high
// shelves and the last one the low shelves. The notch takes each high-shelf output as it comes.
template <bool Notch>
void PostEq::processShelvesAhead (PostEq& left, PostEq& right, float* leftSamples, float* rightSamples, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    using Lanes = fastmath::FloatLanes;
    BiquadLanes<4> shelves ({ &left.lowShelf, &right.lowShelf, &left.highShelf, &right.highShelf });
    BiquadLanes<2> notches ({ &left.notch, &right.notch });
    const auto highShelvesOf = [] (Lanes shelved)
    { return (Lanes) _mm_movehl_ps ((__m128) shelved, (__m128) shelved); };
    const auto write = [&] (int i, Lanes y)
    {
        leftSamples[i] = y[0];
        rightSamples[i] = y[1];
    };
    const auto nextInput = [&] (int i, Lanes shelved)
    { return (Lanes) _mm_movelh_ps ((__m128) loadPair (leftSamples + i, rightSamples + i), (__m128) shelved); };
    const fastmath::IntLanes highShelvesHeld { 0, 0, -1, -1 };

    auto shelved = shelves.processHolding (loadPair (leftSamples, rightSamples), highShelvesHeld);
    // Two samples a turn, the histories trading places between them.
    int i = 1;
    for (; i + 1 < numSamples; i += 2)
    {
        shelved = shelves.processIntoOlder (nextInput (i, shelved));
        const auto first = highShelvesOf (shelved);
        write (i - 1, Notch ? notches.processIntoOlder (first) : first);
        shelved = shelves.processIntoNewer (nextInput (i + 1, shelved));
        const auto second = highShelvesOf (shelved);
        write (i, Notch ? notches.processIntoNewer (second) : second);
    }
    const auto notched = [&] (Lanes y)
    { return Notch ? notches.process (y) : y; };
    if (i < numSamples)
    {
        shelved = shelves.process (nextInput (i, shelved));
        write (i - 1, notched (highShelvesOf (shelved)));
    }
    shelved = shelves.processHolding ((Lanes) _mm_movelh_ps ((__m128) shelved, (__m128) shelved), ~highShelvesHeld);
    write (numSamples - 1, notched (highShelvesOf (shelved)));
}

void PostEq::processNotchesInLanes (PostEq& left, PostEq& right, float* leftSamples, float* rightSamples, int numSamples) noexcept
{
    BiquadLanes<2> notches ({ &left.notch, &right.notch });
#pragma GCC unroll 2
    for (int i = 0; i < numSamples; ++i)
    {
        const auto y = notches.process (loadPair (leftSamples + i, rightSamples + i));
        leftSamples[i] = y[0];
        rightSamples[i] = y[1];
    }
}

} // namespace kestrix::dsp
