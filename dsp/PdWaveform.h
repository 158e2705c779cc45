#pragma once

namespace kestrix::dsp
{

// Wave shapes, equal to the choice index of the oscillator and sub wave parameters.
enum WaveShape : int
{
    sawWave = 0,
    squareWave,
    pulseWave,
    sinePulseWave,
    halfSineWave,
    resSawWave,
    resTriangleWave,
    resTrapezoidWave,
    pwmWave,
    resPulseWave
};

constexpr int numWaveShapes = 10;

// The resonance factor the voice always plays with: the resonant shapes repeat their cycle
// up to 16 times per period at full DCW.
constexpr float voiceResonanceFactor = 16.0f;

[[nodiscard]] constexpr bool isWaveShape (int wave) noexcept
{
    return wave >= 0 && wave < numWaveShapes;
}

// One sample of a phase-distortion shape. Phase in cycles (0 <= phase < 1); DCW is clamped
// to 0..1; a wave outside 0..9 gives 0. Pure, so the editor may call it from any thread.
[[nodiscard]] float pdWaveform (int wave, float phase, float dcw, float resonanceFactor) noexcept;

// The ten loudness gains that make every shape as loud as the saw at full DCW. Built once
// per process on the first call (a few tens of thousands of cosines): every unit that reads
// it calls it from its prepare, so the audio thread only ever reads the finished table.
[[nodiscard]] const float* waveGainTable() noexcept;

// The gain of one wave, 1 for an index outside the table.
[[nodiscard]] float waveGain (int wave) noexcept;

// Band-limited step correction for a unit-half-height step (a step of 2) at phase 0, with t
// and dt in cycles: pulls the one sample on each side of the step towards its midpoint.
[[nodiscard]] float polyBlep (float t, float dt) noexcept;

} // namespace kestrix::dsp
