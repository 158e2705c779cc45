#include "SynthEngine.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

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

// Adds each frame's noise to the voice from start on, up to the next frame whose effect or
// equaliser settings may have moved (or numSamples), and returns that frame's index.
template <typename Frame>
int addNoiseOverSettledRun (const Frame* frames, float* leftSamples, float* rightSamples, int start, int numSamples) noexcept
{
    int end = start;
    do
    {
        leftSamples[end] += frames[end].noiseLeft;
        rightSamples[end] += frames[end].noiseRight;
        ++end;
    } while (end < numSamples && !frames[end].outputSettingsMoved);
    return end;
}

template <typename Frame>
void applyModulationEffectSettings (ModFx& left, ModFx& right, bool on, int mode, const Frame& frame) noexcept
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
} // namespace

// The equaliser's settings of a frame.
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

// The voice plus its noise goes through the modulation effects and the post equaliser in place,
// each run of frames whose settings hold as one block, which gives what a sample at a time gives.
template <typename Math>
void SynthEngine::renderOutputStage (juce::AudioBuffer<float>& buffer, int startSample, int numSamples) noexcept
{
    auto* voiceLeft = voiceScratch.getWritePointer (0);
    auto* voiceRight = voiceScratch.getWritePointer (1);
    const auto* frameData = frames.data();
    for (int start = 0; start < numSamples;)
    {
        const auto& frame = frameData[start];
        if (frame.outputSettingsMoved)
        {
            applyModulationEffectSettings (modFxLeft, modFxRight, chunkSwitches.modFxOn, chunkSwitches.modFxMode, frame);
            applyOutputStageSettings (frame);
        }
        const int end = addNoiseOverSettledRun (frameData, voiceLeft, voiceRight, start, numSamples);
        ModFx::processPair<Math> (modFxLeft, modFxRight, voiceLeft + start, voiceRight + start, end - start);
        PostEq::processPair (postEqLeft, postEqRight, voiceLeft + start, voiceRight + start, end - start);
        start = end;
    }

    const bool stereo = buffer.getNumChannels() >= 2;
    auto* outputLeft = buffer.getWritePointer (0, startSample);
    auto* outputRight = stereo ? buffer.getWritePointer (1, startSample) : nullptr;

    // The filters run on copies through the chunk: as members, their histories would be loaded
    // again after every store to the output, which may alias them.
    auto blockerLeft = outputBlockerLeft, blockerRight = outputBlockerRight, highSideFilter = monoLowSide;

    // Mono-low settings that do not ramp are taken once for the chunk.
    auto monoLowAmount = 0.0f;
    const auto updateMonoLow = [&]
    {
        const auto monoLowHz = smoothedReads.next (SD::MonoLowFreq);
        if (monoLowFrequencyChange.changed (monoLowHz))
            highSideFilter.setFrequency (monoLowHz);
        monoLowAmount = smoothedReads.next (SD::MonoLowEnabled);
    };
    const bool monoLowRamps = smoothedReads.anyRamping (smoothedSet ({ SD::MonoLowFreq, SD::MonoLowEnabled }));
    if (!monoLowRamps)
        updateMonoLow();

    const int fadedSamples = std::min (fadeRemaining, numSamples);
    const auto addToOutput = [&] (auto stereoTag, auto monoLowRampsTag)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            auto gain = frameData[i].gain;
            if (i < fadedSamples)
                gain *= nextNoteStartFade();

            const auto left = blockerLeft.processHighPass (voiceLeft[i] * gain);
            const auto right = blockerRight.processHighPass (voiceRight[i] * gain);

            // Below the mono-low frequency the side signal is taken out, so the bass is mono.
            const auto mid = (left + right) * 0.5f;
            const auto side = (left - right) * 0.5f;
            if constexpr (decltype (monoLowRampsTag)::value)
                updateMonoLow();
            const auto highSide = highSideFilter.processHighPass (side);
            const auto keptSide = side + monoLowAmount * (highSide - side);

            if constexpr (decltype (stereoTag)::value)
            {
                outputLeft[i] += mid + keptSide;
                outputRight[i] += mid - keptSide;
            }
            else
            {
                outputLeft[i] += ((mid - keptSide) + (mid + keptSide)) * monoFoldDownGain;
            }
        }
    };
    // The channel count and the ramp are the same for every sample: each way has its own loop.
    const auto addToOutputFor = [&] (auto stereoTag)
    {
        if (monoLowRamps)
            addToOutput (stereoTag, std::true_type {});
        else
            addToOutput (stereoTag, std::false_type {});
    };
    if (stereo)
        addToOutputFor (std::true_type {});
    else
        addToOutputFor (std::false_type {});
    outputBlockerLeft = blockerLeft;
    outputBlockerRight = blockerRight;
    monoLowSide = highSideFilter;
}

template void SynthEngine::renderOutputStage<ExactMath> (juce::AudioBuffer<float>&, int, int) noexcept;
template void SynthEngine::renderOutputStage<FastMath> (juce::AudioBuffer<float>&, int, int) noexcept;

} // namespace kestrix::dsp
