#pragma once

#include <array>
#include <cstddef>

namespace kestrix::dsp
{

// Two-to-one down-sampling through the half-band polyphase allpass filter of
// juce::dsp::Oversampling's maximum-quality 2x stage: the same coefficients, the same arithmetic
// in the same order and the same clearing of tiny states after each call, so its output is that
// of the framework's, sample for sample. Beyond it, while both channels carry the same signal it
// takes one channel's input for both, and hands the first channel's state to the second when
// they part.
//
// The design has as many sections on its direct path (even input samples) as on its delayed
// path (odd ones), so the two paths of both channels run side by side in the four lanes of one
// SSE vector: left even, left odd, right even, right odd. Each lane does the framework's
// arithmetic of its path, operation for operation.
class HalfBandDownsampler
{
public:
    // Designs the filter and clears it.
    void prepare();
    void reset() noexcept;

    // numSamples output samples from 2 x numSamples input samples per channel.
    void processStereo (const float* inputLeft, const float* inputRight, float* outputLeft, float* outputRight, int numSamples) noexcept;

    // Both channels' input is inputLeft.
    void processIdenticalSides (const float* inputLeft, float* outputLeft, float* outputRight, int numSamples) noexcept;

    // The second channel takes the first one's state: from here on they run apart.
    void copyFirstChannelToSecond() noexcept;

    // After each block, as the framework does: states below 1e-8 become 0.
    void endBlock() noexcept;

private:
    using Lanes = float __attribute__ ((vector_size (16)));

    static constexpr std::size_t sectionsPerPath = 3; // what the design below gives

    // Per section, the state of each lane; per lane, its section's coefficient.
    std::array<Lanes, sectionsPerPath> states {};
    std::array<Lanes, sectionsPerPath> coefficients {};
    // The delayed path's last output of each channel, in that channel's even lane.
    Lanes delayed {};
};

} // namespace kestrix::dsp
