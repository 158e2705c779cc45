#pragma once

#include "FastMath.h"
#include "OscillatorPhase.h"
#include "PdWaveformShapes.h"

#include <type_traits>
#include <utility>

namespace kestrix::dsp
{

// The sub oscillator: a plain sine, or one phase-distortion shape at a fixed DCW. No sync,
// morph, band-limiting or brightness limit: it plays octaves below the voice, where none is
// needed. A phase restart fades from the old phase over 5 ms, as the main oscillators do.
class SubOscillator
{
public:
    // Equal to the choice index of the sub mode parameter.
    enum Mode : int
    {
        sineMode = 0,
        phaseDistortionMode
    };

    // Builds the wave gain table if no unit has yet, so the audio thread never does.
    void prepare (double sampleRate) noexcept;

    void setFrequency (float hz) noexcept;
    void setMode (int newMode) noexcept { mode = newMode; }
    // A wave shape (0..9) for the phase-distortion mode; also takes that shape's loudness gain.
    void setWave (int newWave) noexcept;
    void setDcw (float amount) noexcept { dcw = amount; }

    // Restarts the phase at 0 and fades from the old phase over 5 ms.
    void resetPhase() noexcept;

    // One sample, with the standard functions (the reference) or their fast approximations.
    // Inline, with the phase-restart fade kept out of line.
    template <typename Math = ExactMath>
    [[nodiscard]] float tick() noexcept
    {
        auto value = valueAt<Math> (phase);
        if (crossfadeRemaining > 0)
            value = crossfadeFromOldPhase<Math> (value);
        phase = advancedPhase (phase, increment);
        return value;
    }

    // left.tick() then right.tick(), the same floats; with the fast functions both sines share
    // one polynomial, and a phase-restart fade takes the single ticks.
    template <typename Math = ExactMath>
    [[nodiscard]] static std::pair<float, float> tickPair (SubOscillator& left, SubOscillator& right) noexcept
    {
        if constexpr (std::is_same_v<Math, FastMath>)
            if (left.crossfadeRemaining <= 0 && right.crossfadeRemaining <= 0)
            {
                const auto sines = fastmath::sinOfQuarterTurnLanes (fastmath::FloatLanes { left.quarterTurn(), right.quarterTurn(), 0.0f, 0.0f });
                return { left.finishPlainTick (sines[0]), right.finishPlainTick (sines[1]) };
            }

        const auto leftValue = left.tick<Math>();
        const auto rightValue = right.tick<Math>();
        return { leftValue, rightValue };
    }

    [[nodiscard]] float getPhase() const noexcept { return phase; }

private:
    template <typename Math>
    [[nodiscard]] float valueAt (float atPhase) noexcept
    {
        if (mode == phaseDistortionMode)
            return shape.valueAt<Math> (wave, dcw, atPhase) * gain;
        return Math::sinOfCycles (atPhase);
    }

    // valueAt<FastMath> in two halves around the shared polynomial (see CachedPdShape).
    [[nodiscard]] float quarterTurn() noexcept
    {
        return mode == phaseDistortionMode ? shape.quarterTurnAt (wave, dcw, phase) : pdshapes::sineQuarterTurn (phase);
    }
    [[nodiscard]] float finishPlainTick (float sine) noexcept
    {
        const auto value = mode == phaseDistortionMode ? CachedPdShape::fromQuarterTurnSine (wave, phase, sine) * gain : sine;
        phase = advancedPhase (phase, increment);
        return value;
    }

    // Only called while a phase-restart fade runs.
    template <typename Math>
    [[nodiscard]] float crossfadeFromOldPhase (float value) noexcept;

    double sampleRate = 44100.0;
    double inverseSampleRate = 1.0 / 44100.0;
    float phase = 0.0f;
    float increment = 0.0f;
    int mode = sineMode;
    int wave = 0;
    float dcw = 0.0f;
    CachedPdShape shape;
    float gain = 1.0f;
    int crossfadeLength = 1, crossfadeRemaining = 0;
    float oldPhase = 0.0f;
};

} // namespace kestrix::dsp
