/*
 * Sets the loop's rate, gain and one-pole tone coefficient that the header's inline per-sample
 * code reads; setTone depends on the sample rate, so call it again after prepare.
 */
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
    // The coefficient is 1 - e^(-2 pi f / fs). For example, 1000 Hz at 44100 Hz gives about 0.133.
    toneCoefficient = (float) (1.0 - std::exp (-twoPi * hz / sampleRate));
    toneKeep = 1.0f - toneCoefficient;
}

bool FeedbackPath::hasFiniteState() const noexcept
{
    return std::isfinite (stored);
}

} // namespace kestrix::dsp
