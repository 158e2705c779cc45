#pragma once

#include <algorithm>
#include <cmath>

namespace kestrix::dsp
{

// A one-pole high-pass, y = (x - x_prev + y_prev) x exp(-2 pi f / rate): the voice's DC
// blockers (15 Hz before the drive, 10 Hz at the output) and the mono-low side filter.
class OnePole
{
public:
    // Keeps the frequency, recomputes the coefficient for the new rate and clears the history.
    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        reset();
        setFrequency (frequency);
    }

    void reset() noexcept
    {
        lastInput = 0.0f;
        lastOutput = 0.0f;
    }

    // Held within 0 .. 0.45 x the rate.
    void setFrequency (float hz) noexcept
    {
        frequency = std::clamp (hz, 0.0f, static_cast<float> (0.45 * sampleRate));
        coefficient = sampleRate > 0.0 ? static_cast<float> (std::exp (-twoPi * frequency / sampleRate)) : 0.0f;
    }

    [[nodiscard]] float getFrequency() const noexcept { return frequency; }

    [[nodiscard]] float processHighPass (float x) noexcept
    {
        lastOutput = (x - lastInput + lastOutput) * coefficient;
        lastInput = x;
        return lastOutput;
    }

    [[nodiscard]] bool hasFiniteState() const noexcept { return std::isfinite (lastInput) && std::isfinite (lastOutput); }

private:
    static constexpr double twoPi = 6.283185307179586;

    double sampleRate = 44100.0;
    float frequency = 0.0f;
    float coefficient = 1.0f;
    float lastInput = 0.0f;
    float lastOutput = 0.0f;
};

} // namespace kestrix::dsp
