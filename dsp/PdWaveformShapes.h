#pragma once

#include "FastMath.h"
#include "PdWaveform.h"

#include <algorithm>
#include <cmath>

namespace kestrix::dsp
{

// The phase-distortion shapes, written once for either set of functions (ExactMath or FastMath)
// and inline, so that the oscillators' per-sample calls compile into their tick. The angles are
// kept in cycles: cos (2 pi q), cos (pi (t + h)) = cos (2 pi (t + h) / 2) and cos (4 pi q) =
// cos (2 pi (2 q)) are the same floats either way.
namespace pdshapes
{
inline float clampTo (float x, float lo, float hi) noexcept
{
    return x < lo ? lo : (x > hi ? hi : x);
}

inline float fractionalPart (float x) noexcept
{
    return x - std::floor (x);
}

// Saw and sinepulse warp: the phase runs straight through (0, 0), (w, 0.5) and (1, 1).
inline float warpedPhase (float p, float w) noexcept
{
    const auto toMiddle = 0.5f - w;
    return p + std::min (toMiddle / (1.0f - w) * (1.0f - p), toMiddle / w * p);
}

template <typename Math>
float saw (float p, float a) noexcept
{
    const auto w = clampTo (0.5f - 0.5f * a, 0.01f, 0.5f);
    return Math::cosOfCycles (warpedPhase (p, w));
}

template <typename Math>
float square (float p, float a) noexcept
{
    const auto k = std::min (std::max (Math::fourthRoot (a), 0.0f), 0.999f);
    const auto s = fractionalPart (2.0f * p + 1.0f);
    const auto t = s - std::min (k / (1.0f - k) * (1.0f - s), s);
    const auto half = p < 0.5f ? 0.0f : 1.0f;
    return Math::cosOfCycles ((t + half) * 0.5f);
}

template <typename Math>
float pulse (float p, float a) noexcept
{
    const auto k = std::min (std::max (a, 0.0f), 0.99f);
    const auto t = p - std::min (k / (1.0f - k) * (1.0f - p), p);
    return Math::cosOfCycles (t);
}

template <typename Math>
float sinePulse (float p, float a) noexcept
{
    const auto w = clampTo (0.5f - 0.49f * a, 0.01f, 0.5f);
    return Math::cosOfCycles (2.0f * warpedPhase (p, w));
}

template <typename Math>
float halfSine (float p, float a) noexcept
{
    if (p < 0.5f)
        return Math::cosOfCycles (p);

    const auto w = clampTo (0.5f - 0.5f * a, 0.01f, 0.5f);
    return Math::cosOfCycles (std::min (0.5f + 0.5f * (p - 0.5f) / w, 1.0f));
}

// How many cycles the resonant shapes repeat per period.
inline float resonanceMultiple (float a, float r) noexcept
{
    return std::max (1.0f + (r - 1.0f) * a, 1.0f);
}

template <typename Math>
float resSaw (float p, float a, float r) noexcept
{
    const auto c = Math::cosOfCycles (fractionalPart (resonanceMultiple (a, r) * p));
    return 1.0f - (1.0f - p) * (1.0f - c);
}

template <typename Math>
float resTriangle (float p, float a, float r) noexcept
{
    const auto c = Math::cosOfCycles (fractionalPart (resonanceMultiple (a, r) * p));
    const auto triangle = p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
    return triangle * (1.0f + c) - 1.0f;
}

template <typename Math>
float resTrapezoid (float p, float a, float r) noexcept
{
    const auto s = Math::sinOfCycles (fractionalPart (resonanceMultiple (a, r) * p));
    return s * std::min (2.0f * (1.0f - p), 1.0f);
}

template <typename Math>
float resPulse (float p, float a, float r) noexcept
{
    const auto c = Math::cosOfCycles (fractionalPart (resonanceMultiple (a, r) * p));
    return p < 0.5f ? c * (1.0f - 2.0f * p) : c * (2.0f * p - 1.0f);
}
} // namespace pdshapes

// pdWaveform computed with the given set of functions.
template <typename Math>
[[nodiscard]] inline float pdWaveformWith (int wave, float phase, float dcw, float resonanceFactor) noexcept
{
    using namespace pdshapes;
    const auto a = clampTo (dcw, 0.0f, 1.0f);
    const auto p = phase;
    const auto r = resonanceFactor;

    switch (wave)
    {
        case sawWave: return saw<Math> (p, a);
        case squareWave: return square<Math> (p, a);
        case pulseWave: return pulse<Math> (p, a);
        case sinePulseWave: return sinePulse<Math> (p, a);
        case halfSineWave: return halfSine<Math> (p, a);
        case resSawWave: return resSaw<Math> (p, a, r);
        case resTriangleWave: return resTriangle<Math> (p, a, r);
        case resTrapezoidWave: return resTrapezoid<Math> (p, a, r);
        case pwmWave: return p < 0.5f ? 1.0f : -1.0f;
        case resPulseWave: return resPulse<Math> (p, a, r);
        default: return 0.0f;
    }
}

} // namespace kestrix::dsp
