#pragma once

#include <array>
#include <cstddef>

#include <xmmintrin.h>

namespace kestrix::dsp
{

// A fourth-order Linkwitz-Riley crossover: each band is two cascaded second-order
// Butterworth sections (low-pass or high-pass), so the two bands add up to an all-pass with
// a flat magnitude and each is -6 dB at the crossover.
//
// The low-pass and high-pass cascades share their denominator and run side by side in two lanes
// of one register, and a second crossover (the other channel's) in the other two: the same
// operations in the same order as one lane alone, so each band is the same float either way.
class LinkwitzRileySplit
{
public:
    struct Bands
    {
        float low, high;
    };

    explicit LinkwitzRileySplit (float initialFrequencyHz) noexcept
        : frequency (initialFrequencyHz)
    {
    }

    // Rate in Hz (44100 when 0 or less); clears the state and computes the coefficients.
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    // Held within 20 Hz .. 0.45 x the rate; a change under 0.01 Hz keeps the coefficients.
    void setFrequency (float hz) noexcept;
    [[nodiscard]] float getFrequency() const noexcept { return frequency; }

    // The bands of the last sample split.
    [[nodiscard]] Bands lastBands() const noexcept { return { output.last[0], output.last[1] }; }

    [[nodiscard]] Bands split (float x) noexcept;

    // split() of two crossovers at once: inputs holds the first's input in lanes 0 and 1 and the
    // second's in lanes 2 and 3; the result holds the first's low and high band, then the second's.
    [[nodiscard]] static __m128 splitPair (LinkwitzRileySplit& first, LinkwitzRileySplit& second, __m128 inputs) noexcept;

    // splitPair() of several samples in turn. Both crossovers' state is read once before the first
    // and written once after the last: between samples it stays in registers.
    template <size_t numSamples>
    static void splitPairs (LinkwitzRileySplit& first, LinkwitzRileySplit& second, const __m128 (&inputs)[numSamples], __m128 (&bands)[numSamples]) noexcept;

    // Two crossovers' coefficients and state in the lanes splitPair() runs them in: the first's
    // low-pass and high-pass value, then the second's.
    struct PairLanes
    {
        __m128 b0, b1, a1, a2;
        __m128 x1, x2, m1, m2, y1, y2;
    };

    [[nodiscard]] static PairLanes lanesOfPair (const LinkwitzRileySplit& first, const LinkwitzRileySplit& second) noexcept;
    // The state of the pair's crossover `side` (0: the first, 1: the second) back from its lanes.
    void takeStateFrom (const PairLanes& pair, int side) noexcept;
    // splitPairs() of a pair held in lanes, which it leaves there for the next samples.
    template <size_t numSamples>
    static void splitHeldPairs (PairLanes& pair, const __m128 (&inputs)[numSamples], __m128 (&bands)[numSamples]) noexcept;

    [[nodiscard]] bool hasFiniteState() const noexcept;

private:
    // The low-pass cascade's value, then the high-pass cascade's.
    using LanePair = std::array<float, 2>;

    // A signal's last two values: the input's, the first sections' outputs (the second
    // sections' inputs) and the bands'.
    struct History
    {
        LanePair last {}, beforeLast {};
    };

    // Both sections' numerators are symmetric (b2 = b0), so b0 stands for both.
    struct Coefficients
    {
        LanePair b0 {}, b1 {}, a1 {}, a2 {};
    };

    void updateCoefficients() noexcept;

    [[nodiscard]] static __m128 lanes (const LanePair& first, const LanePair& second) noexcept
    {
        return _mm_loadh_pi (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (first.data())),
                             reinterpret_cast<const __m64*> (second.data()));
    }

    double sampleRate = 44100.0;
    float frequency;
    Coefficients coefficients;
    History input, betweenSections, output;
};

inline LinkwitzRileySplit::PairLanes LinkwitzRileySplit::lanesOfPair (const LinkwitzRileySplit& first, const LinkwitzRileySplit& second) noexcept
{
    const auto& c = first.coefficients;
    const auto& d = second.coefficients;
    return { lanes (c.b0, d.b0), lanes (c.b1, d.b1), lanes (c.a1, d.a1), lanes (c.a2, d.a2),
             lanes (first.input.last, second.input.last), lanes (first.input.beforeLast, second.input.beforeLast),
             lanes (first.betweenSections.last, second.betweenSections.last), lanes (first.betweenSections.beforeLast, second.betweenSections.beforeLast),
             lanes (first.output.last, second.output.last), lanes (first.output.beforeLast, second.output.beforeLast) };
}

inline void LinkwitzRileySplit::takeStateFrom (const PairLanes& pair, int side) noexcept
{
    auto storeSide = [side] (__m128 values, LanePair& lanePair)
    {
        auto* destination = reinterpret_cast<__m64*> (lanePair.data());
        side == 0 ? _mm_storel_pi (destination, values) : _mm_storeh_pi (destination, values);
    };
    storeSide (pair.x1, input.last);
    storeSide (pair.x2, input.beforeLast);
    storeSide (pair.m1, betweenSections.last);
    storeSide (pair.m2, betweenSections.beforeLast);
    storeSide (pair.y1, output.last);
    storeSide (pair.y2, output.beforeLast);
}

template <size_t numSamples>
void LinkwitzRileySplit::splitHeldPairs (PairLanes& pair, const __m128 (&inputs)[numSamples], __m128 (&bands)[numSamples]) noexcept
{
    const auto b0 = pair.b0, b1 = pair.b1, b2 = b0, a1 = pair.a1, a2 = pair.a2;
    auto x1 = pair.x1, x2 = pair.x2, m1 = pair.m1, m2 = pair.m2, y1 = pair.y1, y2 = pair.y2;
    // The terms of past values are summed first, the latest last, so that a new input waits on one
    // multiplication and one addition per section and a new output on two steps more.
    auto section = [&] (__m128 x, __m128 xLast, __m128 xBeforeLast, __m128 yLast, __m128 yBeforeLast)
    {
        const auto past = _mm_sub_ps (_mm_sub_ps (_mm_add_ps (_mm_mul_ps (b2, xBeforeLast), _mm_mul_ps (b1, xLast)), _mm_mul_ps (a2, yBeforeLast)), _mm_mul_ps (a1, yLast));
        return _mm_add_ps (_mm_mul_ps (b0, x), past);
    };
#pragma GCC unroll 4
    for (size_t i = 0; i < numSamples; ++i)
    {
        const auto m = section (inputs[i], x1, x2, m1, m2);
        const auto y = section (m, m1, m2, y1, y2);
        x2 = x1;
        x1 = inputs[i];
        m2 = m1;
        m1 = m;
        y2 = y1;
        y1 = y;
        bands[i] = y;
    }
    pair.x1 = x1;
    pair.x2 = x2;
    pair.m1 = m1;
    pair.m2 = m2;
    pair.y1 = y1;
    pair.y2 = y2;
}

template <size_t numSamples>
void LinkwitzRileySplit::splitPairs (LinkwitzRileySplit& first, LinkwitzRileySplit& second, const __m128 (&inputs)[numSamples], __m128 (&bands)[numSamples]) noexcept
{
    auto pair = lanesOfPair (first, second);
    splitHeldPairs (pair, inputs, bands);
    first.takeStateFrom (pair, 0);
    second.takeStateFrom (pair, 1);
}

inline __m128 LinkwitzRileySplit::splitPair (LinkwitzRileySplit& first, LinkwitzRileySplit& second, __m128 inputs) noexcept
{
    const __m128 samples[1] = { inputs };
    __m128 bands[1];
    splitPairs (first, second, samples, bands);
    return bands[0];
}

inline LinkwitzRileySplit::Bands LinkwitzRileySplit::split (float x) noexcept
{
    alignas (16) float bands[4];
    _mm_store_ps (bands, splitPair (*this, *this, _mm_set1_ps (x)));
    return { bands[0], bands[1] };
}

} // namespace kestrix::dsp
