#pragma once

#include <array>

namespace kestrix::dsp
{

// A fourth-order Linkwitz-Riley crossover: each band is two cascaded second-order
// Butterworth sections (low-pass or high-pass), so the two bands add up to an all-pass with
// a flat magnitude and each is -6 dB at the crossover.
class LinkwitzRileySplit
{
public:
    struct Bands
    {
        float low, high;
    };

    explicit LinkwitzRileySplit (float initialFrequencyHz) noexcept
        : frequency (initialFrequencyHz)
    {
    }

    // Rate in Hz (44100 when 0 or less); clears the state and computes the coefficients.
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    // Held within 20 Hz .. 0.45 x the rate; a change under 0.01 Hz keeps the coefficients.
    void setFrequency (float hz) noexcept;
    [[nodiscard]] float getFrequency() const noexcept { return frequency; }

    [[nodiscard]] Bands split (float x) noexcept;

    [[nodiscard]] bool hasFiniteState() const noexcept;

private:
    struct Section
    {
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };

    struct Coefficients
    {
        float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
    };

    void updateCoefficients() noexcept;
    [[nodiscard]] float runSection (Section& section, const Coefficients& b, float x) const noexcept;

    double sampleRate = 44100.0;
    float frequency;
    Coefficients lowPass, highPass;
    float a1 = 0.0f, a2 = 0.0f;
    std::array<Section, 4> sections{}; // low-pass 1 and 2, high-pass 1 and 2
};

} // namespace kestrix::dsp
