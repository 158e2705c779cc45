#pragma once

#include "FastMath.h"

#include <array>

namespace kestrix::dsp
{

// The four models of the voice filter. Each keeps its own state so that the voice filter can
// run two of them side by side while it crossfades. The three ladders are cascades of four
// trapezoidal one-pole low-passes with a tanh-bounded resonance feedback; the phase model is
// a six-stage all-pass chain mixed with the dry signal for moving notches.

// What the three ladders share: four trapezoidal one-pole low-passes in series at one cutoff.
// Each ladder puts its own resonance feedback around the cascade and its own output stage after it.
class OnePoleCascade
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    // Only stores the cutoff: the tangent is taken when the model next runs, so the models that
    // are not playing cost nothing while the cutoff moves.
    void setCutoff (float hz) noexcept;
    [[nodiscard]] bool hasFiniteState() const noexcept;

protected:
    template <typename Math>
    void updateCoefficientsIfNeeded() noexcept;
    // The cascade's output without the current input's share, so that feeding it back needs
    // no iteration.
    [[nodiscard]] float feedbackEstimate() const noexcept;
    [[nodiscard]] float lastStageState() const noexcept { return stages[3]; }
    [[nodiscard]] float processStages (float u) noexcept;
    [[nodiscard]] double getSampleRate() const noexcept { return sampleRate; }

private:
    double sampleRate = 44100.0;
    float cutoff = 0.0f;
    bool coefficientsStale = false;
    float g = 0.0f, h = 0.0f; // integrator gain, and g / (1 + g)
    std::array<float, 4> stages {};
};

class LadderModel : public OnePoleCascade
{
public:
    void setResonance (float resonance) noexcept;
    template <typename Math = ExactMath>
    [[nodiscard]] float process (float x) noexcept;

private:
    float k = 0.0f;
};

// Its prepare, reset and hasFiniteState also cover the low cut after the cascade.
class DiodeModel : public OnePoleCascade
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void setResonance (float resonance) noexcept;
    template <typename Math = ExactMath>
    [[nodiscard]] float process (float x) noexcept;
    [[nodiscard]] bool hasFiniteState() const noexcept;

private:
    template <typename Math>
    [[nodiscard]] static float diodeFeedback (float estimate) noexcept;

    float k = 0.0f;
    float lowCut = 0.0f, lowCutCoefficient = 0.0f;
};

class StateModel : public OnePoleCascade
{
public:
    void setResonance (float resonance) noexcept;
    template <typename Math = ExactMath>
    [[nodiscard]] float process (float x) noexcept;

private:
    float k = 0.0f;
};

class PhaseModel
{
public:
    static constexpr int numStages = 6;

    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    // Cutoff and spread are stored; the six tangents are taken when the model next runs.
    void setCutoff (float hz) noexcept;
    void setResonance (float resonance) noexcept;
    void setMix (float newMix) noexcept { mix = newMix; }
    void setNotch (float newNotch) noexcept { notch = newNotch; }
    // Spread in octaves (-1..1): shifts the whole all-pass bank by 2^spread.
    void setSpread (float newSpread) noexcept;
    template <typename Math = ExactMath>
    [[nodiscard]] float process (float x) noexcept;
    [[nodiscard]] bool hasFiniteState() const noexcept;

private:
    template <typename Math>
    void updateCoefficients() noexcept;

    double sampleRate = 44100.0;
    float cutoff = 0.0f, feedback = 0.0f, mix = 0.0f, notch = 0.0f, spread = 0.0f, spreadFactor = 1.0f;
    bool coefficientsStale = false;
    float lastOutput = 0.0f;
    std::array<float, numStages> coefficients {};
    std::array<float, numStages> states {};
};

} // namespace kestrix::dsp
