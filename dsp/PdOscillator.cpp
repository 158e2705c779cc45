#include "PdOscillator.h"

#include "Crossfade.h"
#include "PulseShapes.h"

#include <algorithm>
#include <cmath>

namespace kestrix::dsp
{

namespace
{
// Below this a sync reset changes nothing audible and needs no correction.
constexpr float smallestCorrectedJump = 1.0e-9f;
} // namespace

void PdOscillator::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    inverseSampleRate = sampleRate > 0.0 ? 1.0 / sampleRate : 0.0;
    phase = 0.0f;
    updateIncrement();
    dcwEnvelope.setSampleRate (sampleRate);
    wrapped = false;
    wrapFraction = 0.0f;
    pendingSyncCorrection = 0.0f;
    crossfadeRemaining = 0;
    crossfadeLength = fadeLengthInSamples (sampleRate);
    setWave (wave);
}

void PdOscillator::setWave (int newWave) noexcept
{
    wave = newWave;
    gain = waveGain (newWave);
    morphable = wave != pwmWave && isWaveShape (wave);
    morphTargetWave = (wave + 1) % numWaveShapes;
    morphTargetGain = waveGain (morphTargetWave);
    updatePlainCase();
}

void PdOscillator::resetPhase (float startPhase) noexcept
{
    oldPhase = phase;
    oldDcw = effectiveDcw;
    crossfadeRemaining = crossfadeLength;
    phase = wrapPhase (startPhase);
}

// Any tick: the reference functions, sync resets, phase-restart fades and waves outside the
// table all come this way.
template <typename Math>
float PdOscillator::tickWithRareWork() noexcept
{
    // Tested here, so that a tick without a sync makes no call and returns no step by memory.
    const auto syncStep = masterJustWrapped() ? syncFromMaster<Math>() : SyncStep {};

    const auto dcw = std::clamp (dcwEnvelope.tick() * dcwDepth, 0.0f, 1.0f);
    effectiveDcw = std::min (dcwLimit, dcw);

    auto value = wave == pwmWave ? bandLimitedPulse() : shape.valueAt<Math> (wave, effectiveDcw, phase);
    value *= gain;
    // A NaN morph still morphs, as it always has.
    if (isMorphing())
        value = morphed<Math> (value);

    // The half of the last reset's correction that belongs to this sample (0 without one).
    value += pendingSyncCorrection;
    pendingSyncCorrection = 0.0f;
    if (syncStep.synced)
        value = correctSyncStep (value, syncStep);
    if (crossfadeRemaining > 0)
        value = crossfadeFromOldPhase<Math> (value);
    advancePhase();
    return value;
}

// The naive pulse with its mean removed: at width w the levels are 2 - 2w and -2w.
float PdOscillator::offsetPulse (float atPhase) const noexcept
{
    return meanFreePulse (atPhase, pulseWidth);
}

// The shape at the DCW of the last tick, before band-limiting.
template <typename Math>
float PdOscillator::currentShapeValue (float atPhase) noexcept
{
    return wave == pwmWave ? offsetPulse (atPhase) : shape.valueAt<Math> (wave, effectiveDcw, atPhase);
}

// The faded-out phase keeps the DCW it had at the restart: its own shape holds that DCW's terms.
template <typename Math>
float PdOscillator::oldShapeValue() noexcept
{
    return wave == pwmWave ? offsetPulse (oldPhase) : oldShape.valueAt<Math> (wave, oldDcw, oldPhase);
}

// Both edges of the pulse are steps of 2: the rising one at phase 0, the falling one at the width.
float PdOscillator::bandLimitedPulse() const noexcept
{
    const auto dt = std::abs (increment);
    auto fallingEdgePhase = phase - pulseWidth;
    if (fallingEdgePhase < 0.0f)
        fallingEdgePhase += 1.0f;
    return offsetPulse (phase) + polyBlep (phase, dt) - polyBlep (fallingEdgePhase, dt);
}

template <typename Math>
float PdOscillator::morphed (float value) noexcept
{
    const auto target = morphTargetWave == pwmWave ? offsetPulse (phase)
                                                   : morphTarget.valueAt<Math> (morphTargetWave, effectiveDcw, phase);
    return value + (target * morphTargetGain - value) * morph;
}

template <typename Math>
PdOscillator::SyncStep PdOscillator::syncFromMaster() noexcept
{
    // The master wrapped this far into its last tick; restart where the rest of the tick leads.
    const auto samplesAfterStep = 1.0f - std::clamp (syncMaster->getWrapFraction(), 0.0f, 1.0f);
    const auto before = currentShapeValue<Math> (phase);
    phase = wrapPhase (samplesAfterStep * increment);
    const auto after = currentShapeValue<Math> (phase);
    return { true, after - before, samplesAfterStep };
}

// Two-sided polyBLEP of the reset step: the synced sample gets the after-step half now; the
// before-step half (at most half the jump) belongs to the sample already played, so it is
// added one sample late instead, which keeps the correction's low-frequency content.
float PdOscillator::correctSyncStep (float value, const SyncStep& step) noexcept
{
    if (std::abs (step.jump) <= smallestCorrectedJump)
        return value;

    const auto dt = std::abs (increment);
    const auto halfJump = 0.5f * step.jump;
    value += halfJump * polyBlep (step.samplesAfterStep * dt, dt);
    pendingSyncCorrection = halfJump * polyBlep (1.0f - (1.0f - step.samplesAfterStep) * dt, dt);
    return value;
}

template <typename Math>
float PdOscillator::crossfadeFromOldPhase (float value) noexcept
{
    const auto old = oldShapeValue<Math>() * gain;
    oldPhase = advancedPhase (oldPhase, increment);
    const auto s = smoothStepFade (crossfadeRemaining, crossfadeLength);
    --crossfadeRemaining;
    return (1.0f - s) * old + s * value;
}

template float PdOscillator::tickWithRareWork<ExactMath>() noexcept;
template float PdOscillator::tickWithRareWork<FastMath>() noexcept;
template float PdOscillator::morphed<ExactMath> (float) noexcept;
template float PdOscillator::morphed<FastMath> (float) noexcept;
template PdOscillator::SyncStep PdOscillator::syncFromMaster<ExactMath>() noexcept;
template PdOscillator::SyncStep PdOscillator::syncFromMaster<FastMath>() noexcept;
template float PdOscillator::crossfadeFromOldPhase<ExactMath> (float) noexcept;
template float PdOscillator::crossfadeFromOldPhase<FastMath> (float) noexcept;

} // namespace kestrix::dsp
