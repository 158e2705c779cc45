/*
 * Holds the sub oscillator's out-of-line steps: prepare resets the phase state for a new rate, and
 * resetPhase saves the old phase and starts a fade that tick hands to crossfadeFromOldPhase while
 * crossfadeRemaining is positive.
 */
#include "SubOscillator.h"

#include "Crossfade.h"
#include "PdWaveform.h"

#include <cmath>

namespace kestrix::dsp
{

void SubOscillator::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    // A rate of zero or below gives 0, so setFrequency then sets a zero increment and the phase
    // stands still.
    inverseSampleRate = sampleRate > 0.0 ? 1.0 / sampleRate : 0.0;
    phase = 0.0f;
    increment = 0.0f;
    crossfadeLength = fadeLengthInSamples (sampleRate);
    crossfadeRemaining = 0;
    gain = waveGain (wave);
}

void SubOscillator::setWave (int newWave) noexcept
{
    wave = newWave;
    gain = waveGain (newWave);
}

void SubOscillator::resetPhase() noexcept
{
    oldPhase = phase;
    crossfadeRemaining = crossfadeLength;
    phase = 0.0f;
}

template <typename Math>
float SubOscillator::crossfadeFromOldPhase (float value) noexcept
{
    const auto old = valueAt<Math> (oldPhase);
    // The old phase keeps running at the new pitch's increment throughout the fade.
    oldPhase = advancedPhase (oldPhase, increment);
    const auto s = smoothStepFade (crossfadeRemaining, crossfadeLength);
    // Reaching 0 ends the fade, since tick calls this only while the count is positive.
    --crossfadeRemaining;
    return (1.0f - s) * old + s * value;
}

template float SubOscillator::crossfadeFromOldPhase<ExactMath> (float) noexcept;
template float SubOscillator::crossfadeFromOldPhase<FastMath> (float) noexcept;

} // namespace kestrix::dsp
