#include "dsp/BitCrusher.h"

#include "SignalTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using kestrix::dsp::BitCrusher;
using namespace kestrix::dsp::signaltest;

struct Settings
{
    float bits = 8.0f;
    float rate = 48000.0f;
    float jitter = 0.0f;
    bool dither = false;
    float mix = 1.0f;
};

BitCrusher makeCrusher (double sampleRate, const Settings& settings)
{
    BitCrusher crusher;
    crusher.reset (sampleRate);
    crusher.enabled = true;
    crusher.bits = settings.bits;
    crusher.rate = settings.rate;
    crusher.jitter = settings.jitter;
    crusher.dither = settings.dither;
    crusher.mix = settings.mix;
    return crusher;
}

// A steep ramp from -0.9 to 0.9: at 16 bits every hold catches a new value.
Stereo ramp (int length)
{
    auto s = silence (length);
    for (int i = 0; i < length; ++i)
        s.left[(size_t) i] = s.right[(size_t) i] = -0.9f + 1.8f * (float) i / (float) length;
    return s;
}

// Lengths of the stretches over which the output holds one value (to within the blend's rounding,
// far below a 16-bit step), leaving out the first (which holds the silent starting value) and the
// last (cut off by the end of the signal).
std::vector<int> holdLengths (const std::vector<float>& samples)
{
    std::vector<int> lengths;
    int run = 1;
    for (size_t i = 1; i < samples.size(); ++i)
    {
        if (std::abs (samples[i] - samples[i - 1]) < 1.0e-6f)
            ++run;
        else
        {
            lengths.push_back (run);
            run = 1;
        }
    }
    if (!lengths.empty())
        lengths.erase (lengths.begin());
    return lengths;
}

//==============================================================================
struct StepCase
{
    float bits;
    float step;
};

// At the full rate every sample is re-quantised; the output sits on the grid of 2^(1 - bits),
// fractional bit depths included (4.5 bits: a step of 1 / 2^3.5).
TEST (BitCrusher, FullRateOutputSitsOnTheStepGrid)
{
    const StepCase cases[] = { { 4.0f, 0.125f }, { 4.5f, 1.0f / std::pow (2.0f, 3.5f) }, { 8.0f, 1.0f / 128.0f }, { 16.0f, 1.0f / 32768.0f } };
    const auto input = stereoNoise (10000, 1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bits);
        auto crusher = makeCrusher (48000.0, { c.bits, 48000.0f });
        const auto out = render (crusher, input);
        for (size_t i = 0; i < out.left.size(); ++i)
        {
            // Within a rounding error of the mix (one step of a float near 1) of the grid.
            const float onGrid = std::round (out.left[i] / c.step) * c.step;
            ASSERT_NEAR (out.left[i], onGrid, 2.0e-7f) << "sample " << i;
            ASSERT_LE (std::abs (out.left[i] - input.left[i]), c.step * 0.5f + 1.0e-6f) << "sample " << i;
        }
    }
}

struct RoundingCase
{
    float input;
    float expected;
};

// Halves round away from zero; the result never leaves -1..1.
TEST (BitCrusher, QuantiseRoundsHalvesAwayFromZero)
{
    const RoundingCase cases[] = {
        { 0.0625f, 0.125f },
        { -0.0625f, -0.125f },
        { 0.1875f, 0.25f },
        { -0.1875f, -0.25f },
        { 0.06f, 0.0f },
        { 0.07f, 0.125f },
        { 1.5f, 1.0f },
        { -3.0f, -1.0f },
    };
    auto crusher = makeCrusher (48000.0, { 4.0f });
    float previousDither = 0.0f;
    for (const auto& c : cases)
        EXPECT_EQ (crusher.quantise (c.input, previousDither), c.expected) << c.input;
}

// The quantiser rounds as std::round does, to the bit (signed zeros included): at every half
// step, on both sides of each, and over values far beyond the range.
TEST (BitCrusher, QuantiseRoundsAsTheStandardRoundDoes)
{
    for (float bits : { 4.0f, 12.3f, 16.0f })
    {
        auto crusher = makeCrusher (48000.0, { bits });
        const float step = 1.0f / std::exp2 (bits - 1.0f);
        std::vector<float> inputs { 0.0f, -0.0f, 1.0e-30f, -1.0e-30f, 3.0e7f, -3.0e7f };
        for (int k = -70000; k <= 70000; k += 7)
        {
            const float half = (float) k * 0.5f * step;
            inputs.insert (inputs.end(), { half, std::nextafter (half, 10.0f), std::nextafter (half, -10.0f) });
        }
        for (float x : inputs)
        {
            float previousDither = 0.0f;
            const float expected = std::clamp (std::round (x / step) * step, -1.0f, 1.0f);
            const float actual = crusher.quantise (x, previousDither);
            ASSERT_EQ (std::memcmp (&actual, &expected, sizeof (float)), 0) << "bits " << bits << ", input " << x;
        }
    }
}

struct HoldCase
{
    double sampleRate;
    float rate;
    int expectedLength;
};

// At a low rate each quantised sample is held for sample rate / rate samples.
TEST (BitCrusher, LowRateHoldsEachSample)
{
    const HoldCase cases[] = { { 48000.0, 1000.0f, 48 }, { 44100.0, 100.0f, 441 }, { 96000.0, 24000.0f, 4 }, { 48000.0, 96000.0f, 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.rate) + " Hz at " + std::to_string (c.sampleRate));
        auto crusher = makeCrusher (c.sampleRate, { 16.0f, c.rate });
        const auto lengths = holdLengths (render (crusher, ramp (c.expectedLength * 200)).left);
        ASSERT_GT (lengths.size(), 100u);
        double total = 0.0;
        for (int l : lengths)
        {
            EXPECT_NEAR (l, c.expectedLength, 1);
            total += l;
        }
        EXPECT_NEAR (total / (double) lengths.size(), c.expectedLength, 0.02);
    }
}

// Jitter and dither draw from one seeded generator: a reset crusher repeats its output exactly.
TEST (BitCrusher, ResetRepeatsTheNoise)
{
    const Settings settings { 6.0f, 4000.0f, 1.0f, true, 0.8f };
    const auto input = stereoNoise (20000, 3);
    auto a = makeCrusher (48000.0, settings);
    auto b = makeCrusher (48000.0, settings);
    const auto first = render (a, input);

    EXPECT_EQ (render (b, input).left, first.left);
    a.reset (48000.0);
    const auto again = render (a, input);
    EXPECT_EQ (again.left, first.left);
    EXPECT_EQ (again.right, first.right);

    auto steady = makeCrusher (48000.0, { 6.0f, 4000.0f, 0.0f, true, 0.8f });
    EXPECT_NE (render (steady, input).left, first.left);
}

// Full jitter varies the hold speed between a quarter and 1.75 times the steady one, sample by
// sample, so the hold lengths spread around the steady 48 samples.
TEST (BitCrusher, JitterVariesTheHoldLength)
{
    auto crusher = makeCrusher (48000.0, { 16.0f, 1000.0f, 1.0f });
    const auto lengths = holdLengths (render (crusher, ramp (48000)).left);
    const auto [shortest, longest] = std::minmax_element (lengths.begin(), lengths.end());
    EXPECT_LT (*shortest, 45);
    EXPECT_GT (*longest, 51);
    EXPECT_GE (*shortest, 48 * 4 / 7);
    EXPECT_LE (*longest, 48 * 4 + 1);
}

// Dither keeps a level below half a step alive on average instead of rounding it to silence.
TEST (BitCrusher, DitherPreservesLevelsBelowOneStep)
{
    Stereo constant { std::vector<float> (48000, 0.02f), std::vector<float> (48000, 0.02f) };
    auto plain = makeCrusher (48000.0, { 4.0f, 48000.0f });
    auto dithered = makeCrusher (48000.0, { 4.0f, 48000.0f, 0.0f, true });

    const auto plainOut = render (plain, constant).left;
    const auto ditheredOut = render (dithered, constant).left;
    double plainSum = 0.0, ditheredSum = 0.0;
    for (size_t i = 0; i < plainOut.size(); ++i)
    {
        plainSum += plainOut[i];
        ditheredSum += ditheredOut[i];
    }
    EXPECT_EQ (plainSum, 0.0);
    EXPECT_GT (ditheredSum / 48000.0, 0.01);
    EXPECT_LT (ditheredSum / 48000.0, 0.03);
}

// Off or at mix 0 the signal passes bit for bit and neither the hold nor the noise advances.
TEST (BitCrusher, OffOrMixZeroIsTransparentAndFreezes)
{
    const Settings settings { 5.0f, 3000.0f, 0.7f, true, 0.6f };
    expectOffIsTransparentAndFreezes ([&]
                                      { return makeCrusher (48000.0, settings); },
                                      stereoNoise (3001, 1), stereoNoise (2000, 2), stereoNoise (3000, 3));
}

} // namespace
