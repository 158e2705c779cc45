/*
 * Gives single phase-distortion samples with exact math, derives a per-shape loudness gain by
 * comparing each shape's RMS at full DCW with the narrow-warp saw, and provides a two-sided
 * polyBLEP step correction.
 */
#include "PdWaveform.h"

#include "PdWaveformShapes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrix::dsp
{

namespace
{
constexpr float twoPi = 6.28318531f;

// Samples per cycle for every RMS measurement; both RMS sums divide by this count.
constexpr int gainTableLength = 4096;

float rootMeanSquare (double sumOfSquares) noexcept
{
    return std::sqrt ((float) (sumOfSquares / gainTableLength));
}

// The saw at its narrowest warp (w = 0.01), written out as the loudness reference.
float referenceRms() noexcept
{
    auto sum = 0.0;
    for (int k = 0; k < gainTableLength; ++k)
    {
        const auto b = (float) k / (float) gainTableLength;
        const auto c = (1.0f - b) * 0.49494949f;
        // The inlined saw warp at w = 0.01: 0.49 / 0.99 gives 0.49494949 and 0.49 / 0.01 gives 49.
        const auto v = (double) std::cos (twoPi * (std::min (c, 49.000004f * b) + b));
        sum += v * v;
    }
    return rootMeanSquare (sum);
}

float fullDcwRms (int wave) noexcept
{
    auto sum = 0.0;
    for (int k = 0; k < gainTableLength; ++k)
    {
        const auto v = (double) pdWaveform (wave, (float) k / (float) gainTableLength, 1.0f, voiceResonanceFactor);
        sum += v * v;
    }
    return rootMeanSquare (sum);
}

std::array<float, numWaveShapes> buildWaveGainTable() noexcept
{
    const auto reference = referenceRms();
    std::array<float, numWaveShapes> gains {};
    for (int wave = 0; wave < numWaveShapes; ++wave)
    {
        const auto rms = fullDcwRms (wave);
        // A near-silent shape keeps gain 1 instead of a huge ratio.
        gains[(size_t) wave] = rms > 1.0e-6f ? reference / rms : 1.0f;
    }
    return gains;
}
} // namespace

float pdWaveform (int wave, float phase, float dcw, float resonanceFactor) noexcept
{
    return pdWaveformWith<ExactMath> (wave, phase, dcw, resonanceFactor);
}

const float* waveGainTable() noexcept
{
    // A function-local static, so it is built on the first call only.
    static const auto gains = buildWaveGainTable();
    return gains.data();
}

float waveGain (int wave) noexcept
{
    return isWaveShape (wave) ? waveGainTable()[wave] : 1.0f;
}

float polyBlep (float t, float dt) noexcept
{
    if (dt <= 0.0f)
        return 0.0f;

    if (t < dt)
    {
        const auto x = t / dt;
        // At t = 0 this gives -1, rising to 0 at t = dt.
        return 2.0f * x - x * x - 1.0f;
    }

    if (t > 1.0f - dt)
    {
        const auto x = (t - 1.0f) / dt;
        // x runs from -1 to 0, so the result runs from 0 up to 1 at the wrap.
        return x * x + 2.0f * x + 1.0f;
    }

    return 0.0f;
}

} // namespace kestrix::dsp
