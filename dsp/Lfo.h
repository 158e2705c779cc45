#pragma once

#include "FastMath.h"

#include <juce_core/juce_core.h>

namespace kestrix::dsp
{

// The voice's one LFO, ticked at the host rate: sine, triangle, square or sample-and-hold,
// running free in hertz or synced to the tempo. In sync mode the rate knob's normalised position
// picks a row of lfoSyncDivisions and the LFO runs one cycle per division.
class Lfo
{
public:
    // Choice indices of the shape parameter.
    enum class Shape
    {
        sine = 0,
        triangle,
        square,
        sampleAndHold
    };

    // Fixed, so that a prepared engine draws the same held values every time.
    static constexpr juce::int64 sampleAndHoldSeed = 0x10F010F;

    static constexpr float minimumRateHz = 0.001f;
    static constexpr float maximumRateHz = 200.0f;

    // Host rate. Restarts at phase 0 with held value 0, reseeds the sample-and-hold draw and
    // recomputes the increment from the current rate or division.
    void prepare (double hostSampleRate) noexcept;

    // The rate knob's range, through which a rate in hertz becomes the knob position that picks
    // the division in sync mode. May allocate (the range can carry conversion functions).
    void setRateRange (const juce::NormalisableRange<float>& rateKnobRange);

    // modulatedRateHz drives the free rate (clamped 0.001..200 Hz); unmodulatedRateHz alone picks
    // the sync division, so the matrix cannot move a synced LFO off its division. shapeIndex is
    // the shape choice (clamped 0..3); synced is the sync choice being "sync".
    void update (float modulatedRateHz, float unmodulatedRateHz, float phaseDegrees, int shapeIndex, bool synced) noexcept;

    // Host tempo in beats per minute; 0 or less means none was given and 120 is used. A synced
    // LFO takes the new tempo at once.
    void setTempo (float beatsPerMinute) noexcept;

    // Retrigger: phase 0; the held value restarts (freshly drawn in sample-and-hold).
    void reset() noexcept;

    // One host sample: the shape at the current phase x depth (clamped 0..1), then the phase
    // advances; sample-and-hold draws its next value as the phase wraps. The sine is Math's
    // (ExactMath's is the standard library's, the shape the editor draws). Inline: at depth 0,
    // the common case, only the phase moves.
    template <typename Math = ExactMath>
    [[nodiscard]] float tick (float depth) noexcept
    {
        // At depth 0 the shape is not needed: the product is 0 either way (up to the sign of the
        // zero, which no use of the value can tell).
        const auto amount = juce::jlimit (0.0f, 1.0f, depth);
        const auto value = amount != 0.0f ? valueAtPhase<Math>() : 0.0f;

        phase += increment;
        if (phase >= 1.0f)
            wrapPhase();

        return amount * value;
    }

    [[nodiscard]] float getPhase() const noexcept { return phase; }
    [[nodiscard]] float getIncrement() const noexcept { return increment; }
    [[nodiscard]] float getBeats() const noexcept { return beats; }
    [[nodiscard]] bool isSynced() const noexcept { return sync; }

private:
    template <typename Math>
    [[nodiscard]] float valueAtPhase() const noexcept;
    [[nodiscard]] static float wrappedToCycle (float x) noexcept;
    void wrapPhase() noexcept;
    [[nodiscard]] float shapeValue (float cyclePosition) const noexcept;
    [[nodiscard]] float drawHeldValue() noexcept;
    [[nodiscard]] float syncedIncrement() const noexcept;
    void refreshIncrement() noexcept;

    static constexpr float defaultTempo = 120.0f;

    double inverseSampleRate = 1.0 / 44100.0;
    float phase = 0.0f;
    float increment = 0.0f;
    float freeRate = 1.0f;
    float tempo = defaultTempo;
    float phaseOffset = 0.0f;
    float heldValue = 0.0f;
    Shape shape = Shape::sine;
    float beats = 0.5f;
    bool sync = false;
    juce::Random random { sampleAndHoldSeed };
    juce::NormalisableRange<float> rateRange;
};

} // namespace kestrix::dsp
