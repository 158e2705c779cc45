#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace kestrix::dsp
{

// A gain over the whole output that moves linearly between silence and full level in a few
// milliseconds: the cut at a preset load and the return from the host's bypass. At full level
// with nowhere to go it leaves the buffer untouched.
class OutputFade
{
public:
    // 5 ms: short enough to pass as one cut, long enough that the step from the old sound to
    // silence does not click.
    static constexpr double fadeSeconds = 0.005;

    void prepare (double sampleRate) noexcept
    {
        step = 1.0f / (float) std::max (1, (int) std::lround (fadeSeconds * sampleRate));
    }

    void fadeOut() noexcept { target = 0.0f; }
    void fadeIn() noexcept { target = 1.0f; }
    void jumpToSilence() noexcept { gain = target = 0.0f; }
    void jumpToFullLevel() noexcept { gain = target = 1.0f; }

    [[nodiscard]] bool isSilent() const noexcept { return gain == 0.0f && target == 0.0f; }
    [[nodiscard]] bool isAtFullLevel() const noexcept { return gain == 1.0f && target == 1.0f; }

    void process (juce::AudioBuffer<float>& buffer) noexcept
    {
        if (isAtFullLevel())
            return;

        const int numSamples = buffer.getNumSamples();
        if (gain == target) // silent: the only resting gain below full level
        {
            buffer.clear();
            return;
        }

        float end = gain;
        for (int i = 0; i < numSamples; ++i)
            end = nextGain (end);

        if (!buffer.hasBeenCleared())
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            {
                auto* samples = buffer.getWritePointer (channel);
                float g = gain;
                for (int i = 0; i < numSamples; ++i)
                {
                    g = nextGain (g);
                    samples[i] *= g;
                }
            }
        gain = end;
    }

private:
    [[nodiscard]] float nextGain (float g) const noexcept
    {
        return target > g ? std::min (target, g + step) : std::max (target, g - step);
    }

    float gain = 1.0f, target = 1.0f;
    float step = 1.0f / 240.0f;
};

} // namespace kestrix::dsp
