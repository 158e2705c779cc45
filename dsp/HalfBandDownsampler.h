#pragma once

#include <cstddef>
#include <vector>

namespace kestrix::dsp
{

// Two-to-one down-sampling through the half-band polyphase allpass filter of
// juce::dsp::Oversampling's maximum-quality 2x stage: the same coefficients, the same arithmetic
// in the same order and the same clearing of tiny states after each call, so its output is that
// of the framework's, sample for sample. Beyond it, while both channels carry the same signal it
// filters the first one alone and copies the result, and hands the first channel's state to the
// second when they part.
class HalfBandDownsampler
{
public:
    // Designs the filter and clears it. May allocate.
    void prepare();
    void reset() noexcept;

    // numSamples output samples from 2 x numSamples input samples per channel.
    void processStereo (const float* inputLeft, const float* inputRight, float* outputLeft, float* outputRight, int numSamples) noexcept;

    // Both channels' input is inputLeft: only the first channel's filter runs.
    void processIdenticalSides (const float* inputLeft, float* outputLeft, float* outputRight, int numSamples) noexcept;

    // The second channel takes the first one's state: from here on they run apart.
    void copyFirstChannelToSecond() noexcept;

    // After each block, as the framework does: states below 1e-8 become 0.
    void endBlock() noexcept;

private:
    struct ChannelState
    {
        std::vector<float> allpassStates;
        float delay = 0.0f;
    };

    void processChannel (ChannelState& channel, const float* input, float* output, int numSamples) const noexcept;

    static constexpr std::size_t maximumStages = 16; // ample for the design

    std::vector<float> coefficients; // the direct path's stages, then the delayed path's
    int directStages = 0;
    ChannelState first, second;
};

} // namespace kestrix::dsp
