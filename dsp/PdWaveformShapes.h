#pragma once

#include "FastMath.h"
#include "PdWaveform.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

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

// x - floor x. Every positive x below 2^23 (all that the shapes take from a phase) truncates
// to its floor, which SSE2 does in one conversion where its floor takes a dozen steps.
inline float fractionalPart (float x) noexcept
{
    if (x > 0.0f && x < 8388608.0f)
        return x - static_cast<float> (static_cast<int> (x));
    return x - std::floor (x);
}

// Saw and sinepulse warp: the phase runs straight through (0, 0), (w, 0.5) and (1, 1), so it
// rises at (0.5 - w) / w below w and at (0.5 - w) / (1 - w) above it (added to the phase itself).
struct WarpSlopes
{
    float afterMiddle, beforeMiddle;
};

inline WarpSlopes warpSlopes (float w) noexcept
{
    const auto toMiddle = 0.5f - w;
    return { toMiddle / (1.0f - w), toMiddle / w };
}

inline float warpedPhase (float p, WarpSlopes slopes) noexcept
{
    return p + std::min (slopes.afterMiddle * (1.0f - p), slopes.beforeMiddle * p);
}

inline float sawWidth (float a) noexcept
{
    return clampTo (0.5f - 0.5f * a, 0.01f, 0.5f);
}

inline float sinePulseWidth (float a) noexcept
{
    return clampTo (0.5f - 0.49f * a, 0.01f, 0.5f);
}

// The square and pulse squeeze their phase by k / (1 - k).
inline float squeezeOf (float k) noexcept
{
    return k / (1.0f - k);
}

// FastMath keeps the standard fourth root for the pow it stands for elsewhere; the square
// takes its own, as its DCW terms are remade per sample while the DCW envelope moves.
template <typename Math>
float fourthRootWith (float a) noexcept
{
    if constexpr (std::is_same_v<Math, FastMath>)
        return fastmath::fourthRoot (a);
    else
        return Math::fourthRoot (a);
}

inline float squareSqueeze (float rootOfA) noexcept
{
    return squeezeOf (std::min (std::max (rootOfA, 0.0f), 0.999f));
}

inline float pulseSqueeze (float a) noexcept
{
    return squeezeOf (std::min (std::max (a, 0.0f), 0.99f));
}

// How many cycles the resonant shapes repeat per period.
inline float resonanceMultiple (float a, float r) noexcept
{
    return std::max (1.0f + (r - 1.0f) * a, 1.0f);
}

template <typename Math>
float saw (float p, WarpSlopes slopes) noexcept
{
    return Math::cosOfCycles (warpedPhase (p, slopes));
}

template <typename Math>
float square (float p, float squeeze) noexcept
{
    const auto s = fractionalPart (2.0f * p + 1.0f);
    const auto t = s - std::min (squeeze * (1.0f - s), s);
    const auto half = p < 0.5f ? 0.0f : 1.0f;
    return Math::cosOfCycles ((t + half) * 0.5f);
}

template <typename Math>
float pulse (float p, float squeeze) noexcept
{
    const auto t = p - std::min (squeeze * (1.0f - p), p);
    return Math::cosOfCycles (t);
}

template <typename Math>
float sinePulse (float p, WarpSlopes slopes) noexcept
{
    return Math::cosOfCycles (2.0f * warpedPhase (p, slopes));
}

template <typename Math>
float halfSine (float p, float w) noexcept
{
    if (p < 0.5f)
        return Math::cosOfCycles (p);

    return Math::cosOfCycles (std::min (0.5f + 0.5f * (p - 0.5f) / w, 1.0f));
}

template <typename Math>
float resSaw (float p, float multiple) noexcept
{
    const auto c = Math::cosOfCycles (fractionalPart (multiple * p));
    return 1.0f - (1.0f - p) * (1.0f - c);
}

template <typename Math>
float resTriangle (float p, float multiple) noexcept
{
    const auto c = Math::cosOfCycles (fractionalPart (multiple * p));
    const auto triangle = p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
    return triangle * (1.0f + c) - 1.0f;
}

template <typename Math>
float resTrapezoid (float p, float multiple) noexcept
{
    const auto s = Math::sinOfCycles (fractionalPart (multiple * p));
    return s * std::min (2.0f * (1.0f - p), 1.0f);
}

template <typename Math>
float resPulse (float p, float multiple) noexcept
{
    const auto c = Math::cosOfCycles (fractionalPart (multiple * p));
    return p < 0.5f ? c * (1.0f - 2.0f * p) : c * (2.0f * p - 1.0f);
}
} // namespace pdshapes

// One wave shape played sample by sample, keeping the terms that depend on the DCW alone (the
// warp's slopes, the squeeze, the resonance multiple) until the wave, the DCW or the set of
// functions changes: while the DCW holds still only the phase's part is computed per sample.
// The floats are those of computing everything afresh, since each term is the same operation
// on the same values. A NaN DCW never matches, so its terms are taken afresh every time.
class CachedPdShape
{
public:
    // The wave at a phase in cycles (0 <= phase < 1) and this DCW.
    template <typename Math>
    [[nodiscard]] float valueAt (int wave, float dcw, float p, float resonanceFactor = voiceResonanceFactor) noexcept
    {
        using namespace pdshapes;
        constexpr auto fast = std::is_same_v<Math, FastMath>;
        const auto stale = wave != madeForWave || !(dcw == madeForDcw) || fast != madeFast;
        if (stale)
        {
            madeForWave = wave;
            madeForDcw = dcw;
            madeFast = fast;
        }

        // The DCW held within 0..1, taken only where the terms are remade.
        const auto a = [dcw]
        { return clampTo (dcw, 0.0f, 1.0f); };
        switch (wave)
        {
            case sawWave:
                if (stale)
                    slopes = warpSlopes (sawWidth (a()));
                return saw<Math> (p, slopes);
            case squareWave:
                if (stale)
                    term = squareSqueeze (fourthRootWith<Math> (a()));
                return square<Math> (p, term);
            case pulseWave:
                if (stale)
                    term = pulseSqueeze (a());
                return pulse<Math> (p, term);
            case sinePulseWave:
                if (stale)
                    slopes = warpSlopes (sinePulseWidth (a()));
                return sinePulse<Math> (p, slopes);
            case halfSineWave:
                if (stale)
                    term = sawWidth (a());
                return halfSine<Math> (p, term);
            case resSawWave:
                if (stale)
                    term = resonanceMultiple (a(), resonanceFactor);
                return resSaw<Math> (p, term);
            case resTriangleWave:
                if (stale)
                    term = resonanceMultiple (a(), resonanceFactor);
                return resTriangle<Math> (p, term);
            case resTrapezoidWave:
                if (stale)
                    term = resonanceMultiple (a(), resonanceFactor);
                return resTrapezoid<Math> (p, term);
            case pwmWave: return p < 0.5f ? 1.0f : -1.0f;
            case resPulseWave:
                if (stale)
                    term = resonanceMultiple (a(), resonanceFactor);
                return resPulse<Math> (p, term);
            default: return 0.0f;
        }
    }

private:
    // No wave is this one, so the first call always takes its terms.
    static constexpr int noWave = -1000;

    int madeForWave = noWave;
    float madeForDcw = 0.0f;
    bool madeFast = false;
    pdshapes::WarpSlopes slopes {};
    float term = 0.0f;
};

// pdWaveform computed with the given set of functions.
template <typename Math>
[[nodiscard]] inline float pdWaveformWith (int wave, float phase, float dcw, float resonanceFactor) noexcept
{
    CachedPdShape shape;
    return shape.valueAt<Math> (wave, dcw, phase, resonanceFactor);
}

} // namespace kestrix::dsp
