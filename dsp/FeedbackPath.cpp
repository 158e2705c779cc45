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

float FeedbackPath::returnedSample() const noexcept
{
    // At zero loop gain nothing returns: skip the tanh, which would run twice per host sample.
    return gain != 0.0f ? gain * std::tanh (stored) : 0.0f;
}

float FeedbackPath::processBlockInput (float x) noexcept
{
    return position == preDrive ? x + returnedSample() : x;
}

float FeedbackPath::processBlockOutput (float y) noexcept
{
    const auto output = position == postFilter ? y + returnedSample() : y;
    stored += (output - stored) * toneCoefficient;
    return output;
}

bool FeedbackPath::hasFiniteState() const noexcept
{
    return std::isfinite (stored);
}

} // namespace kestrix::dsp
