/*
 * Checks DriveStage sample by sample against closed forms worked out in double. The soft and fold
 * shapes are compared with first-order antiderivative averages over the step from the previous
 * input, and the diode with a Newton solve of its diode-pair equation. Every test builds its stage
 * through makeStage, so the stage starts at rest with a previous input of 0 and already on the
 * chosen curve. The other tests cover settling under constant input, passing the signal through at
 * no drive or in an unknown mode, the lopsided diode, the 441-sample mode crossfade, drive and
 * make-up clamping, and recovery through reset.
 */
#include "dsp/DriveStage.h"

#include "VoiceBlockMeasurements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kestrix::dsp
{
namespace
{
using namespace blocktest;

constexpr double sampleRate = 88200.0;

// Skips the crossfade so the first sample already follows the chosen curve; gainForDrive holds the
// decibels within 0 to 24, so the stage's gain matches the a the closed forms use.
DriveStage makeStage (int mode, float driveDecibels)
{
    DriveStage stage;
    stage.prepare (sampleRate);
    stage.setModeWithoutCrossfade (mode);
    stage.setGain (DriveStage::gainForDrive (driveDecibels));
    return stage;
}

// The closed forms, in double: ln cosh and the first-order antiderivative averages.
double softClosedForm (double x, double previous, double a)
{
    // The shape is tanh(a x) / a, of slope 1 at zero; its step average is the ln cosh difference
    // over a (u - v). Under a step of 0.001 in u that quotient loses precision, so the curve
    // itself is used: at 12 dB (a = 3.98107), a held 0.5 gives tanh(1.99) / 3.98 ≈ 0.242.
    const auto u = a * x, v = a * previous;
    if (std::abs (u - v) < 0.001)
        return std::tanh (u) / a;
    return (std::log (std::cosh (u)) - std::log (std::cosh (v))) / (a * (u - v));
}

double foldClosedForm (double x, double previous, double a)
{
    // g stretches the fold six times faster than the drive: g = 1 at a = 1, and g = 7 at a = 2,
    // where a held 0.1 gives 0.7 sin(0.7). The average is taken in u, so unlike the soft form it
    // is not divided back by the gain.
    const auto g = (a - 1.0) * 6.0 + 1.0;
    const auto u = g * x, v = g * previous;
    if (std::abs (u - v) < 1.0e-4)
        return 0.7 * std::sin (u);
    return 0.7 * (std::cos (v) - std::cos (u)) / (u - v);
}

// Two Newton steps on y + 0.1 (e^(y / 26 mV) - 0.7 e^(-y / 26 mV)) = a^1.5 x / 3, from the root
// of the equation without its linear term; the output is the distance from the rest point
// (-4.0133 mV, the root at 0), times the slope there (7.4377) over the target's factor.
double diodeClosedForm (double x, double a)
{
    // The starting guess solves 0.1 (e^(y/Vt) - 0.7 e^(-y/Vt)) = target exactly, since that
    // difference equals 0.2 √0.7 sinh(y/Vt - ½ ln 0.7).
    const auto power = a * std::sqrt (a);
    const auto target = power * x / 3.0;
    auto y = 0.026 * (0.5 * std::log (0.7) + std::asinh (target / (0.2 * std::sqrt (0.7))));
    for (int step = 0; step < 2; ++step)
    {
        // Clamping the exponent at ±30 keeps e finite for large targets; d is the 0.7 e^(-y/Vt)
        // term, and the divisor is the derivative 1 + 0.1 (e + d) / Vt.
        const auto e = std::exp (std::clamp (y / 0.026, -30.0, 30.0));
        const auto d = 0.7 / e;
        y -= ((e - d) * 0.1 + (y - target)) / ((d + e) / 0.026 * 0.1 + 1.0);
    }
    // Scaling by 3 over a^1.5 and by the slope at rest gives the shape a slope of 1 through zero
    // for small inputs.
    return 7.4376971125 * 3.0 / power * (y + 0.0040132555);
}

TEST (DriveStage, ShapesFollowTheirClosedForms)
{
    struct ShapeCase
    {
        int mode;
        float driveDecibels;
    };
    const ShapeCase cases[] = {
        { DriveStage::softMode, 3.0f },
        { DriveStage::softMode, 12.0f },
        { DriveStage::softMode, 24.0f },
        { DriveStage::diodeMode, 3.0f },
        { DriveStage::diodeMode, 12.0f },
        { DriveStage::diodeMode, 24.0f },
        { DriveStage::foldMode, 3.0f },
        { DriveStage::foldMode, 12.0f },
        { DriveStage::foldMode, 24.0f },
    };
    // Steps large and small (below the antiderivative thresholds), both signs, and a constant.
    const float inputs[] = { 0.0f, 0.3f, 0.9f, 0.9f, 0.9002f, -0.4f, -1.2f, 0.05f, 0.05f, 0.05000001f, 1.5f, -0.02f };

    for (const auto& c : cases)
    {
        auto stage = makeStage (c.mode, c.driveDecibels);
        // The same a that gainForDrive yields inside its 0 to 24 dB range: 3 dB gives about
        // 1.4125.
        const auto a = (double) std::pow (10.0f, c.driveDecibels / 20.0f);
        auto previous = 0.0;
        for (const auto x : inputs)
        {
            // The diode form takes no previous input, because it is a direct solve with no
            // averaging.
            const auto expected = c.mode == DriveStage::softMode   ? softClosedForm (x, previous, a)
                                  : c.mode == DriveStage::foldMode ? foldClosedForm (x, previous, a)
                                                                   : diodeClosedForm (x, a);
            // The tolerance is 2e-5 absolute plus 1e-4 relative, which covers the stage's float
            // arithmetic against these double forms.
            EXPECT_NEAR (stage.process (x), expected, 2.0e-5 + 1.0e-4 * std::abs (expected))
                << "mode " << c.mode << " at " << c.driveDecibels << " dB, input " << x << " after " << previous;
            // Tracking the last input makes the next expected average span the same step the stage
            // sees.
            previous = x;
        }
    }
}

TEST (DriveStage, ConstantInputSettlesOnTheCurve)
{
    struct SettleCase
    {
        int mode;
        float driveDecibels, input;
        double expected;
    };
    const SettleCase cases[] = {
        { DriveStage::softMode, 12.0f, 0.5f, std::tanh (3.98107 * 0.5) / 3.98107 },
        { DriveStage::softMode, 24.0f, -0.8f, std::tanh (15.8489 * -0.8) / 15.8489 },
        { DriveStage::foldMode, 6.0206f, 0.1f, 0.7 * std::sin (0.7) }, // a = 2 stretches the fold by 7
        { DriveStage::foldMode, 24.0f, 0.25f, 0.7 * std::sin (((15.8489 - 1.0) * 6.0 + 1.0) * 0.25) },
    };

    for (const auto& c : cases)
    {
        auto stage = makeStage (c.mode, c.driveDecibels);
        auto y = 0.0f;
        // The first step comes from rest, and the three held steps after it have zero width, so
        // the average falls back to the curve itself.
        for (int i = 0; i < 4; ++i)
            y = stage.process (c.input);
        EXPECT_NEAR (y, c.expected, 1.0e-4) << "mode " << c.mode << " at " << c.driveDecibels << " dB";
    }
}

TEST (DriveStage, NoDrivePassesTheSignalInEveryMode)
{
    // At 0 and -6 dB the gain is held at 1, and every mode must then return its input bit for bit,
    // even -2.5, which lies beyond full scale.
    for (int mode = 0; mode < 4; ++mode)
    {
        for (const auto drive : { 0.0f, -6.0f })
        {
            auto stage = makeStage (mode, drive);
            for (const auto x : { 0.0f, 0.7f, -2.5f, 0.123f })
                EXPECT_EQ (stage.process (x), x) << "mode " << mode << " at " << drive << " dB";
        }
    }
    auto unknownMode = makeStage (7, 24.0f);
    EXPECT_EQ (unknownMode.process (0.4f), 0.4f) << "a mode outside the choice passes";
}

TEST (DriveStage, DiodeSaturatesTheTwoHalvesDifferently)
{
    auto stage = makeStage (DriveStage::diodeMode, 12.0f);
    const auto positive = stage.process (0.05f);
    const auto negative = stage.process (-0.05f);
    EXPECT_GT (positive, 0.0f);
    EXPECT_LT (negative, 0.0f);
    // At 12 dB the 0.7 weight on the negative exponential makes ±0.05 come out more than 1% apart
    // in size.
    EXPECT_GT (std::abs (std::abs (positive) - std::abs (negative)), 0.01f * std::abs (positive));
}

TEST (DriveStage, ModeChangeCrossfadesWithoutAClick)
{
    auto render = [] (bool crossfade)
    {
        auto stage = makeStage (DriveStage::softMode, 18.0f);
        std::vector<float> out (8000);
        for (size_t i = 0; i < out.size(); ++i)
        {
            if (i == 4000)
            {
                if (crossfade)
                    stage.setMode (DriveStage::foldMode);
                else
                    stage.setModeWithoutCrossfade (DriveStage::foldMode);
            }
            // A slow sine sitting where soft and fold differ most.
            out[i] = stage.process (0.02f + 0.01f * (float) std::sin (2.0 * 3.141592653589793 * 40.0 * (double) i / sampleRate));
        }
        return out;
    };

    const auto faded = render (true);
    // The largest step away from the switch is taken as the signal's own motion, before and after
    // the fade.
    const auto steady = std::max (largestStep (faded, 100, 4000), largestStep (faded, 4500, 8000));
    // An equal-power fade over 441 samples moves by at most (pi / 2) / 441 of the gap per sample.
    const auto gap = std::abs (faded[4500] - faded[3999]);
    // The factor 1.6 leaves a small margin over pi / 2 ≈ 1.571.
    EXPECT_LE (largestStep (faded, 3990, 4500), steady + 1.6 * gap / 441.0);

    const auto switched = render (false);
    // Without the fade the output jumps by more than half the gap between the curves within 20
    // samples of the switch.
    EXPECT_GT (largestStep (switched, 3990, 4010), 0.5 * gap) << "switching at once does click";
}

TEST (DriveStage, CrossfadeEndsOnTheNewCurveAfterFiveMilliseconds)
{
    auto stage = makeStage (DriveStage::diodeMode, 12.0f);
    stage.setMode (DriveStage::softMode);
    // getMode reports the new mode as soon as the fade starts.
    EXPECT_EQ (stage.getMode(), DriveStage::softMode);
    auto y = 0.0f;
    // 441 samples are 5 ms at 88.2 kHz; with a held input the step average is the curve, so only
    // the fade can keep it off the soft closed form.
    for (int i = 0; i < 441; ++i)
        y = stage.process (0.3f);
    EXPECT_NE (y, (float) softClosedForm (0.3, 0.3, 3.98107)) << "still fading on the last fade sample";
    EXPECT_NEAR (stage.process (0.3f), softClosedForm (0.3, 0.3, 3.98107), 1.0e-6);
}

TEST (DriveStage, AutoMakeupUsesTheSameClampedDriveAsTheShaper)
{
    struct MakeupCase
    {
        int mode;
        float driveDecibels, expected;
    };
    // Make-up is 10 raised to a shape's exponent (0.5 soft, 0.55 diode, 0.4 fold) times the drive
    // held at 24 dB, over 20; no drive, negative drive or NaN give 1.
    const MakeupCase cases[] = {
        { DriveStage::softMode, 12.0f, std::pow (10.0f, 0.5f * 12.0f / 20.0f) },
        { DriveStage::diodeMode, 12.0f, std::pow (10.0f, 0.55f * 12.0f / 20.0f) },
        { DriveStage::foldMode, 12.0f, std::pow (10.0f, 0.4f * 12.0f / 20.0f) },
        { DriveStage::softMode, 40.0f, std::pow (10.0f, 0.5f * 24.0f / 20.0f) }, // held at 24 dB
        { DriveStage::diodeMode, 30.0f, std::pow (10.0f, 0.55f * 24.0f / 20.0f) },
        { DriveStage::softMode, 0.005f, 1.0f }, // no drive to make up for
        { DriveStage::foldMode, -10.0f, 1.0f },
        { DriveStage::softMode, std::numeric_limits<float>::quiet_NaN(), 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (DriveStage::autoMakeupGain (c.mode, c.driveDecibels), c.expected, 1.0e-5f * c.expected)
            << "mode " << c.mode << " at " << c.driveDecibels << " dB";
}

TEST (DriveStage, DriveGainIsHeldWithinZeroToTwentyFourDecibels)
{
    struct GainCase
    {
        float driveDecibels, expected;
    };
    // 12 dB gives 10^(12/20) ≈ 3.981072, and both 24 and 40 dB give 15.848932.
    const GainCase cases[] = { { 0.0f, 1.0f }, { -3.0f, 1.0f }, { 12.0f, 3.981072f }, { 24.0f, 15.848932f }, { 40.0f, 15.848932f } };
    for (const auto& c : cases)
        EXPECT_NEAR (DriveStage::gainForDrive (c.driveDecibels), c.expected, 1.0e-5f) << c.driveDecibels << " dB";
}

TEST (DriveStage, ResetRecoversFromANonFiniteInput)
{
    auto stage = makeStage (DriveStage::softMode, 12.0f);
    (void) stage.process (std::numeric_limits<float>::infinity());
    EXPECT_FALSE (stage.hasFiniteState());
    stage.reset();
    EXPECT_TRUE (stage.hasFiniteState());
    // After reset the previous input is 0 again, so the first step is averaged from rest.
    EXPECT_NEAR (stage.process (0.1f), softClosedForm (0.1, 0.0, 3.98107), 1.0e-6);
}
} // namespace
} // namespace kestrix::dsp
