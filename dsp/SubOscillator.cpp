#include "SubOscillator.h"

#include "Crossfade.h"
#include "OscillatorPhase.h"
#include "PdWaveform.h"

#include <cmath>

namespace kestrix::dsp
{

void SubOscillator::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    inverseSampleRate = sampleRate > 0.0 ? 1.0 / sampleRate : 0.0;
    phase = 0.0f;
    increment = 0.0f;
    crossfadeLength = fadeLengthInSamples (sampleRate);
    crossfadeRemaining = 0;
    gain = waveGain (wave);
}

void SubOscillator::setFrequency (float hz) noexcept
{
    increment = (float) (hz * inverseSampleRate);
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
float SubOscillator::valueAt (float atPhase) noexcept
{
    if (mode == phaseDistortionMode)
        return shape.valueAt<Math> (wave, dcw, atPhase) * gain;
    return Math::sinOfCycles (atPhase);
}

template <typename Math>
float SubOscillator::tick() noexcept
{
    auto value = valueAt<Math> (phase);

    if (crossfadeRemaining > 0)
    {
        const auto old = valueAt<Math> (oldPhase);
        oldPhase = advancedPhase (oldPhase, increment);
        const auto s = smoothStepFade (crossfadeRemaining, crossfadeLength);
        --crossfadeRemaining;
        value = (1.0f - s) * old + s * value;
    }

    phase = advancedPhase (phase, increment);
    return value;
}

template float SubOscillator::tick<ExactMath>() noexcept;
template float SubOscillator::tick<FastMath>() noexcept;

} // namespace kestrix::dsp
