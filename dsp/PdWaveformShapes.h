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

// Each shape is a cosine (or, for the resonant trapezoid, a sine) of an angle in cycles worked
// out from the phase, then, for the resonant shapes, a window over that cosine. The angles and
// the windows are kept apart so that several oscillators can share one polynomial.
inline float sawCycles (float p, WarpSlopes slopes) noexcept
{
    return warpedPhase (p, slopes);
}

inline float squareCycles (float p, float squeeze) noexcept
{
    const auto s = fractionalPart (2.0f * p + 1.0f);
    const auto t = s - std::min (squeeze * (1.0f - s), s);
    const auto half = p < 0.5f ? 0.0f : 1.0f;
    return (t + half) * 0.5f;
}

inline float pulseCycles (float p, float squeeze) noexcept
{
    return p - std::min (squeeze * (1.0f - p), p);
}

inline float sinePulseCycles (float p, WarpSlopes slopes) noexcept
{
    return 2.0f * warpedPhase (p, slopes);
}

inline float halfSineCycles (float p, float w) noexcept
{
    return p < 0.5f ? p : std::min (0.5f + 0.5f * (p - 0.5f) / w, 1.0f);
}

inline float resonantCycles (float p, float multiple) noexcept
{
    return fractionalPart (multiple * p);
}

inline float resSawWindow (float p, float c) noexcept
{
    return 1.0f - (1.0f - p) * (1.0f - c);
}

inline float resTriangleWindow (float p, float c) noexcept
{
    const auto triangle = p < 0.5f ? 2.0f * p : 2.0f - 2.0f * p;
    return triangle * (1.0f + c) - 1.0f;
}

inline float resTrapezoidWindow (float p, float s) noexcept
{
    return s * std::min (2.0f * (1.0f - p), 1.0f);
}

inline float resPulseWindow (float p, float c) noexcept
{
    return p < 0.5f ? c * (1.0f - 2.0f * p) : c * (2.0f * p - 1.0f);
}

template <typename Math>
float saw (float p, WarpSlopes slopes) noexcept
{
    return Math::cosOfCycles (sawCycles (p, slopes));
}

template <typename Math>
float square (float p, float squeeze) noexcept
{
    return Math::cosOfCycles (squareCycles (p, squeeze));
}

template <typename Math>
float pulse (float p, float squeeze) noexcept
{
    return Math::cosOfCycles (pulseCycles (p, squeeze));
}

template <typename Math>
float sinePulse (float p, WarpSlopes slopes) noexcept
{
    return Math::cosOfCycles (sinePulseCycles (p, slopes));
}

template <typename Math>
float halfSine (float p, float w) noexcept
{
    return Math::cosOfCycles (halfSineCycles (p, w));
}

template <typename Math>
float resSaw (float p, float multiple) noexcept
{
    return resSawWindow (p, Math::cosOfCycles (resonantCycles (p, multiple)));
}

template <typename Math>
float resTriangle (float p, float multiple) noexcept
{
    return resTriangleWindow (p, Math::cosOfCycles (resonantCycles (p, multiple)));
}

template <typename Math>
float resTrapezoid (float p, float multiple) noexcept
{
    return resTrapezoidWindow (p, Math::sinOfCycles (resonantCycles (p, multiple)));
}

template <typename Math>
float resPulse (float p, float multiple) noexcept
{
    return resPulseWindow (p, Math::cosOfCycles (resonantCycles (p, multiple)));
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
        const auto stale = takeStale<Math> (wave, dcw);
        // Each case remakes its own terms, so the remaking compiles into the shape's own branch.
        const auto remake = [&] (int knownWave)
        {
            if (stale)
                makeTerms<Math> (knownWave, dcw, resonanceFactor);
        };
        switch (wave)
        {
            case sawWave: remake (sawWave); return saw<Math> (p, slopes);
            case squareWave: remake (squareWave); return square<Math> (p, term);
            case pulseWave: remake (pulseWave); return pulse<Math> (p, term);
            case sinePulseWave: remake (sinePulseWave); return sinePulse<Math> (p, slopes);
            case halfSineWave: remake (halfSineWave); return halfSine<Math> (p, term);
            case resSawWave: remake (resSawWave); return resSaw<Math> (p, term);
            case resTriangleWave: remake (resTriangleWave); return resTriangle<Math> (p, term);
            case resTrapezoidWave: remake (resTrapezoidWave); return resTrapezoid<Math> (p, term);
            case pwmWave: return p < 0.5f ? 1.0f : -1.0f;
            case resPulseWave: remake (resPulseWave); return resPulse<Math> (p, term);
            default: return 0.0f;
        }
    }

    // valueAt<FastMath> in two halves, so that several shapes can share one polynomial: the
    // argument z of sinOfQuarterTurn here, and the shape from s = sin (2 pi z) in
    // fromQuarterTurnSine. The pwm shape and unknown waves need no sine and ignore s.
    [[nodiscard, gnu::always_inline]] float quarterTurnAt (int wave, float dcw, float p, float resonanceFactor = voiceResonanceFactor) noexcept
    {
        using namespace pdshapes;
        const auto stale = takeStale<FastMath> (wave, dcw);
        const auto remake = [&] (int knownWave)
        {
            if (stale)
                makeTerms<FastMath> (knownWave, dcw, resonanceFactor);
        };
        switch (wave)
        {
            case sawWave: remake (sawWave); return fastmath::cosineQuarterTurn (sawCycles (p, slopes));
            case squareWave: remake (squareWave); return fastmath::cosineQuarterTurn (squareCycles (p, term));
            case pulseWave: remake (pulseWave); return fastmath::cosineQuarterTurn (pulseCycles (p, term));
            case sinePulseWave: remake (sinePulseWave); return fastmath::cosineQuarterTurn (sinePulseCycles (p, slopes));
            case halfSineWave: remake (halfSineWave); return fastmath::cosineQuarterTurn (halfSineCycles (p, term));
            case resSawWave: remake (resSawWave); return fastmath::cosineQuarterTurn (resonantCycles (p, term));
            case resTriangleWave: remake (resTriangleWave); return fastmath::cosineQuarterTurn (resonantCycles (p, term));
            case resTrapezoidWave: remake (resTrapezoidWave); return fastmath::sineQuarterTurn (resonantCycles (p, term));
            case resPulseWave: remake (resPulseWave); return fastmath::cosineQuarterTurn (resonantCycles (p, term));
            default: return 0.0f;
        }
    }

    [[nodiscard, gnu::always_inline]] static float fromQuarterTurnSine (int wave, float p, float s) noexcept
    {
        using namespace pdshapes;
        switch (wave)
        {
            case sawWave:
            case squareWave:
            case pulseWave:
            case sinePulseWave:
            case halfSineWave: return s;
            case resSawWave: return resSawWindow (p, s);
            case resTriangleWave: return resTriangleWindow (p, s);
            case resTrapezoidWave: return resTrapezoidWindow (p, s);
            case pwmWave: return p < 0.5f ? 1.0f : -1.0f;
            case resPulseWave: return resPulseWindow (p, s);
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

    // Whether the DCW's terms must be remade (the wave, the DCW or the set of functions changed),
    // noting what they will be made for.
    template <typename Math>
    [[nodiscard]] bool takeStale (int wave, float dcw) noexcept
    {
        constexpr auto fast = std::is_same_v<Math, FastMath>;
        const auto stale = wave != madeForWave || !(dcw == madeForDcw) || fast != madeFast;
        if (stale)
        {
            madeForWave = wave;
            madeForDcw = dcw;
            madeFast = fast;
        }
        return stale;
    }

    // The terms of one wave from the DCW, held within 0..1.
    template <typename Math>
    void makeTerms (int wave, float dcw, float resonanceFactor) noexcept
    {
        using namespace pdshapes;
        const auto a = clampTo (dcw, 0.0f, 1.0f);
        switch (wave)
        {
            case sawWave: slopes = warpSlopes (sawWidth (a)); break;
            case squareWave: term = squareSqueeze (Math::fourthRoot (a)); break;
            case pulseWave: term = pulseSqueeze (a); break;
            case sinePulseWave: slopes = warpSlopes (sinePulseWidth (a)); break;
            case halfSineWave: term = sawWidth (a); break;
            case resSawWave:
            case resTriangleWave:
            case resTrapezoidWave:
            case resPulseWave: term = resonanceMultiple (a, resonanceFactor); break;
            default: break;
        }
    }
};

// pdWaveform computed with the given set of functions.
template <typename Math>
[[nodiscard]] inline float pdWaveformWith (int wave, float phase, float dcw, float resonanceFactor) noexcept
{
    CachedPdShape shape;
    return shape.valueAt<Math> (wave, dcw, phase, resonanceFactor);
}

} // namespace kestrix::dsp
