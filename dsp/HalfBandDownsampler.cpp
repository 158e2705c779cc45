#include "HalfBandDownsampler.h"

#include <juce_dsp/juce_dsp.h>

#include <xmmintrin.h>

namespace kestrix::dsp
{

namespace
{
// The framework's maximum-quality first stage down: transition width 0.12 x 0.5, -75 dB.
constexpr float transitionWidth = 0.06f;
constexpr float stopbandDecibels = -75.0f;

constexpr int lanesPerChannel = 2; // even, odd
constexpr int numLanes = 4;

// Two consecutive samples of each channel: left even, left odd, right even, right odd.
__m128 bothChannelsPair (const float* left, const float* right) noexcept
{
    const auto lower = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (left));
    return _mm_loadh_pi (lower, reinterpret_cast<const __m64*> (right));
}
} // namespace

void HalfBandDownsampler::prepare()
{
    const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDecibels);

    // The delayed path's first section is its one-sample delay; the allpass sections follow.
    jassert (static_cast<std::size_t> (structure.directPath.size()) == sectionsPerPath);
    jassert (static_cast<std::size_t> (structure.delayedPath.size()) == sectionsPerPath + 1);

    for (std::size_t n = 0; n < sectionsPerPath; ++n)
    {
        const auto section = static_cast<int> (n);
        const auto direct = structure.directPath.getObjectPointer (section)->coefficients[0];
        const auto delayedPath = structure.delayedPath.getObjectPointer (section + 1)->coefficients[0];
        coefficients[n] = Lanes { direct, delayedPath, direct, delayedPath };
    }
    reset();
}

void HalfBandDownsampler::reset() noexcept
{
    states = {};
    delayed = Lanes {};
}

void HalfBandDownsampler::processStereo (const float* inputLeft, const float* inputRight, float* outputLeft, float* outputRight,
                                         int numSamples) noexcept
{
    using LaneIndices = int __attribute__ ((vector_size (16)));
    const Lanes half { 0.5f, 0.5f, 0.5f, 0.5f };

    // Locals, so that they stay in registers while the outputs are written.
    const auto coefficient = coefficients;
    auto state = states;
    auto delay = delayed;
    for (int i = 0; i < numSamples; ++i)
    {
        auto x = bothChannelsPair (inputLeft + 2 * i, inputRight + 2 * i);
#pragma GCC unroll 4
        for (std::size_t n = 0; n < sectionsPerPath; ++n)
        {
            const auto y = coefficient[n] * x + state[n];
            state[n] = x - coefficient[n] * y;
            x = y;
        }

        // Each channel's direct path output with its delayed path's output of the last sample.
        const auto output = (delay + x) * half;
        outputLeft[i] = output[0];
        outputRight[i] = output[2];
        delay = __builtin_shuffle (x, LaneIndices { 1, 1, 3, 3 });
    }
    states = state;
    delayed = delay;
}

void HalfBandDownsampler::processIdenticalSides (const float* inputLeft, float* outputLeft, float* outputRight, int numSamples) noexcept
{
    processStereo (inputLeft, inputLeft, outputLeft, outputRight, numSamples);
}

void HalfBandDownsampler::copyFirstChannelToSecond() noexcept
{
    const auto copyFirstLanes = [] (Lanes& lanes)
    {
        for (int lane = 0; lane < lanesPerChannel; ++lane)
            lanes[lane + lanesPerChannel] = lanes[lane];
    };
    copyFirstLanes (delayed);
    for (auto& section : states)
        copyFirstLanes (section);
}

void HalfBandDownsampler::endBlock() noexcept
{
    for (auto& section : states)
        for (int lane = 0; lane < numLanes; ++lane)
        {
            float value = section[lane];
            juce::dsp::util::snapToZero (value);
            section[lane] = value;
        }
}

} // namespace kestrix::dsp
