#include "dsp/HalfBandDownsampler.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// The down-sampler must give exactly what the framework's 2x half-band IIR oversampler gives
// (as the engine sets it up) for the same input, block by block: stereo, and with both sides
// alike for a while before they part.

namespace
{
using kestrix::dsp::HalfBandDownsampler;

constexpr int maximumBlock = 256;

// A test signal at twice the rate: a tone on each side that parts after `partAt` samples, then
// silence long enough for the filter states to fall below the framework's snap-to-zero level.
std::vector<float> sideSignal (int side, int numSamples, int partAt, int silenceFrom)
{
    juce::Random random (7);
    std::vector<float> signal (static_cast<size_t> (numSamples));
    for (int i = 0; i < numSamples; ++i)
    {
        const auto common = 0.5f * std::sin (0.031f * (float) i) + 0.2f * (random.nextFloat() - 0.5f);
        const auto own = side == 1 && i >= partAt ? 0.3f * std::sin (0.17f * (float) i) : 0.0f;
        signal[static_cast<size_t> (i)] = i < silenceFrom ? common + own : 0.0f;
    }
    return signal;
}

struct Output
{
    std::vector<float> left, right;
};

// The framework's oversampler, fed and read as the engine does it.
Output throughFramework (const std::vector<float>& left, const std::vector<float>& right, const std::vector<int>& blocks)
{
    juce::dsp::Oversampling<float> oversampler (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler.initProcessing (maximumBlock);
    oversampler.reset();
    juce::AudioBuffer<float> silence (2, maximumBlock);
    silence.clear();
    auto oversampled = oversampler.processSamplesUp (juce::dsp::AudioBlock<const float> (silence.getArrayOfReadPointers(), 2, maximumBlock));

    Output output;
    size_t done = 0;
    juce::AudioBuffer<float> hostRate (2, maximumBlock);
    for (const auto block : blocks)
    {
        for (size_t i = 0; i < 2 * (size_t) block; ++i)
        {
            oversampled.setSample (0, (int) i, left[2 * done + i]);
            oversampled.setSample (1, (int) i, right[2 * done + i]);
        }
        auto voice = juce::dsp::AudioBlock<float> (hostRate).getSubBlock (0, (size_t) block);
        oversampler.processSamplesDown (voice);
        for (int i = 0; i < block; ++i)
        {
            output.left.push_back (hostRate.getSample (0, i));
            output.right.push_back (hostRate.getSample (1, i));
        }
        done += (size_t) block;
    }
    return output;
}

// Ours, running one side alone for the host samples before partAt.
Output throughDownsampler (const std::vector<float>& left, const std::vector<float>& right, const std::vector<int>& blocks, int partAt)
{
    HalfBandDownsampler downsampler;
    downsampler.prepare();

    Output output;
    int done = 0;
    bool parted = false;
    std::vector<float> outLeft (maximumBlock), outRight (maximumBlock);
    for (const auto block : blocks)
    {
        const auto alike = std::clamp (partAt - done, 0, block);
        if (alike > 0)
            downsampler.processIdenticalSides (left.data() + 2 * done, outLeft.data(), outRight.data(), alike);
        if (alike < block)
        {
            if (!parted)
                downsampler.copyFirstChannelToSecond();
            parted = true;
            downsampler.processStereo (left.data() + 2 * (done + alike), right.data() + 2 * (done + alike), outLeft.data() + alike,
                                       outRight.data() + alike, block - alike);
        }
        downsampler.endBlock();
        output.left.insert (output.left.end(), outLeft.begin(), outLeft.begin() + block);
        output.right.insert (output.right.end(), outRight.begin(), outRight.begin() + block);
        done += block;
    }
    return output;
}

std::vector<int> unevenBlocks (int total)
{
    std::vector<int> blocks;
    for (int done = 0, k = 0; done < total; ++k)
    {
        const auto block = std::min ((int[]) { 256, 1, 64, 17, 200, 128 }[k % 6], total - done);
        blocks.push_back (block);
        done += block;
    }
    return blocks;
}
} // namespace

TEST (HalfBandDownsampler, GivesExactlyTheFrameworksOutput)
{
    struct Case
    {
        const char* name;
        int partAt; // host samples
    };
    constexpr int hostSamples = 12000;
    for (const auto& [name, partAt] : { Case { "apart from the start", 0 }, Case { "parting inside a block", 1000 },
                                        Case { "parting at a block's start", 1332 }, Case { "never parting", hostSamples } })
    {
        SCOPED_TRACE (name);
        const auto left = sideSignal (0, 2 * hostSamples, 2 * partAt, hostSamples);
        const auto right = sideSignal (1, 2 * hostSamples, 2 * partAt, hostSamples);
        const auto blocks = unevenBlocks (hostSamples);

        const auto expected = throughFramework (left, right, blocks);
        const auto actual = throughDownsampler (left, right, blocks, partAt);
        EXPECT_TRUE (actual.left == expected.left);
        EXPECT_TRUE (actual.right == expected.right);
        const auto loudest = *std::max_element (expected.left.begin(), expected.left.end());
        EXPECT_GT (loudest, 0.3f);
    }
}
