#pragma once

#include "FastMath.h"
#include "OscillatorPhase.h"
#include "PdWaveformShapes.h"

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

    [[nodiscard]] float getPhase() const noexcept { return phase; }

private:
    template <typename Math>
    [[nodiscard]] float valueAt (float atPhase) noexcept
    {
        if (mode == phaseDistortionMode)
            return shape.valueAt<Math> (wave, dcw, atPhase) * gain;
        return Math::sinOfCycles (atPhase);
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
