#pragma once

#include <array>

namespace kestrix::dsp
{

// The four models of the voice filter. Each keeps its own state so that the voice filter can
// run two of them side by side while it crossfades. The three ladders are cascades of four
// trapezoidal one-pole low-passes with a tanh-bounded resonance feedback; the phase model is
// a six-stage all-pass chain mixed with the dry signal for moving notches.

class LadderModel
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void setCutoff (float hz) noexcept;
    void setResonance (float resonance) noexcept;
    [[nodiscard]] float process (float x) noexcept;
    [[nodiscard]] bool hasFiniteState() const noexcept;

private:
    double sampleRate = 44100.0;
    float g = 0.0f, k = 0.0f;
    std::array<float, 4> stages{};
};

class DiodeModel
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void setCutoff (float hz) noexcept;
    void setResonance (float resonance) noexcept;
    [[nodiscard]] float process (float x) noexcept;
    [[nodiscard]] bool hasFiniteState() const noexcept;

private:
    double sampleRate = 44100.0;
    float g = 0.0f, k = 0.0f;
    std::array<float, 4> stages{};
    float lowCut = 0.0f, lowCutCoefficient = 0.0f;
};

class StateModel
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void setCutoff (float hz) noexcept;
    void setResonance (float resonance) noexcept;
    [[nodiscard]] float process (float x) noexcept;
    [[nodiscard]] bool hasFiniteState() const noexcept;

private:
    double sampleRate = 44100.0;
    float g = 0.0f, k = 0.0f;
    std::array<float, 4> stages{};
};

class PhaseModel
{
public:
    static constexpr int numStages = 6;

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void setCutoff (float hz) noexcept;
    void setResonance (float resonance) noexcept;
    void setMix (float newMix) noexcept { mix = newMix; }
    void setNotch (float newNotch) noexcept { notch = newNotch; }
    // Spread in octaves (-1..1): shifts the whole all-pass bank by 2^spread.
    void setSpread (float newSpread) noexcept;
    [[nodiscard]] float process (float x) noexcept;
    [[nodiscard]] bool hasFiniteState() const noexcept;

private:
    void updateCoefficients() noexcept;

    double sampleRate = 44100.0;
    float cutoff = 0.0f, feedback = 0.0f, mix = 0.0f, notch = 0.0f, spread = 0.0f, spreadFactor = 1.0f;
    float lastOutput = 0.0f;
    std::array<float, numStages> coefficients{};
    std::array<float, numStages> states{};
};

} // namespace kestrix::dsp
