#pragma once

#include "FastMath.h"
#include "FastMathPairLanes.h"
#include "PdWaveform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace kestrix::dsp
{

// The phase-distortion shapes, written once for either set of functions (ExactMath or FastMath)
// and inline, so that the oscillators' per-sample calls compile into their tick. The angles are
// kept in cycles: cos (2 pi q), cos (pi (t + h)) = cos (2 pi (t + h) / 2) and cos (4 pi q) =
// cos (2 pi (2 q)) are the same floats either way.
namespace pdshapes
{
// x - floor x. Every positive x below 2^23 (all that the shapes take from a phase) truncates
// to its floor, which SSE2 does in one conversion where its floor takes a dozen steps. Positive
// floats order as their bits do, so one unsigned comparison of the bits finds them (0, the
// negatives and the NaNs fall outside).
inline float fractionalPart (float x) noexcept
{
    constexpr std::uint32_t twoToThe23Bits = 0x4b000000u;
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    if (bits - 1u < twoToThe23Bits - 1u)
        return x - static_cast<float> (static_cast<int> (x));
    return x - std::floor (x);
}

// Saw and sinepulse warp: the phase runs straight through (0, 0), (w, 0.5) and (1, 1), so it
// rises at (0.5 - w) / w below w and at (0.5 - w) / (1 - w) above it (added to the phase itself).
template <typename Value>
struct WarpSlopesOf
{
    Value afterMiddle, beforeMiddle;
};
using WarpSlopes = WarpSlopesOf<float>;

template <typename Value>
[[nodiscard, gnu::always_inline]] inline WarpSlopesOf<Value> warpSlopes (Value w) noexcept
{
    const auto toMiddle = 0.5f - w;
    return { toMiddle / (1.0f - w), toMiddle / w };
}

// The per-sample steps below are written once for a float and for four lanes (FloatLanes), each
// lane taking the float's steps: std::min (a, b) is b < a ? b : a, and a choice between two
// values is a per-lane select. On lanes, minps (b, a) and maxps (b, a) make the choices of
// smaller and larger in one step: each takes its first operand where the comparison holds and
// its second otherwise (equal zeros and NaNs included), as the selects do.
template <typename Value>
[[nodiscard, gnu::always_inline]] inline Value smaller (Value a, Value b) noexcept
{
    if constexpr (std::is_same_v<Value, float>)
        return b < a ? b : a;
    else
        return (Value) _mm_min_ps ((__m128) b, (__m128) a);
}

template <typename Value>
[[nodiscard, gnu::always_inline]] constexpr Value lanesOf (float x) noexcept
{
    if constexpr (std::is_same_v<Value, float>)
        return x;
    else
        return Value { x, x, x, x };
}

// The constants of the windows and cycles below, for a float or in lanes. The lanes are read
// through fastmath::opaqueTable: each is then a memory operand of its step, where GCC would
// otherwise spread a float across the lanes before each use.
template <typename Value>
struct ShapeConstants
{
    Value one = lanesOf<Value> (1.0f), two = lanesOf<Value> (2.0f), half = lanesOf<Value> (0.5f);
};

template <typename Value>
inline constexpr ShapeConstants<Value> shapeConstantValues {};

template <typename Value>
[[nodiscard, gnu::always_inline]] inline const ShapeConstants<Value>& shapeConstants() noexcept
{
    if constexpr (std::is_same_v<Value, float>)
        return shapeConstantValues<float>;
    else
        return fastmath::opaqueTable (shapeConstantValues<Value>);
}

// x held within lo .. hi (a NaN stays NaN). On lanes, below lo the upper bound leaves x as it is,
// so bounding from above first and then from below makes the same choice.
template <typename Value>
[[nodiscard, gnu::always_inline]] inline Value clampTo (Value x, float lo, float hi) noexcept
{
    if constexpr (std::is_same_v<Value, float>)
        return x < lo ? lo : (x > hi ? hi : x);
    else
        return (Value) _mm_max_ps ((__m128) lanesOf<Value> (lo), _mm_min_ps ((__m128) lanesOf<Value> (hi), (__m128) x));
}

// std::max's choice: a unless a < b.
template <typename Value>
[[nodiscard, gnu::always_inline]] inline Value larger (Value a, Value b) noexcept
{
    if constexpr (std::is_same_v<Value, float>)
        return a < b ? b : a;
    else
        return (Value) _mm_max_ps ((__m128) b, (__m128) a);
}

// fractionalPart in each lane: the truncation wherever every lane lies within 0 .. 2^23 (there
// x - trunc x is x - floor x, 0 included), else the float's own steps lane by lane.
[[nodiscard, gnu::always_inline]] inline fastmath::FloatLanes fractionalPart (fastmath::FloatLanes x) noexcept
{
    using IntLanes = std::int32_t __attribute__ ((vector_size (16)));
    const auto bits = (IntLanes) x;
    const auto outside = (bits < 0) | (bits >= 0x4b000000);
    if (_mm_movemask_ps ((__m128) outside) == 0)
        return x - __builtin_convertvector(__builtin_convertvector(x, IntLanes), fastmath::FloatLanes);
    return fastmath::FloatLanes { fractionalPart (x[0]), fractionalPart (x[1]), fractionalPart (x[2]), fractionalPart (x[3]) };
}

template <typename Value>
[[nodiscard, gnu::always_inline]] inline Value warpedPhase (Value p, Value afterMiddle, Value beforeMiddle) noexcept
{
    return p + smaller (afterMiddle * (1.0f - p), beforeMiddle * p);
}

inline float warpedPhase (float p, WarpSlopes slopes) noexcept
{
    return warpedPhase (p, slopes.afterMiddle, slopes.beforeMiddle);
}

template <typename Value>
[[nodiscard, gnu::always_inline]] inline Value sawWidth (Value a) noexcept
{
    return clampTo (0.5f - 0.5f * a, 0.01f, 0.5f);
}

template <typename Value>
[[nodiscard, gnu::always_inline]] inline Value sinePulseWidth (Value a) noexcept
{
    return clampTo (0.5f - 0.49f * a, 0.01f, 0.5f);
}

// The square and pulse squeeze their phase by k / (1 - k).
template <typename Value>
[[nodiscard, gnu::always_inline]] inline Value squeezeOf (Value k) noexcept
{
    return k / (1.0f - k);
}

template <typename Value>
[[nodiscard, gnu::always_inline]] inline Value squareSqueeze (Value rootOfA) noexcept
{
    return squeezeOf (smaller (larger (rootOfA, lanesOf<Value> (0.0f)), lanesOf<Value> (0.999f)));
}

template <typename Value>
[[nodiscard, gnu::always_inline]] inline Value pulseSqueeze (Value a) noexcept
{
    return squeezeOf (smaller (larger (a, lanesOf<Value> (0.0f)), lanesOf<Value> (0.99f)));
}

// How many cycles the resonant shapes repeat per period.
template <typename Value>
[[nodiscard, gnu::always_inline]] inline Value resonanceMultiple (Value a, float r) noexcept
{
    return larger (1.0f + (r - 1.0f) * a, lanesOf<Value> (1.0f));
}

// Each shape is a cosine (or, for the resonant trapezoid, a sine) of an angle in cycles worked
// out from the phase, then, for the resonant shapes, a window over that cosine. The angles and
// the windows are kept apart so that several oscillators can share one polynomial.
inline float sawCycles (float p, WarpSlopes slopes) noexcept
{
    return warpedPhase (p, slopes);
}

template <typename Value>
[[nodiscard, gnu::always_inline]] inline Value squareCycles (Value p, Value squeeze) noexcept
{
    const auto s = fractionalPart (2.0f * p + 1.0f);
    const auto t = s - smaller (squeeze * (1.0f - s), s);
    const Value half = p < 0.5f ? lanesOf<Value> (0.0f) : lanesOf<Value> (1.0f);
    return (t + half) * 0.5f;
}

template <typename Value>
[[nodiscard, gnu::always_inline]] inline Value pulseCycles (Value p, Value squeeze) noexcept
{
    return p - smaller (squeeze * (1.0f - p), p);
}

// squareCycles in lanes 0 and 1 and pulseCycles in lanes 2 and 3, each lane taking its own
// squeeze: the square squeezes frac (2p + 1) as the pulse squeezes p, so one squeeze serves both,
// and the square's lanes then move onto their half cycle.
[[nodiscard, gnu::always_inline]] inline fastmath::FloatLanes squareAndPulseCycles (fastmath::FloatLanes p, fastmath::FloatLanes squeeze) noexcept
{
    using fastmath::FloatLanes;
    const auto& k = shapeConstants<FloatLanes>();
    const auto squeezed = __builtin_shufflevector (fractionalPart (k.two * p + k.one), p, 0, 1, 6, 7);
    const auto t = squeezed - smaller (squeeze * (k.one - squeezed), squeezed);
    const FloatLanes half = p < k.half ? lanesOf<FloatLanes> (0.0f) : k.one;
    return __builtin_shufflevector ((t + half) * k.half, t, 0, 1, 6, 7);
}

inline float sinePulseCycles (float p, WarpSlopes slopes) noexcept
{
    return 2.0f * warpedPhase (p, slopes);
}

template <typename Value>
[[nodiscard, gnu::always_inline]] inline Value halfSineCycles (Value p, Value w) noexcept
{
    const Value stretched = smaller (0.5f + 0.5f * (p - 0.5f) / w, lanesOf<Value> (1.0f));
    return p < 0.5f ? p : stretched;
}

template <typename Value>
[[nodiscard, gnu::always_inline]] inline Value resonantCycles (Value p, Value multiple) noexcept
{
    return fractionalPart (multiple * p);
}

template <typename Value>
[[nodiscard, gnu::always_inline]] inline Value resSawWindow (Value p, Value c) noexcept
{
    const auto& k = shapeConstants<Value>();
    return k.one - (k.one - p) * (k.one - c);
}

template <typename Value>
[[nodiscard, gnu::always_inline]] inline Value resTriangleWindow (Value p, Value c) noexcept
{
    const auto& k = shapeConstants<Value>();
    const Value rising = k.two * p;
    const Value falling = k.two - k.two * p;
    const Value triangle = p < k.half ? rising : falling;
    return triangle * (k.one + c) - k.one;
}

template <typename Value>
[[nodiscard, gnu::always_inline]] inline Value resTrapezoidWindow (Value p, Value s) noexcept
{
    return s * smaller (2.0f * (1.0f - p), lanesOf<Value> (1.0f));
}

template <typename Value>
[[nodiscard, gnu::always_inline]] inline Value resPulseWindow (Value p, Value c) noexcept
{
    const Value falling = c * (1.0f - 2.0f * p);
    const Value rising = c * (2.0f * p - 1.0f);
    return p < 0.5f ? falling : rising;
}

// fastmath::sinOfQuarterTurnLanes' coefficients, as lanes.
struct SineLaneCoefficients
{
    fastmath::FloatLanes z13 { 3.8199525848482803f, 3.8199525848482803f, 3.8199525848482803f, 3.8199525848482803f };
    fastmath::FloatLanes z11 { 15.094642576822984f, 15.094642576822984f, 15.094642576822984f, 15.094642576822984f };
    fastmath::FloatLanes z9 { 42.058693944897634f, 42.058693944897634f, 42.058693944897634f, 42.058693944897634f };
    fastmath::FloatLanes z7 { 76.70585975306136f, 76.70585975306136f, 76.70585975306136f, 76.70585975306136f };
    fastmath::FloatLanes z5 { 81.60524927607504f, 81.60524927607504f, 81.60524927607504f, 81.60524927607504f };
    fastmath::FloatLanes z3 { 41.341702240399755f, 41.341702240399755f, 41.341702240399755f, 41.341702240399755f };
    fastmath::FloatLanes z1 { 6.283185307179586f, 6.283185307179586f, 6.283185307179586f, 6.283185307179586f };
};

inline constexpr SineLaneCoefficients sineLaneCoefficients {};

[[nodiscard, gnu::always_inline]] inline const SineLaneCoefficients& sineCoefficients() noexcept
{
    return fastmath::opaqueTable (sineLaneCoefficients);
}

// fastmath::sinOfQuarterTurnLanes with its coefficients read from the table: the same steps on the
// same floats.
[[nodiscard, gnu::always_inline]] inline fastmath::FloatLanes sinOfQuarterTurnLanes (fastmath::FloatLanes z) noexcept
{
    const auto& k = sineCoefficients();
    const auto z2 = z * z;
    auto p = k.z13 * z2 - k.z11;
    p = p * z2 + k.z9;
    p = p * z2 - k.z7;
    p = p * z2 + k.z5;
    p = p * z2 - k.z3;
    p = p * z2 + k.z1;
    return p * z;
}

// Whether a shape takes the sine of its cycles (the resonant trapezoid) instead of the cosine.
template <int Wave>
constexpr bool takesSine = Wave == resTrapezoidWave;

// The shape from the cosine (or sine) c of its cycles: c itself, or a window over it.
template <int Wave, typename Value>
[[nodiscard, gnu::always_inline]] inline Value windowed (Value p, Value c) noexcept
{
    if constexpr (Wave == resSawWave)
        return resSawWindow (p, c);
    else if constexpr (Wave == resTriangleWave)
        return resTriangleWindow (p, c);
    else if constexpr (Wave == resTrapezoidWave)
        return resTrapezoidWindow (p, c);
    else if constexpr (Wave == resPulseWave)
        return resPulseWindow (p, c);
    else
        return c;
}

// The four resonant shapes share their term and their cycles.
template <int Wave>
constexpr bool isResonant = Wave == resSawWave || Wave == resTriangleWave || Wave == resTrapezoidWave || Wave == resPulseWave;
} // namespace pdshapes

// Calls visit with a wave within 0..9 as a compile-time constant (std::integral_constant), so that
// code written once for every shape compiles into a straight line per shape; any other wave is
// taken as the last one, so callers test isWaveShape first.
template <typename Visitor>
[[gnu::always_inline]] inline decltype (auto) withWaveConstant (int wave, Visitor&& visit)
{
    switch (wave)
    {
        case sawWave: return visit (std::integral_constant<int, sawWave> {});
        case squareWave: return visit (std::integral_constant<int, squareWave> {});
        case pulseWave: return visit (std::integral_constant<int, pulseWave> {});
        case sinePulseWave: return visit (std::integral_constant<int, sinePulseWave> {});
        case halfSineWave: return visit (std::integral_constant<int, halfSineWave> {});
        case resSawWave: return visit (std::integral_constant<int, resSawWave> {});
        case resTriangleWave: return visit (std::integral_constant<int, resTriangleWave> {});
        case resTrapezoidWave: return visit (std::integral_constant<int, resTrapezoidWave> {});
        case pwmWave: return visit (std::integral_constant<int, pwmWave> {});
        default: return visit (std::integral_constant<int, resPulseWave> {});
    }
}

// One wave shape played sample by sample, keeping the terms that depend on the DCW alone (the
// warp's slopes, the squeeze, the resonance multiple) until the wave, the DCW or the set of
// functions changes: while the DCW holds still only the phase's part is computed per sample.
// The floats are those of computing everything afresh, since each term is the same operation
// on the same values. A NaN DCW never matches, so its terms are taken afresh every time.
// Each shape is also written per wave (valueOf, cyclesOf), for callers that know it ahead.
class CachedPdShape
{
public:
    // The wave at a phase in cycles (0 <= phase < 1) and this DCW.
    template <typename Math>
    [[nodiscard]] float valueAt (int wave, float dcw, float p, float resonanceFactor = voiceResonanceFactor) noexcept
    {
        if (!isWaveShape (wave))
            return 0.0f;
        return withWaveConstant (wave, [&] (auto knownWave)
                                 { return valueOf<knownWave(), Math> (dcw, p, resonanceFactor); });
    }

    // valueAt for a wave known ahead.
    template <int Wave, typename Math>
    [[nodiscard, gnu::always_inline]] float valueOf (float dcw, float p, float resonanceFactor = voiceResonanceFactor) noexcept
    {
        if constexpr (Wave == pwmWave)
            return p < 0.5f ? 1.0f : -1.0f;
        else
            return pdshapes::windowed<Wave> (p, trigonometricOf<Wave, Math> (cyclesOf<Wave, Math> (dcw, p, resonanceFactor)));
    }

    // The cosine (or sine) of the cycles a shape other than pwm takes, from those cycles.
    template <int Wave, typename Math>
    [[nodiscard, gnu::always_inline]] static float trigonometricOf (float cycles) noexcept
    {
        if constexpr (pdshapes::takesSine<Wave>)
            return Math::sinOfCycles (cycles);
        else
            return Math::cosOfCycles (cycles);
    }

    // The argument z of sinOfQuarterTurn whose sine is trigonometricOf<Wave, FastMath> (cycles),
    // so that several shapes can share one polynomial.
    template <int Wave>
    [[nodiscard, gnu::always_inline]] static float quarterTurnOf (float cycles) noexcept
    {
        if constexpr (pdshapes::takesSine<Wave>)
            return fastmath::sineQuarterTurn (cycles);
        else
            return fastmath::cosineQuarterTurn (cycles);
    }

    // quarterTurnOf in each lane.
    template <int Wave>
    [[nodiscard, gnu::always_inline]] static fastmath::FloatLanes quarterTurnsOf (fastmath::FloatLanes cycles) noexcept
    {
        if constexpr (pdshapes::takesSine<Wave>)
            return fastmath::sineQuarterTurnLanes (cycles);
        else
            return fastmath::cosineQuarterTurnLanes (cycles);
    }

    // Makes the terms of this DCW where they are stale (as cyclesOf does first).
    template <int Wave, typename Math>
    [[gnu::always_inline]] void takeTermsFor (float dcw, float resonanceFactor = voiceResonanceFactor) noexcept
    {
        if (takeStale<Math> (Wave, dcw))
            makeTerms<Wave, Math> (dcw, resonanceFactor);
    }

    // The DCW's terms: the warp's slopes (saw, sine pulse) or the one term of the other shapes, in
    // afterMiddleOrTerm; for a float or for four lanes.
    template <typename Value>
    struct Terms
    {
        Value afterMiddleOrTerm {}, beforeMiddle {};
    };
    using TermLanes = Terms<fastmath::FloatLanes>;

    // makeTerms<Wave, FastMath> at the voice's resonance, for a float or for four DCWs (each lane
    // the float's steps).
    template <int Wave, typename Value>
    [[nodiscard, gnu::always_inline]] static Terms<Value> termsOf (Value dcw) noexcept
    {
        using namespace pdshapes;
        const auto a = clampTo (dcw, 0.0f, 1.0f);
        if constexpr (Wave == sawWave || Wave == sinePulseWave)
        {
            const auto slopes = warpSlopes (Wave == sawWave ? sawWidth (a) : sinePulseWidth (a));
            return { slopes.afterMiddle, slopes.beforeMiddle };
        }
        else if constexpr (Wave == squareWave)
        {
            if constexpr (std::is_same_v<Value, float>)
                return { squareSqueeze (fastmath::fourthRoot (a)) };
            else
                return { squareSqueeze (fastmath::fourthRootLanes (a)) };
        }
        else if constexpr (Wave == pulseWave)
            return { pulseSqueeze (a) };
        else if constexpr (Wave == halfSineWave)
            return { sawWidth (a) };
        else
            return { resonanceMultiple (a, voiceResonanceFactor) };
    }

    // termsOf<squareWave> in lanes 0 and 1 and termsOf<pulseWave> in lanes 2 and 3, the same floats:
    // the DCWs held within 0..1 (and their fourth roots) need no lower bound, and one division
    // makes both squeezes.
    [[nodiscard, gnu::always_inline]] static TermLanes squareAndPulseTermsOf (fastmath::FloatLanes dcw) noexcept
    {
        const auto a = pdshapes::clampTo (dcw, 0.0f, 1.0f);
        const auto rootsThenDcws = __builtin_shufflevector (fastmath::fourthRootLanes (a), a, 0, 1, 6, 7);
        constexpr fastmath::FloatLanes highest { 0.999f, 0.999f, 0.99f, 0.99f };
        return { pdshapes::squeezeOf (pdshapes::smaller (rootsThenDcws, highest)) };
    }

    // This shape's terms of a wave, taken ahead by takeTermsFor, in every lane.
    template <int Wave>
    [[nodiscard, gnu::always_inline]] TermLanes termsInEveryLane() const noexcept
    {
        using fastmath::FloatLanes;
        using pdshapes::lanesOf;
        if constexpr (Wave == sawWave || Wave == sinePulseWave)
            return { lanesOf<FloatLanes> (slopes.afterMiddle), lanesOf<FloatLanes> (slopes.beforeMiddle) };
        else
            return { lanesOf<FloatLanes> (term) };
    }

    // cyclesOf in four lanes, each with its own phase and its own terms. A lane that holds another
    // wave's terms gives a value to throw away.
    template <int Wave>
    [[nodiscard, gnu::always_inline]] static fastmath::FloatLanes cyclesInLanes (fastmath::FloatLanes p, const TermLanes& terms) noexcept
    {
        using namespace pdshapes;
        const auto& term = terms.afterMiddleOrTerm;
        if constexpr (Wave == sawWave)
            return warpedPhase (p, term, terms.beforeMiddle);
        else if constexpr (Wave == sinePulseWave)
            return 2.0f * warpedPhase (p, term, terms.beforeMiddle);
        else if constexpr (Wave == squareWave)
            return squareCycles (p, term);
        else if constexpr (Wave == pulseWave)
            return pulseCycles (p, term);
        else if constexpr (Wave == halfSineWave)
            return halfSineCycles (p, term);
        else
            return resonantCycles (p, term);
    }

    // The angle in cycles of the cosine (or sine) of a shape other than pwm, at this DCW.
    template <int Wave, typename Math>
    [[nodiscard, gnu::always_inline]] float cyclesOf (float dcw, float p, float resonanceFactor = voiceResonanceFactor) noexcept
    {
        using namespace pdshapes;
        takeTermsFor<Wave, Math> (dcw, resonanceFactor);
        if constexpr (Wave == sawWave)
            return sawCycles (p, slopes);
        else if constexpr (Wave == squareWave)
            return squareCycles (p, term);
        else if constexpr (Wave == pulseWave)
            return pulseCycles (p, term);
        else if constexpr (Wave == sinePulseWave)
            return sinePulseCycles (p, slopes);
        else if constexpr (Wave == halfSineWave)
            return halfSineCycles (p, term);
        else
            return resonantCycles (p, term);
    }

private:
    // No wave is this one, so the first call always takes its terms.
    static constexpr int noWave = -1000;

    // The wave the terms were made for, as its index with the fast functions and -1 - index with
    // the standard ones, so that one comparison tests both.
    int madeFor = noWave;
    float madeForDcw = 0.0f;
    pdshapes::WarpSlopes slopes {};
    float term = 0.0f;

    // Whether the DCW's terms must be remade (the wave, the DCW or the set of functions changed),
    // noting what they will be made for. Only waves within 0..9 come here.
    template <typename Math>
    [[nodiscard]] bool takeStale (int wave, float dcw) noexcept
    {
        const auto key = std::is_same_v<Math, FastMath> ? wave : -1 - wave;
        const auto stale = key != madeFor || !(dcw == madeForDcw);
        if (stale)
        {
            madeFor = key;
            madeForDcw = dcw;
        }
        return stale;
    }

    // The terms of one wave from the DCW, held within 0..1.
    template <int Wave, typename Math>
    void makeTerms (float dcw, float resonanceFactor) noexcept
    {
        using namespace pdshapes;
        const auto a = clampTo (dcw, 0.0f, 1.0f);
        if constexpr (Wave == sawWave)
            slopes = warpSlopes (sawWidth (a));
        else if constexpr (Wave == squareWave)
            term = squareSqueeze (Math::fourthRoot (a));
        else if constexpr (Wave == pulseWave)
            term = pulseSqueeze (a);
        else if constexpr (Wave == sinePulseWave)
            slopes = warpSlopes (sinePulseWidth (a));
        else if constexpr (Wave == halfSineWave)
            term = sawWidth (a);
        else
            term = resonanceMultiple (a, resonanceFactor);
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
