#include "dsp/DiodeCurve.h"
#include "dsp/DriveStage.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace kestrix::dsp
{
namespace
{
// The root of the diode stage's equation y + 0.1 (e^(y / 26 mV) - 0.7 e^(-y / 26 mV)) = t, solved
// to the last bit by bisection (its left side rises steadily).
double convergedRoot (double target)
{
    auto lo = -1.0, hi = 1.0;
    for (int i = 0; i < 100; ++i)
    {
        const auto y = 0.5 * (lo + hi);
        const auto b = y / 0.026;
        const auto left = y + 0.1 * (std::exp (b) - 0.7 * std::exp (-b));
        (left > target ? hi : lo) = y;
    }
    return 0.5 * (lo + hi);
}

// The converged root for the target a^1.5 x / 3, taken from the rest point and scaled so that
// small signals pass at unity gain, as the stage scales its output.
double convergedDiodeOutput (double x, double a)
{
    const auto power = a * std::sqrt (a);
    const auto rest = convergedRoot (0.0);
    const auto slopeAtRest = 1.0 + 0.1 / 0.026 * (std::exp (rest / 0.026) + 0.7 * std::exp (-rest / 0.026));
    return slopeAtRest * 3.0 / power * (convergedRoot (power * x / 3.0) - rest);
}

// The stage's first output for a constant input: the diode curve has no memory.
template <typename Math = ExactMath>
float diodeOutput (float x, float driveDecibels)
{
    DriveStage stage;
    stage.prepare (88200.0);
    stage.setModeWithoutCrossfade (DriveStage::diodeMode);
    stage.setGain (DriveStage::gainForDrive (driveDecibels));
    return stage.process<Math> (x);
}

template <typename Math>
void expectConvergedCurveAtEveryInputAndDrive()
{
    auto worstRelative = 0.0;
    for (int d = 1; d <= 48; ++d)
    {
        const auto driveDecibels = 0.5f * (float) d;
        const auto a = (double) DriveStage::gainForDrive (driveDecibels);
        for (int i = -2000; i <= 2000; ++i)
        {
            // -100..100, denser near 0 where the curve bends.
            const auto u = (float) i / 2000.0f;
            const auto x = 100.0f * u * u * u;
            const auto expected = convergedDiodeOutput (x, a);
            const auto y = diodeOutput<Math> (x, driveDecibels);
            const auto error = std::abs (y - expected);
            ASSERT_TRUE (error <= 1.0e-4 || error <= 0.01 * std::abs (expected))
                << "input " << x << " at " << driveDecibels << " dB: " << y << " against " << expected;
            if (std::abs (expected) > 1.0e-3)
                worstRelative = std::max (worstRelative, error / std::abs (expected));
        }
    }
    // Far inside the 1 % the tests allow: float rounding, not the iteration, sets it.
    EXPECT_LT (worstRelative, 1.0e-4);
}

// The reference's two Newton steps and the fast form's one correction.
TEST (DiodeDrive, BothFormsLandOnTheConvergedCurveAtEveryInputAndDrive)
{
    expectConvergedCurveAtEveryInputAndDrive<ExactMath>();
    expectConvergedCurveAtEveryInputAndDrive<FastMath>();
}

TEST (DiodeDrive, LoudInputsSaturateAtAFixedLevelPerSide)
{
    struct SaturationCase
    {
        float input, driveDecibels;
    };
    const SaturationCase cases[] = { { 1.0f, 24.0f }, { 10.0f, 24.0f }, { 100.0f, 24.0f }, { 100.0f, 6.0f }, { 100.0f, 0.1f } };

    for (const auto& c : cases)
    {
        const auto a = DriveStage::gainForDrive (c.driveDecibels);
        const auto power = a * std::sqrt (a);
        const auto positive = diodeOutput (c.input, c.driveDecibels) * power;
        const auto negative = diodeOutput (-c.input, c.driveDecibels) * power;
        SCOPED_TRACE (testing::Message() << "input " << c.input << " at " << c.driveDecibels << " dB");
        // Times a^1.5 the output is 0.58 times the root's distance from rest in units of 26 mV,
        // which the diode holds near ln (10 t) for the target t = a^1.5 x / 3.
        EXPECT_GT (positive, 0.0f);
        EXPECT_LT (positive, 6.5f);
        EXPECT_LT (negative, 0.0f);
        EXPECT_GT (negative, -6.5f);
        EXPECT_GT (std::abs (negative), positive) << "the negative side, 0.7 times weaker, reaches further";
    }
}

TEST (DiodeDrive, SmallInputsKeepTheirLinearGuessResult)
{
    // Near zero the old start from the target itself had already converged: nothing changes there.
    for (const auto driveDecibels : { 1.0f, 12.0f, 24.0f })
    {
        const auto a = DriveStage::gainForDrive (driveDecibels);
        const auto power = a * std::sqrt (a);
        for (const auto t : { -0.01f, -0.004f, 0.0f, 0.003f, 0.01f })
        {
            const auto x = 3.0f * t / power;
            auto y = t;
            for (int step = 0; step < 2; ++step)
            {
                const auto e = std::exp (std::clamp (38.461536f * y, -30.0f, 30.0f));
                const auto d = 0.7f / e;
                y -= ((e - d) * 0.1f + (y - t)) / ((d + e) * 3.8461537f + 1.0f);
            }
            // 0.58014 / a^1.5 per 26 mV from rest (-4.0133 mV): 5.6 uV of the root.
            const auto scale = 0.58014037f / power / 0.026f;
            EXPECT_NEAR (diodeOutput (x, driveDecibels), scale * (y + 0.0040132555f), 5.6e-6f * scale)
                << "target " << t << " at " << driveDecibels << " dB";
        }
    }
}

// The fast curve's own approximations: function, domain the curve uses it on, bound on the
// absolute error against the standard function (measured: 2.5e-6, where the result's own rounding
// near 14 takes a share).
TEST (DiodeDrive, StartLogarithmStaysWithinItsBound)
{
    struct Row
    {
        const char* function;
        float low, high, bound;
    };
    // The start takes the log of |u| + sqrt (u^2 + 1) for |u| = |t| / (0.2 sqrt 0.7) up to some
    // 5e5 (input 100 at full drive, with headroom); every octave is the same mantissa range.
    const Row rows[] = { { "start log", 1.0f, 1.0e6f, 3.0e-6f } };

    for (const auto& row : rows)
    {
        auto worst = 0.0;
        constexpr int steps = 2000000;
        for (int i = 0; i <= steps; ++i)
        {
            const auto x = row.low * std::pow (row.high / row.low, (float) i / (float) steps);
            const auto fast = _mm_cvtss_f32 (diodelanes::startLog (_mm_set_ss (x)));
            worst = std::max (worst, std::abs ((double) fast - std::log ((double) x)));
        }
        std::printf ("%-10s %g .. %g  max error %.3g  bound %.3g\n", row.function, row.low, row.high, worst, row.bound);
        EXPECT_LT (worst, row.bound) << row.function;
    }
}

// The logarithm's reduction by one integer subtraction gives the m and e that comparing m with
// sqrt 2 and halving it gave: every mantissa, at the exponents of starts from 1 to 2^20 and one
// below 1, so that the borrow into e is seen at each.
TEST (DiodeDrive, LogReductionSplitsEveryMantissaAsComparingWithRootTwoDid)
{
    for (const int exponent : { -1, 0, 1, 7, 20 })
    {
        for (std::uint32_t mantissaBits = 0; mantissaBits < (1u << 23); mantissaBits += 4)
        {
            std::uint32_t xBits[4];
            for (std::uint32_t lane = 0; lane < 4; ++lane)
                xBits[lane] = ((std::uint32_t) (exponent + 127) << 23) | (mantissaBits + lane);
            const auto reduced = diodelanes::reducedForLog (_mm_castsi128_ps (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (xBits))));
            float m[4];
            std::int32_t e[4];
            _mm_storeu_ps (m, reduced.mantissa);
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (e), reduced.exponent);

            for (std::uint32_t lane = 0; lane < 4; ++lane)
            {
                const std::uint32_t oneToTwoBits = 0x3f800000u | (mantissaBits + lane);
                float expectedM;
                std::memcpy (&expectedM, &oneToTwoBits, sizeof (expectedM));
                auto expectedE = exponent;
                if (expectedM > 1.4142135623730951f)
                {
                    expectedM *= 0.5f;
                    ++expectedE;
                }
                ASSERT_EQ (m[lane], expectedM) << "mantissa bits " << (mantissaBits + lane) << " at exponent " << exponent;
                ASSERT_EQ (e[lane], expectedE) << "mantissa bits " << (mantissaBits + lane) << " at exponent " << exponent;
            }
        }
    }
}

TEST (DiodeDrive, APairGivesEachSidesOwnCurve)
{
    juce::Random random (7);
    for (int trial = 0; trial < 20000; ++trial)
    {
        std::array<float, 2> x {}, a {};
        for (size_t i = 0; i < 2; ++i)
        {
            x[i] = 200.0f * (random.nextFloat() - 0.5f) * random.nextFloat() * random.nextFloat();
            a[i] = DriveStage::gainForDrive (24.0f * random.nextFloat());
        }

        const auto pair = diodeCurvePair<FastMath> (x[0], x[1], a[0], a[1]);
        for (size_t i = 0; i < 2; ++i)
        {
            // The same float as one side alone, and within the curve's own accuracy of the
            // standard functions' result.
            ASSERT_EQ (pair[i], diodeCurve<FastMath> (x[i], a[i])) << x[i] << " at gain " << a[i];
            const auto exact = diodeCurve<ExactMath> (x[i], a[i]);
            ASSERT_NEAR (pair[i], exact, 1.0e-6f + 1.0e-5f * std::abs (exact)) << x[i] << " at gain " << a[i];
        }
    }
}
} // namespace
} // namespace kestrix::dsp
