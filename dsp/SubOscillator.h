#pragma once

#include "FastMath.h"
#include "OscillatorPhase.h"
#include "PdWaveformShapes.h"

#include <array>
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

    // Inline: the voice sets both subs' pitch on every host sample.
    void setFrequency (float hz) noexcept { increment = (float) (hz * inverseSampleRate); }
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

    // left.tick() and right.tick(), the same floats. The voice keeps both subs alike (the same
    // pitch, shape and phase), and then one tick serves both.
    template <typename Math = ExactMath>
    [[nodiscard]] static std::pair<float, float> tickPair (SubOscillator& left, SubOscillator& right) noexcept
    {
        if (left.playsAlike (right))
        {
            const auto value = left.tick<Math>();
            right.phase = left.phase;
            return { value, value };
        }
        const auto leftValue = left.tick<Math>();
        const auto rightValue = right.tick<Math>();
        return { leftValue, rightValue };
    }

    // Two tickPair calls in a row, the same floats: { left, right } of the first, then of the
    // second. Subs that play alike take both of their samples in one pass of four lanes.
    template <typename Math = ExactMath>
    [[nodiscard]] static std::array<std::pair<float, float>, 2> tickPairTwice (SubOscillator& left, SubOscillator& right) noexcept
    {
        if constexpr (std::is_same_v<Math, FastMath>)
            if (left.playsAlike (right) && isWaveShape (left.wave))
            {
                const auto values = left.twoSamplesInLanes();
                right.phase = left.phase;
                return { { { values[0], values[0] }, { values[1], values[1] } } };
            }
        const auto firstPair = tickPair<Math> (left, right);
        return { firstPair, tickPair<Math> (left, right) };
    }

    [[nodiscard]] float getPhase() const noexcept { return phase; }

private:
    // Whether the next tick of each gives the same value and the same next phase: no fade runs,
    // so the value depends on these alone (a NaN never matches, so it takes both ticks).
    [[nodiscard]] bool playsAlike (const SubOscillator& other) const noexcept
    {
        return phase == other.phase && increment == other.increment && mode == other.mode && wave == other.wave && dcw == other.dcw && gain == other.gain && crossfadeRemaining <= 0 && other.crossfadeRemaining <= 0;
    }

    // Inline for the plain sine; the shapes run their own wave's code, chosen once per sample.
    template <typename Math>
    [[nodiscard, gnu::always_inline]] float valueAt (float atPhase) noexcept
    {
        if (mode == phaseDistortionMode)
            return shapeValueAt<Math> (atPhase);
        return Math::sinOfCycles (atPhase);
    }

    template <typename Math>
    [[nodiscard]] float shapeValueAt (float atPhase) noexcept
    {
        if (!isWaveShape (wave))
            return 0.0f * gain;
        return withWaveConstant (wave, [&] (auto knownWave)
                                 { return shape.valueOf<decltype (knownWave)::value, Math> (dcw, atPhase) * gain; });
    }

    // Two ticks without a fade, the samples at this phase and the next in lanes 0 and 1 (2 and 3
    // repeat them), each lane taking tick<FastMath>'s steps. For a wave within 0..9.
    [[nodiscard]] fastmath::FloatLanes twoSamplesInLanes() noexcept
    {
        const auto secondPhase = advancedPhase (phase, increment);
        const fastmath::FloatLanes p { phase, secondPhase, phase, secondPhase };
        phase = advancedPhase (secondPhase, increment);
        if (mode != phaseDistortionMode)
            return pdshapes::sinOfQuarterTurnLanes (fastmath::sineQuarterTurnLanes (p));
        return withWaveConstant (wave, [&] (auto knownWave)
                                 { return shapeInLanes<decltype (knownWave)::value> (p) * gain; });
    }

    template <int Wave>
    [[nodiscard, gnu::always_inline]] fastmath::FloatLanes shapeInLanes (fastmath::FloatLanes p) noexcept
    {
        if constexpr (Wave == pwmWave)
        {
            constexpr fastmath::FloatLanes high { 1.0f, 1.0f, 1.0f, 1.0f }, low { -1.0f, -1.0f, -1.0f, -1.0f };
            return p < 0.5f ? high : low;
        }
        else
        {
            shape.takeTermsFor<Wave, FastMath> (dcw);
            const auto cycles = CachedPdShape::cyclesInLanes<Wave> (p, shape.termsInEveryLane<Wave>());
            return pdshapes::windowed<Wave> (p, pdshapes::sinOfQuarterTurnLanes (CachedPdShape::quarterTurnsOf<Wave> (cycles)));
        }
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
