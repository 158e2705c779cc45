#include "FeedbackPath.h"

#include <algorithm>
#include <cmath>

namespace kestrix::dsp
{

void FeedbackPath::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    reset();
}

void FeedbackPath::setAmount (float amount) noexcept
{
    gain = std::clamp (amount, 0.0f, 1.0f) * maximumLoopGain;
}

void FeedbackPath::setTone (float hz) noexcept
{
    constexpr double twoPi = 6.283185307179586;
    toneCoefficient = (float) (1.0 - std::exp (-twoPi * hz / sampleRate));
}

template <typename Math>
float FeedbackPath::returnedSample() const noexcept
{
    // At zero loop gain nothing returns: skip the tanh, which would run twice per host sample.
    return gain != 0.0f ? gain * Math::tanh (stored) : 0.0f;
}

template <typename Math>
float FeedbackPath::processBlockInput (float x) noexcept
{
    return position == preDrive ? x + returnedSample<Math>() : x;
}

template <typename Math>
float FeedbackPath::processBlockOutput (float y) noexcept
{
    const auto output = position == postFilter ? y + returnedSample<Math>() : y;
    stored += (output - stored) * toneCoefficient;
    return output;
}

bool FeedbackPath::hasFiniteState() const noexcept
{
    return std::isfinite (stored);
}

template float FeedbackPath::processBlockInput<ExactMath> (float) noexcept;
template float FeedbackPath::processBlockInput<FastMath> (float) noexcept;
template float FeedbackPath::processBlockOutput<ExactMath> (float) noexcept;
template float FeedbackPath::processBlockOutput<FastMath> (float) noexcept;

} // namespace kestrix::dsp
