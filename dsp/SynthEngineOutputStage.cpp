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

// The engine's modulation-effect pair over the voice plus its noise, in place: each run of frames
// whose settings hold goes through the pair as one block, which gives what a sample at a time gives.
template <typename Math, typename Frame>
void runModulationEffects (ModFx& left, ModFx& right, bool on, int mode, const Frame* frames,
                           float* leftSamples, float* rightSamples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        leftSamples[i] += frames[i].noiseLeft;
        rightSamples[i] += frames[i].noiseRight;
    }

    for (int start = 0; start < numSamples;)
    {
        const auto& frame = frames[start];
        if (frame.outputSettingsMoved)
        {
            for (auto* unit : { &left, &right })
            {
                unit->enabled = on;
                unit->mode = mode;
                unit->rate = frame.modFxRate;
                unit->depth = frame.modFxDepth;
                unit->feedback = frame.modFxFeedback;
                unit->mix = frame.modFxMix;
            }
        }
        int end = start + 1;
        while (end < numSamples && !frames[end].outputSettingsMoved)
            ++end;
        ModFx::processPair<Math> (left, right, leftSamples + start, rightSamples + start, end - start);
        start = end;
    }
}
} // namespace

// The equaliser's settings of a frame; the modulation effects take theirs in their own pass.
void SynthEngine::applyOutputStageSettings (const HostSampleFrame& frame) noexcept
{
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
    auto* voiceLeft = voiceScratch.getWritePointer (0);
    auto* voiceRight = voiceScratch.getWritePointer (1);
    runModulationEffects<Math> (modFxLeft, modFxRight, chunkSwitches.modFxOn, chunkSwitches.modFxMode, frames.data(),
                                voiceLeft, voiceRight, numSamples);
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

        auto left = postEqLeft.process (voiceLeft[i]);
        auto right = postEqRight.process (voiceRight[i]);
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
