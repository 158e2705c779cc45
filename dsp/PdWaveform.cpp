#include "PdWaveform.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kestrix::dsp
{

namespace
{
// Single-precision constants: the shapes are computed in float throughout.
constexpr float pi = 3.14159265f;
constexpr float twoPi = 6.28318531f;
constexpr float fourPi = 12.5663706f;

constexpr int gainTableLength = 4096;

float clampTo (float x, float lo, float hi) noexcept
{
    return x < lo ? lo : (x > hi ? hi : x);
}
float fractionalPart (float x) noexcept
{
    return x - std::floor (x);
}

// Saw and sinepulse warp: the phase runs straight through (0, 0), (w, 0.5) and (1, 1).
float warpedPhase (float p, float w) noexcept
{
    const auto toMiddle = 0.5f - w;
    return p + std::min (toMiddle / (1.0f - w) * (1.0f - p), toMiddle / w * p);
}

float saw (float p, float a) noexcept
{
    const auto w = clampTo (0.5f - 0.5f * a, 0.01f, 0.5f);
    return std::cos (twoPi * warpedPhase (p, w));
}

float square (float p, float a) noexcept
{
    const auto k = std::min (std::max (std::pow (a, 0.25f), 0.0f), 0.999f);
    const auto s = fractionalPart (2.0f * p + 1.0f);
    const auto t = s - std::min (k / (1.0f - k) * (1.0f - s), s);
    const auto half = p < 0.5f ? 0.0f : 1.0f;
    return std::cos (pi * (t + half));
}

float pulse (float p, float a) noexcept
{
    const auto k = std::min (std::max (a, 0.0f), 0.99f);
    const auto t = p - std::min (k / (1.0f - k) * (1.0f - p), p);
    return std::cos (twoPi * t);
}

float sinePulse (float p, float a) noexcept
{
    const auto w = clampTo (0.5f - 0.49f * a, 0.01f, 0.5f);
    return std::cos (fourPi * warpedPhase (p, w));
}

float halfSine (float p, float a) noexcept
{
    if (p < 0.5f)
        return std::cos (twoPi * p);

    const auto w = clampTo (0.5f - 0.5f * a, 0.01f, 0.5f);
    return std::cos (twoPi * std::min (0.5f + 0.5f * (p - 0.5f) / w, 1.0f));
}

// How many cycles the resonant shapes repeat per period.
float resonanceMultiple (float a, float r) noexcept
{
    return std::max (1.0f + (r - 1.0f) * a, 1.0f);
}

float resSaw (float p, float a, float r) noexcept
{
    const auto c = std::cos (twoPi * fractionalPart (resonanceMultiple (a, r) * p));
    return 1.0f - (1.0f - p) * (1.0f - c);
}

float resTriangle (float p, float a, float r) noexcept
{
    const auto c = std::cos (twoPi * fractionalPart (resonanceMultiple (a, r) * p));
    const auto triangle = p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
    return triangle * (1.0f + c) - 1.0f;
}

float resTrapezoid (float p, float a, float r) noexcept
{
    const auto s = std::sin (twoPi * fractionalPart (resonanceMultiple (a, r) * p));
    return s * std::min (2.0f * (1.0f - p), 1.0f);
}

float resPulse (float p, float a, float r) noexcept
{
    const auto c = std::cos (twoPi * fractionalPart (resonanceMultiple (a, r) * p));
    return p < 0.5f ? c * (1.0f - 2.0f * p) : c * (2.0f * p - 1.0f);
}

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
    std::array<float, numWaveShapes> gains{};
    for (int wave = 0; wave < numWaveShapes; ++wave)
    {
        const auto rms = fullDcwRms (wave);
        gains[(size_t) wave] = rms > 1.0e-6f ? reference / rms : 1.0f;
    }
    return gains;
}
} // namespace

float pdWaveform (int wave, float phase, float dcw, float resonanceFactor) noexcept
{
    const auto a = clampTo (dcw, 0.0f, 1.0f);
    const auto p = phase;
    const auto r = resonanceFactor;

    switch (wave)
    {
        case sawWave: return saw (p, a);
        case squareWave: return square (p, a);
        case pulseWave: return pulse (p, a);
        case sinePulseWave: return sinePulse (p, a);
        case halfSineWave: return halfSine (p, a);
        case resSawWave: return resSaw (p, a, r);
        case resTriangleWave: return resTriangle (p, a, r);
        case resTrapezoidWave: return resTrapezoid (p, a, r);
        case pwmWave: return p < 0.5f ? 1.0f : -1.0f;
        case resPulseWave: return resPulse (p, a, r);
        default: return 0.0f;
    }
}

const float* waveGainTable() noexcept
{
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
        return 2.0f * x - x * x - 1.0f;
    }

    if (t > 1.0f - dt)
    {
        const auto x = (t - 1.0f) / dt;
        return x * x + 2.0f * x + 1.0f;
    }

    return 0.0f;
}

} // namespace kestrix::dsp
