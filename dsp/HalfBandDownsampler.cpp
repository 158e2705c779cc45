#include "HalfBandDownsampler.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace kestrix::dsp
{

namespace
{
// The framework's maximum-quality first stage down: transition width 0.12 x 0.5, -75 dB.
constexpr float transitionWidth = 0.06f;
constexpr float stopbandDecibels = -75.0f;
} // namespace

void HalfBandDownsampler::prepare()
{
    const auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDecibels);

    coefficients.clear();
    for (int i = 0; i < structure.directPath.size(); ++i)
        coefficients.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);
    for (int i = 1; i < structure.delayedPath.size(); ++i)
        coefficients.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

    jassert (coefficients.size() <= maximumStages);
    coefficients.resize (std::min (coefficients.size(), maximumStages));
    const auto numStages = static_cast<int> (coefficients.size());
    directStages = numStages - numStages / 2;

    for (auto* channel : { &first, &second })
        channel->allpassStates.assign (coefficients.size(), 0.0f);
    reset();
}

void HalfBandDownsampler::reset() noexcept
{
    for (auto* channel : { &first, &second })
    {
        std::fill (channel->allpassStates.begin(), channel->allpassStates.end(), 0.0f);
        channel->delay = 0.0f;
    }
}

// Both channels side by side in the first two lanes of one SSE vector (the other two carry
// zeros): each lane does the arithmetic of processChannel, operation for operation.
void HalfBandDownsampler::processStereo (const float* inputLeft, const float* inputRight, float* outputLeft, float* outputRight,
                                         int numSamples) noexcept
{
    using Lanes = float __attribute__ ((vector_size (16)));

    const auto numStages = static_cast<int> (coefficients.size());
    std::array<Lanes, maximumStages> states;
    std::array<Lanes, maximumStages> alphas;
    for (int n = 0; n < numStages; ++n)
    {
        const auto index = static_cast<size_t> (n);
        states[index] = Lanes { first.allpassStates[index], second.allpassStates[index], 0.0f, 0.0f };
        alphas[index] = Lanes { coefficients[index], coefficients[index], 0.0f, 0.0f };
    }
    Lanes delay { first.delay, second.delay, 0.0f, 0.0f };
    const Lanes half { 0.5f, 0.5f, 0.5f, 0.5f };

    for (int i = 0; i < numSamples; ++i)
    {
        Lanes x { inputLeft[2 * i], inputRight[2 * i], 0.0f, 0.0f };
        for (int n = 0; n < directStages; ++n)
        {
            const auto index = static_cast<size_t> (n);
            const auto y = alphas[index] * x + states[index];
            states[index] = x - alphas[index] * y;
            x = y;
        }
        const auto directOut = x;

        x = Lanes { inputLeft[2 * i + 1], inputRight[2 * i + 1], 0.0f, 0.0f };
        for (int n = directStages; n < numStages; ++n)
        {
            const auto index = static_cast<size_t> (n);
            const auto y = alphas[index] * x + states[index];
            states[index] = x - alphas[index] * y;
            x = y;
        }

        const auto output = (delay + directOut) * half;
        outputLeft[i] = output[0];
        outputRight[i] = output[1];
        delay = x;
    }

    for (int n = 0; n < numStages; ++n)
    {
        const auto index = static_cast<size_t> (n);
        first.allpassStates[index] = states[index][0];
        second.allpassStates[index] = states[index][1];
    }
    first.delay = delay[0];
    second.delay = delay[1];
}

void HalfBandDownsampler::processIdenticalSides (const float* inputLeft, float* outputLeft, float* outputRight, int numSamples) noexcept
{
    processChannel (first, inputLeft, outputLeft, numSamples);
    std::memcpy (outputRight, outputLeft, sizeof (float) * static_cast<size_t> (std::max (numSamples, 0)));
}

void HalfBandDownsampler::copyFirstChannelToSecond() noexcept
{
    std::copy (first.allpassStates.begin(), first.allpassStates.end(), second.allpassStates.begin());
    second.delay = first.delay;
}

void HalfBandDownsampler::endBlock() noexcept
{
    for (auto* channel : { &first, &second })
        for (auto& state : channel->allpassStates)
            juce::dsp::util::snapToZero (state);
}

// The two polyphase branches: the even input samples through the direct path's allpass
// sections, the odd ones through the delayed path's, averaged with a one-sample delay.
void HalfBandDownsampler::processChannel (ChannelState& channel, const float* input, float* output, int numSamples) const noexcept
{
    const auto* coefficient = coefficients.data();
    auto* states = channel.allpassStates.data();
    const auto numStages = static_cast<int> (coefficients.size());
    auto delay = channel.delay;

    for (int i = 0; i < numSamples; ++i)
    {
        auto x = input[2 * i];
        for (int n = 0; n < directStages; ++n)
        {
            const auto y = coefficient[n] * x + states[n];
            states[n] = x - coefficient[n] * y;
            x = y;
        }
        const auto directOut = x;

        x = input[2 * i + 1];
        for (int n = directStages; n < numStages; ++n)
        {
            const auto y = coefficient[n] * x + states[n];
            states[n] = x - coefficient[n] * y;
            x = y;
        }

        output[i] = (delay + directOut) * 0.5f;
        delay = x;
    }

    channel.delay = delay;
}

} // namespace kestrix::dsp
