/*
 * Carries out the drive stage's shaping. Each driven sample goes through the mode crossfade, which
 * asks shape() for the output of each mode it is playing, and only then is the input stored as the
 * previous input. Soft and fold divide the difference of the curve's antiderivative between the
 * previous input and this one by the step. While the gain holds, the cached LastEvaluation leaves
 * one new logarithm or cosine per sample. Diode mode calls its curve directly. processShaped is
 * instantiated here for both math types because its template is defined only in this file.
 */
#include "DriveStage.h"

#include "DiodeCurve.h"

#include <algorithm>
#include <cmath>

namespace kestrix::dsp
{

namespace
{
// ln cosh z, written so that it cannot overflow: the antiderivative of tanh.
double logCosh (double z) noexcept
{
    const auto magnitude = std::abs (z);
    // This is ln((1 + e^(-2|z|)) / 2) + |z|, and e^(-2|z|) never exceeds 1, so nothing overflows;
    // at z = 0 it gives ln 1 + 0 = 0.
    return std::log ((std::exp (-2.0 * magnitude) + 1.0) * 0.5) + magnitude;
}

// The antiderivative differences are taken in double: subtracting two nearly equal
// antiderivatives over a small step would leave few float digits.
template <typename LastEvaluation>
float softShape (float x, float previous, float a, LastEvaluation& logCoshAt) noexcept
{
    const auto u = (double) a * x;
    const auto v = (double) a * previous;
    // For so small a step the quotient below loses precision, so its limit tanh(u)/a is used, with
    // the same 1/a scale.
    if (std::abs (u - v) < 0.001)
        return (float) (std::tanh (u) / a);
    const auto atPrevious = logCoshAt.of (logCosh, v);
    const auto atInput = logCoshAt.of (logCosh, u);
    return (float) ((atInput - atPrevious) / (a * (u - v)));
}

// Sine folder: the drive is stretched six times so that the folds arrive quickly.
template <typename LastEvaluation>
float foldShape (float x, float previous, float a, LastEvaluation& cosineAt) noexcept
{
    // A gain of 1 gives g = 1 and a gain of 2 gives g = 7.
    const auto g = ((double) a - 1.0) * 6.0 + 1.0;
    const auto u = g * x;
    const auto v = g * previous;
    if (std::abs (u - v) < 1.0e-4)
        return (float) (0.7 * std::sin (u));
    const auto cosine = [] (double z)
    { return std::cos (z); };
    const auto atPrevious = cosineAt.of (cosine, v);
    const auto atInput = cosineAt.of (cosine, u);
    // The antiderivative of sin is -cos, hence previous minus input; the limit is the 0.7 sin(u)
    // used above.
    return (float) (0.7 * (atPrevious - atInput) / (u - v));
}

float makeupExponent (int mode) noexcept
{
    switch (mode)
    {
        case DriveStage::diodeMode: return 0.55f;
        case DriveStage::foldMode: return 0.4f;
        default: return 0.5f;
    }
}

// 0..24 dB; anything not above 0 (a NaN included) is no drive.
float clampDrive (float driveDecibels) noexcept
{
    // For example, 30 dB gives 24 and -3 dB gives 0.
    return driveDecibels > 0.0f ? std::min (driveDecibels, DriveStage::maximumDriveDecibels) : 0.0f;
}
} // namespace

void DriveStage::prepare (double sampleRate) noexcept
{
    crossfade.prepare (sampleRate);
    reset();
}

void DriveStage::reset() noexcept
{
    crossfade.cancel();
    previousInput = 0.0f;
}

void DriveStage::setMode (int newMode) noexcept
{
    crossfade.select (newMode);
}

void DriveStage::setModeWithoutCrossfade (int newMode) noexcept
{
    crossfade.selectWithoutFade (newMode);
}

template <typename Math>
float DriveStage::shape (int shapeMode, float x) const noexcept
{
    if (gain <= unityGainLimit)
        return x;

    switch (shapeMode)
    {
        case softMode: return softShape (x, previousInput, gain, softAntiderivative);
        case diodeMode: return diodeCurve<Math> (x, gain);
        case foldMode: return foldShape (x, previousInput, gain, foldAntiderivative);
        default: return x;
    }
}

template <typename Math>
float DriveStage::processShaped (float x) noexcept
{
    const auto y = crossfade.process ([this, x] (int shapeMode)
                                      { return shape<Math> (shapeMode, x); });
    // This is stored after the crossfade, so every curve in a fade steps from the same previous
    // input.
    previousInput = x;
    return y;
}

bool DriveStage::hasFiniteState() const noexcept
{
    return std::isfinite (previousInput);
}

float DriveStage::gainForDrive (float driveDecibels) noexcept
{
    return std::pow (10.0f, clampDrive (driveDecibels) / 20.0f);
}

float DriveStage::autoMakeupGain (int mode, float driveDecibels) noexcept
{
    const auto drive = clampDrive (driveDecibels);
    // At 0.01 dB or less the make-up gain is exactly 1.
    if (drive <= 0.01f)
        return 1.0f;
    return std::pow (10.0f, makeupExponent (mode) * drive / 20.0f);
}

template float DriveStage::processShaped<ExactMath> (float) noexcept;
template float DriveStage::processShaped<FastMath> (float) noexcept;

} // namespace kestrix::dsp
