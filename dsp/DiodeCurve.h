#pragma once

#include "FastMath.h"
#include "FastMathPairLanes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

#include <emmintrin.h>

namespace kestrix::dsp
{

// The output of a 0.7-asymmetric diode pair with a 26 mV thermal voltage: the root of
// f (y) = y + 0.1 (e^(y / 26 mV) - 0.7 e^(-y / 26 mV)) - t. Without its linear term the equation
// reads 0.2 sqrt 0.7 sinh (y / 26 mV - ln sqrt 0.7) = t, whose closed-form root y0 starts the
// solution, where starting from t itself would move at most 26 mV per step and never saturate.
// x is the input, a the drive gain (> 1). Never an open-ended loop.
//
// The equation is scaled around to play beside the soft and fold shapes. Its slope at rest is
// 1 / 7.44, and it bends near t = 0.17: taken as it stands it passed small signals 17.5 dB down
// and bit long before the other shapes. So its rest point (the root at t = 0, 4 mV below zero,
// where the 0.7 leaves the pair) is taken from the output, which then passes small signals at
// unity gain and holds no offset of its own, and the target grows as a^1.5 x / 3: with the auto
// make-up the curve then plays within 2 dB of the soft shape from 0 to 24 dB of drive, bending
// as gently at light drive and saturating as hard at full drive, where it peaks just below it.
//
// At y0 the exponentials are known without computing them: with u = t / (0.2 sqrt 0.7) and
// r = sqrt (u^2 + 1), e^(y0 / 26 mV) is sqrt 0.7 (u + r), so f (y0) = y0 and, with
// s = 2 sqrt 0.7 r 0.1 / 26 mV, the derivatives at y0 are 1 + s, then s u / r, s and s u / r
// over the powers of 26 mV.
//
// The reference (ExactMath) takes exactly two Newton steps from y0: the first is y0 s / (1 + s);
// the second's quotient is multiplied through by e = e^(y / 26 mV), which leaves one division
// instead of three. Both land within 1e-5 of the root for every input and drive.
//
// The fast form replaces the two steps by one correction of the same (fourth) order: the root's
// Taylor series about y0, inverted, is a polynomial in the Newton step z = y0 / (1 + s) (in units
// of 26 mV) whose coefficients share the one division 1 / (1 + s), which runs beside the
// logarithm: no exponential, and no division after it. Its error is of the order of the step's
// fifth power, below that of the two Newton steps.
namespace diodecurve
{
constexpr float thermalVoltage = 0.026f;
constexpr float inverseThermalVoltage = 38.461536f;
constexpr float largestExponent = 30.0f;
constexpr float slopeScale = 3.8461537f;           // 0.1 / 26 mV
constexpr float logRootOfAsymmetry = -0.17833747f; // ln sqrt 0.7
constexpr float inverseSinhScale = 5.9761430f;     // 1 / (0.2 sqrt 0.7)
constexpr float startSlopeScale = 6.4358464f;      // 2 sqrt 0.7 x 0.1 / 26 mV
// The root at t = 0, in units of 26 mV: the curve's rest point, which the output leaves out.
constexpr float restPoint = -0.15435598f;
// The target is inputScale a^1.5 x, and the output unityOutputScale / a^1.5 times the root's
// distance from rest in units of 26 mV: 26 mV f' (rest) / inputScale, with f' (rest) = 7.4376971,
// so that small signals pass at unity gain.
constexpr float inputScale = 1.0f / 3.0f;
constexpr float unityOutputScale = 0.58014037f;

// The fast form's correction: y / 26 mV = b - z (1 + c2 z + c3 z^2 + c4 z^3) for the start
// b = y0 / 26 mV, with q = 1 / (1 + s), z = b q, c2 = v / 2, c3 = 2 c2^2 - w / 6 and
// c4 = 5 c2^3 - 5 c2 w / 6 + v / 24, where v = startSlopeScale u q and w = s q, so that
// v / 24 = c2 / 12. The result is taken from the rest point: the start's distance from it,
// found beside the start itself, leaves the correction's last subtraction where it was.
struct CorrectionConstants
{
    fastmath::FloatLanes one, halfStartSlope, sixth, fiveSixths, five, twelfth;
};

// Always inline, since a call would make the caller spill every register it holds.
[[nodiscard, gnu::always_inline]] inline fastmath::FloatLanes correctedFromRest (fastmath::FloatLanes start, fastmath::FloatLanes startFromRest, fastmath::FloatLanes u,
                                                                                 fastmath::FloatLanes s, fastmath::FloatLanes q, const CorrectionConstants& k) noexcept
{
    const auto w = s * q;
    const auto c2 = k.halfStartSlope * u * q;
    const auto c2Squared = c2 * c2;
    const auto c3 = (c2Squared + c2Squared) - k.sixth * w;
    const auto c4 = c2 * (k.five * c2Squared - k.fiveSixths * w) + k.twelfth * c2;
    const auto z = start * q;
    const auto z2 = z * z;
    const auto polynomial = (k.one + c2 * z) + z2 * (c3 + c4 * z);
    return startFromRest - z * polynomial;
}
} // namespace diodecurve

namespace diodelanes
{
using fastmath::FloatLanes;

constexpr FloatLanes lanesOf (float value) noexcept
{
    return FloatLanes { value, value, value, value };
}

// Every constant of the lanes' curve, four lanes each. The start's logarithm: ln m = f P (f) with
// P's coefficients from the constant term up, and ln 2 in two parts so that e ln 2 is exact.
struct LaneConstants
{
    diodecurve::CorrectionConstants correction { lanesOf (1.0f), lanesOf (0.5f * diodecurve::startSlopeScale), lanesOf (1.0f / 6.0f), lanesOf (5.0f / 6.0f), lanesOf (5.0f), lanesOf (1.0f / 12.0f) };
    FloatLanes inverseSinhScale = lanesOf (diodecurve::inverseSinhScale);
    FloatLanes startSlopeScale = lanesOf (diodecurve::startSlopeScale);
    FloatLanes logRootOfAsymmetry = lanesOf (diodecurve::logRootOfAsymmetry);
    FloatLanes logRootOfAsymmetryFromRest = lanesOf (diodecurve::logRootOfAsymmetry - diodecurve::restPoint);
    FloatLanes signBit = lanesOf (-0.0f);
    FloatLanes logTerms[6] = { lanesOf (1.00001442f), lanesOf (-0.499844044f), lanesOf (0.33224234f), lanesOf (-0.254872978f), lanesOf (0.223252654f), lanesOf (-0.142301932f) };
    FloatLanes logOfTwoHigh = lanesOf (0.693359375f), logOfTwoLow = lanesOf (2.12194440e-4f);
};
inline constexpr LaneConstants laneConstants {};

[[nodiscard]] inline const LaneConstants& constants() noexcept
{
    return fastmath::opaqueTable (laneConstants);
}

inline __m128 select (__m128 mask, __m128 ifTrue, __m128 ifFalse) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, ifTrue), _mm_andnot_ps (mask, ifFalse));
}

inline __m128 signOf (__m128 x) noexcept
{
    return _mm_and_ps (x, (__m128) constants().signBit);
}

inline __m128 absolute (__m128 x) noexcept
{
    return _mm_andnot_ps ((__m128) constants().signBit, x);
}

// x = m 2^e for a normal positive x, with m within sqrt 1/2 .. sqrt 2.
struct LogReduction
{
    __m128 mantissa;   // m
    __m128i exponent; // e
};

// m and e of x from one integer subtraction: the bits of the lowest m, the float just above
// sqrt 1/2, taken from x's bits leave e in the exponent field and m's distance from that lowest m
// in the mantissa field, with a borrow from e exactly when x's mantissa lies below sqrt 2's.
inline LogReduction reducedForLog (__m128 x) noexcept
{
    const auto lowestMantissa = _mm_set1_epi32 (0x3f3504f4);
    const auto offset = _mm_sub_epi32 (_mm_castps_si128 (x), lowestMantissa);
    const auto mantissa = _mm_add_epi32 (_mm_and_si128 (offset, _mm_set1_epi32 (0x007fffff)), lowestMantissa);
    return { _mm_castsi128_ps (mantissa), _mm_srai_epi32 (offset, 23) };
}

// The natural logarithm of the start's x >= 1: an error of e in it moves the result by at most
// 26 mV e, some 1e-7 here, far below the curve's own error. So it takes no division: x = m 2^e
// with m within sqrt 1/2 .. sqrt 2, and ln m = f P (f) with f = m - 1 and P a least-squares fit
// of degree 5 (absolute error below 3e-6), evaluated in pairs of terms so that it waits on
// few multiplications in a row.
inline __m128 startLog (__m128 x) noexcept
{
    const auto& k = constants();
    const auto [m, exponent] = reducedForLog (x);
    const auto f = (FloatLanes) m - k.correction.one;
    const auto f2 = f * f;
    const auto f4 = f2 * f2;
    const auto terms01 = k.logTerms[0] + k.logTerms[1] * f;
    const auto terms23 = k.logTerms[2] + k.logTerms[3] * f;
    const auto terms45 = k.logTerms[4] + k.logTerms[5] * f;
    const auto p = (terms01 + f2 * terms23) + f4 * terms45;
    const auto e = (FloatLanes) _mm_cvtepi32_ps (exponent);
    return (__m128) ((f * p + e * k.logOfTwoHigh) - e * k.logOfTwoLow);
}

// asinh x, given r = sqrt (x^2 + 1), to the start's logarithm's accuracy.
inline __m128 startAsinh (__m128 x, __m128 r) noexcept
{
    return _mm_or_ps (startLog (_mm_add_ps (absolute (x), r)), signOf (x));
}

// curves() before the last multiplication: each lane's target is replaced by the root's distance
// from rest in units of 26 mV, which the curve multiplies by its output scale. Each register reads
// the constants anew, so that the compiler keeps none of them in a register (and spills it) from
// one register's curve to the next.
template <size_t numRegisters>
void unscaledCurves (__m128 (&values)[numRegisters]) noexcept
{
#pragma GCC unroll 4
    for (size_t r = 0; r < numRegisters; ++r)
    {
        const auto& k = constants();
        const auto& one = k.correction.one;
        const auto u = (FloatLanes) values[r] * k.inverseSinhScale;
        const auto root = (FloatLanes) _mm_sqrt_ps ((__m128) (u * u + one));
        const auto s = k.startSlopeScale * root;
        const auto q = one / (s + one);
        const auto asinh = (FloatLanes) startAsinh ((__m128) u, (__m128) root);
        const auto start = k.logRootOfAsymmetry + asinh;
        const auto startFromRest = k.logRootOfAsymmetryFromRest + asinh;
        values[r] = (__m128) diodecurve::correctedFromRest (start, startFromRest, u, s, q, k.correction);
    }
}

// diodeCurve (x, a) of every lane of several registers, given each lane's target and output
// scale (targetFactors() and outputScales() of its gain). The targets are replaced by the curve's
// values.
template <size_t numRegisters>
void curves (__m128 (&values)[numRegisters], const __m128 (&scales)[numRegisters]) noexcept
{
    unscaledCurves (values);
    for (size_t r = 0; r < numRegisters; ++r)
        values[r] = _mm_mul_ps (scales[r], values[r]);
}

// a^1.5 of gains a held at 1 or more: the target grows by it and the output scale shrinks by it.
inline __m128 gainPowers (__m128 a) noexcept
{
    const auto held = _mm_max_ps (a, _mm_set1_ps (1.0f));
    return _mm_mul_ps (held, _mm_sqrt_ps (held));
}

// What diodeCurve (x, a) multiplies x by for its target, and the root's distance from rest for
// its output, four lanes at a time.
inline __m128 targetFactors (__m128 a) noexcept
{
    return _mm_mul_ps (_mm_set1_ps (diodecurve::inputScale), gainPowers (a));
}

inline __m128 outputScales (__m128 a) noexcept
{
    return _mm_div_ps (_mm_set1_ps (diodecurve::unityOutputScale), gainPowers (a));
}
} // namespace diodelanes

// The diode curve of input x at drive gain a (> 1). ExactMath takes the two Newton steps with the
// standard functions; FastMath is the lanes' one correction in one lane, so that every lane gives
// the float the scalar form gives.
template <typename Math>
[[nodiscard]] float diodeCurve (float x, float a) noexcept
{
    if constexpr (std::is_same_v<Math, FastMath>)
    {
        const auto gain = _mm_set_ss (a);
        __m128 values[1] = { _mm_mul_ps (diodelanes::targetFactors (gain), _mm_set_ss (x)) };
        const __m128 scales[1] = { diodelanes::outputScales (gain) };
        diodelanes::curves (values, scales);
        return _mm_cvtss_f32 (values[0]);
    }
    else
    {
        using namespace diodecurve;
        const auto held = std::max (a, 1.0f);
        const auto power = held * std::sqrt (held);
        const auto target = inputScale * power * x;
        const auto u = target * inverseSinhScale;
        const auto r = std::sqrt (u * u + 1.0f);
        const auto s = startSlopeScale * r;
        auto y = thermalVoltage * (logRootOfAsymmetry + Math::asinh (u)) * (s / (s + 1.0f));

        const auto e = Math::exp (std::clamp (inverseThermalVoltage * y, -largestExponent, largestExponent));
        const auto e2 = e * e;
        y -= ((e2 - 0.7f) * 0.1f + (y - target) * e) / ((e2 + 0.7f) * slopeScale + e);
        return unityOutputScale / power * (inverseThermalVoltage * y - restPoint);
    }
}

// The fast form's diodeCurve (x, a) of every lane, given the target factors and output scales of
// the gains a (diodeCurveTargetFactors(), diodeCurveScales()), which a caller may keep while the
// gains hold.
[[nodiscard]] inline __m128 diodeCurveLanes (__m128 x, __m128 targetFactors, __m128 curveScales) noexcept
{
    __m128 values[1] = { _mm_mul_ps (targetFactors, x) };
    diodelanes::unscaledCurves (values);
    return _mm_mul_ps (curveScales, values[0]);
}

[[nodiscard]] inline __m128 diodeCurveTargetFactors (__m128 a) noexcept
{
    return diodelanes::targetFactors (a);
}

[[nodiscard]] inline __m128 diodeCurveScales (__m128 a) noexcept
{
    return diodelanes::outputScales (a);
}

// The same for one gain, as a caller keeps it in one lane of its own.
[[nodiscard]] inline float diodeCurveTargetFactor (float a) noexcept
{
    return _mm_cvtss_f32 (diodeCurveTargetFactors (_mm_set_ss (a)));
}

[[nodiscard]] inline float diodeCurveScale (float a) noexcept
{
    return _mm_cvtss_f32 (diodeCurveScales (_mm_set_ss (a)));
}

[[nodiscard]] inline __m128 diodeCurveLanes (__m128 x, __m128 a) noexcept
{
    return diodeCurveLanes (x, diodeCurveTargetFactors (a), diodeCurveScales (a));
}

// diodeCurve (x0, a0) and diodeCurve (x1, a1). With FastMath the two run in two lanes of one
// register built from the arguments themselves: gathered through memory, the register would wait
// for the stores of its halves to be forwarded to one load.
template <typename Math>
[[nodiscard]] std::array<float, 2> diodeCurvePair (float x0, float x1, float a0, float a1) noexcept
{
    if constexpr (!std::is_same_v<Math, FastMath>)
    {
        return { diodeCurve<Math> (x0, a0), diodeCurve<Math> (x1, a1) };
    }
    else
    {
        const auto curves = diodeCurveLanes (_mm_setr_ps (x0, x1, 0.0f, 0.0f), _mm_setr_ps (a0, a1, 2.0f, 2.0f));
        return { _mm_cvtss_f32 (curves), _mm_cvtss_f32 (_mm_shuffle_ps (curves, curves, _MM_SHUFFLE (1, 1, 1, 1))) };
    }
}

} // namespace kestrix::dsp
