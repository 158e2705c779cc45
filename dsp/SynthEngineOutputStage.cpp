#include "SynthEngine.h"

#include <algorithm>
#include <cmath>

// The host-rate end of the voice, after down-sampling: the engine's modulation effects, the post
// equaliser, the amplitude gain with the note-start fade, a DC blocker and the mono-low stage,
// added into the processor's buffer.

namespace kestrix::dsp
{

namespace
{
using SD = SmoothedDestination;

// (L + R) x 1/sqrt 2: a mono bus keeps the power of the stereo voice.
constexpr float monoFoldDownGain = 0.7071068f;

// Below these the post equaliser keeps its coefficients.
constexpr float tiltStepDecibels = 0.001f;
constexpr float notchStepHz = 0.01f;
constexpr float notchDepthStep = 0.001f;
} // namespace

void SynthEngine::applyOutputStageSettings (const HostSampleFrame& frame) noexcept
{
    const auto modFxOn = chunkSwitches.modFxOn;
    const auto modFxMode = chunkSwitches.modFxMode;
    for (auto* unit : { &modFxLeft, &modFxRight })
    {
        unit->enabled = modFxOn;
        unit->mode = modFxMode;
        unit->rate = frame.modFxRate;
        unit->depth = frame.modFxDepth;
        unit->feedback = frame.modFxFeedback;
        unit->mix = frame.modFxMix;
    }

    const auto equaliserOn = chunkSwitches.equaliserOn;
    for (auto* equaliser : { &postEqLeft, &postEqRight })
    {
        equaliser->setEnabled (equaliserOn);

        if (std::abs (frame.tilt - equaliser->getTilt()) >= tiltStepDecibels)
            equaliser->setTilt (frame.tilt);

        if (std::abs (frame.notchHz - equaliser->getNotchFrequency()) >= notchStepHz || std::abs (frame.notchDepth - equaliser->getNotchDepth()) >= notchDepthStep)
            equaliser->setNotch (frame.notchHz, frame.notchDepth);
    }
}

// A 3 ms smoothstep from silence after a note from idle, whatever the amplitude envelope does.
float SynthEngine::nextNoteStartFade() noexcept
{
    if (fadeRemaining <= 0)
        return 1.0f;

    const auto t = 1.0f - static_cast<float> (fadeRemaining) / static_cast<float> (fadeLength);
    --fadeRemaining;
    return (3.0f - 2.0f * t) * t * t;
}

template <typename Math>
void SynthEngine::renderOutputStage (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    const auto* voiceLeft = voiceScratch.getReadPointer (0);
    const auto* voiceRight = voiceScratch.getReadPointer (1);
    const bool stereo = buffer.getNumChannels() >= 2;
    auto* outputLeft = buffer.getWritePointer (0, startSample);
    auto* outputRight = stereo ? buffer.getWritePointer (1, startSample) : nullptr;

    // Mono-low settings that do not ramp are taken once for the chunk.
    auto monoLowAmount = 0.0f;
    const auto updateMonoLow = [&]
    {
        const auto monoLowHz = smoothedReads.next (SD::MonoLowFreq);
        if (monoLowFrequencyChange.changed (monoLowHz))
            monoLowSide.setFrequency (monoLowHz);
        monoLowAmount = smoothedReads.next (SD::MonoLowEnabled);
    };
    const bool monoLowRamps = smoothedReads.anyRamping (smoothedSet ({ SD::MonoLowFreq, SD::MonoLowEnabled }));
    if (!monoLowRamps)
        updateMonoLow();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto& frame = frames[static_cast<size_t> (i)];
        if (frame.outputSettingsMoved)
            applyOutputStageSettings (frame);

        auto gain = frame.gain;
        if (fadeRemaining > 0)
            gain *= nextNoteStartFade();

        auto left = postEqLeft.process (modFxLeft.process<Math> (voiceLeft[i] + frame.noiseLeft));
        auto right = postEqRight.process (modFxRight.process<Math> (voiceRight[i] + frame.noiseRight));
        left = outputBlockerLeft.processHighPass (left * gain);
        right = outputBlockerRight.processHighPass (right * gain);

        // Below the mono-low frequency the side signal is taken out, so the bass is mono.
        const auto mid = (left + right) * 0.5f;
        const auto side = (left - right) * 0.5f;
        if (monoLowRamps)
            updateMonoLow();
        const auto highSide = monoLowSide.processHighPass (side);
        const auto keptSide = side + monoLowAmount * (highSide - side);

        if (stereo)
        {
            outputLeft[i] += mid + keptSide;
            outputRight[i] += mid - keptSide;
        }
        else
        {
            outputLeft[i] += ((mid - keptSide) + (mid + keptSide)) * monoFoldDownGain;
        }
    }
}

template void SynthEngine::renderOutputStage<ExactMath> (juce::AudioBuffer<float>&, int, int) noexcept;
template void SynthEngine::renderOutputStage<FastMath> (juce::AudioBuffer<float>&, int, int) noexcept;

} // namespace kestrix::dsp
