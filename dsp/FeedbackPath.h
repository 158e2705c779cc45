#pragma once

#include "FastMath.h"

namespace kestrix::dsp
{

// One side of the voice's feedback loop around drive and filter: a low-passed copy of the
// block's output is returned, up to 0.35 x, either to the block's input ("pre drive") or to
// its output ("post filter"). The returned sample passes a tanh first, so whatever gain the
// drive and its make-up put inside the loop, it can add at most 0.35 per sample and never
// runs away. Runs at the oversampled rate; the per-sample part is inline, for the voice's loop.
class FeedbackPath
{
public:
    // Equal to the choice index of the feedback position parameter.
    enum Position : int
    {
        preDrive = 0,
        postFilter
    };

    static constexpr float maximumLoopGain = 0.35f;

    void prepare (double sampleRate) noexcept;
    // Forgets the stored feedback sample.
    void reset() noexcept { stored = 0.0f; }

    // Amount 0..1 (clamped), scaled to a loop gain of at most 0.35.
    void setAmount (float amount) noexcept;
    // Corner of the one-pole tone filter in the loop, in Hz.
    void setTone (float hz) noexcept;
    void setPosition (int newPosition) noexcept { position = newPosition; }

    // The block's input with the pre-drive feedback added (unchanged in the post position).
    template <typename Math = ExactMath>
    [[nodiscard]] float processBlockInput (float x) noexcept
    {
        return position == preDrive ? x + returnedSample<Math>() : x;
    }
    // The block's output with the post-filter feedback added (unchanged in the pre position);
    // the tone filter then listens to that output for the next sample.
    template <typename Math = ExactMath>
    [[nodiscard]] float processBlockOutput (float y) noexcept
    {
        const auto output = position == postFilter ? y + returnedSample<Math>() : y;
        // One multiplication and one addition wait for the output, which waited for the block.
        stored = stored * toneKeep + output * toneCoefficient;
        return output;
    }

    [[nodiscard]] bool hasFiniteState() const noexcept;

private:
    template <typename Math>
    [[nodiscard]] float returnedSample() const noexcept
    {
        // At zero loop gain nothing returns: skip the tanh, which would run twice per host sample.
        return gain != 0.0f ? gain * Math::tanh (stored) : 0.0f;
    }

    double sampleRate = 44100.0;
    float stored = 0.0f;
    float gain = 0.0f, toneCoefficient = 0.0f, toneKeep = 1.0f; // toneKeep = 1 - toneCoefficient
    int position = preDrive;
};

} // namespace kestrix::dsp
