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
// iteration: from there two Newton steps land within 1e-5 of the root for every input and drive,
// where starting from t itself would move at most 26 mV per step and never saturate. Exactly two
// steps: never an open-ended loop. x is the input, a the drive gain (> 1).
//
// At y0 the exponentials are known without computing them: with u = t / (0.2 sqrt 0.7) and
// r = sqrt (u^2 + 1), e^(y0 / 26 mV) is sqrt 0.7 (u + r), so f (y0) = y0 and f' (y0) = 1 + s with
// s = 2 sqrt 0.7 r 0.1 / 26 mV. The first step is then y0 s / (1 + s), whose division runs beside
// the logarithm, instead of an exponential and two divisions after it. The second step's quotient
// is multiplied through by e = e^(y / 26 mV), which leaves one division instead of three.
namespace diodecurve
{
constexpr float thermalVoltage = 0.026f;
constexpr float inverseThermalVoltage = 38.461536f;
constexpr float logRootOfAsymmetry = -0.17833747f; // ln sqrt 0.7
constexpr float inverseSinhScale = 5.9761430f;     // 1 / (0.2 sqrt 0.7)
constexpr float largestExponent = 30.0f;
constexpr float slopeScale = 3.8461537f;      // 0.1 / 26 mV
constexpr float startSlopeScale = 6.4358464f; // 2 sqrt 0.7 x 0.1 / 26 mV
} // namespace diodecurve

namespace diodelanes
{
inline __m128 select (__m128 mask, __m128 ifTrue, __m128 ifFalse) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, ifTrue), _mm_andnot_ps (mask, ifFalse));
}

inline __m128 signOf (__m128 x) noexcept
{
    return _mm_and_ps (x, _mm_set1_ps (-0.0f));
}

inline __m128 absolute (__m128 x) noexcept
{
    return _mm_andnot_ps (_mm_set1_ps (-0.0f), x);
}

// fastmath::exp for x within -87..88, where its hold to that range changes nothing.
inline __m128 expWithinRange (__m128 x) noexcept
{
    using namespace fastmath;
    const auto lanes = (FloatLanes) x;
    const auto n = nearestIntegerLanes (lanes * 1.4426950408889634f);
    const auto r = (lanes - n * 0.693359375f) + n * 2.12194440e-4f;
    return (__m128) (expOfReducedLanes (r) * powerOfTwoLanes (n));
}

// The natural logarithm of the start's x >= 1, which the second Newton step corrects: an error
// of e in the start moves the result by about 20 (26 mV e)^2. So it takes no division: x = m 2^e
// with m within sqrt 1/2 .. sqrt 2, and ln m = f P (f) with f = m - 1 and P a least-squares fit
// of degree 5 (absolute error below 3e-6), evaluated in pairs of terms so that it waits on
// few multiplications in a row.
inline __m128 startLog (__m128 x) noexcept
{
    const auto bits = _mm_castps_si128 (x);
    auto exponent = _mm_sub_epi32 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (127));
    auto m = _mm_castsi128_ps (_mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi32 (0x007fffff)), _mm_set1_epi32 (0x3f800000)));
    const auto large = _mm_cmpgt_ps (m, _mm_set1_ps (1.4142135623730951f));
    m = select (large, _mm_mul_ps (m, _mm_set1_ps (0.5f)), m);
    exponent = _mm_sub_epi32 (exponent, _mm_castps_si128 (large)); // a true mask is -1

    const auto f = _mm_sub_ps (m, _mm_set1_ps (1.0f));
    const auto f2 = _mm_mul_ps (f, f);
    const auto f4 = _mm_mul_ps (f2, f2);
    const auto terms01 = _mm_add_ps (_mm_set1_ps (1.00001442f), _mm_mul_ps (_mm_set1_ps (-0.499844044f), f));
    const auto terms23 = _mm_add_ps (_mm_set1_ps (0.33224234f), _mm_mul_ps (_mm_set1_ps (-0.254872978f), f));
    const auto terms45 = _mm_add_ps (_mm_set1_ps (0.223252654f), _mm_mul_ps (_mm_set1_ps (-0.142301932f), f));
    const auto p = _mm_add_ps (_mm_add_ps (terms01, _mm_mul_ps (f2, terms23)), _mm_mul_ps (f4, terms45));
    const auto e = _mm_cvtepi32_ps (exponent);
    return _mm_sub_ps (_mm_add_ps (_mm_mul_ps (f, p), _mm_mul_ps (e, _mm_set1_ps (0.693359375f))), _mm_mul_ps (e, _mm_set1_ps (2.12194440e-4f)));
}

// asinh x, given r = sqrt (x^2 + 1), to the start's logarithm's accuracy.
inline __m128 startAsinh (__m128 x, __m128 r) noexcept
{
    return _mm_or_ps (startLog (_mm_add_ps (absolute (x), r)), signOf (x));
}

// diodeCurve (x, a) of every lane of several registers, given each lane's target 0.5 a x and
// output scale 2 / max (a, 1): every register goes through each step before the next step, so
// that their latencies overlap. The targets are replaced by the curve's values. Each value waits
// on a chain of dependent operations, so the constant factors sit off it: the exponent of the
// first step's result is taken in units of 26 mV, and the second step's numerator and
// denominator add their constant terms to the branch that does not wait for e^2.
template <size_t numRegisters>
void curves (__m128 (&values)[numRegisters], const __m128 (&scales)[numRegisters]) noexcept
{
    using namespace diodecurve;
    __m128 target[numRegisters], exponent[numRegisters];
#pragma GCC unroll 4
    for (size_t r = 0; r < numRegisters; ++r)
    {
        target[r] = values[r];
        const auto u = _mm_mul_ps (target[r], _mm_set1_ps (inverseSinhScale));
        const auto root = _mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (u, u), _mm_set1_ps (1.0f)));
        const auto s = _mm_mul_ps (_mm_set1_ps (startSlopeScale), root);
        exponent[r] = _mm_mul_ps (_mm_add_ps (_mm_set1_ps (logRootOfAsymmetry), startAsinh (u, root)), _mm_div_ps (s, _mm_add_ps (s, _mm_set1_ps (1.0f))));
        values[r] = _mm_mul_ps (_mm_set1_ps (thermalVoltage), exponent[r]);
    }

#pragma GCC unroll 4
    for (size_t r = 0; r < numRegisters; ++r)
    {
        const auto e = expWithinRange (_mm_min_ps (_mm_max_ps (exponent[r], _mm_set1_ps (-largestExponent)), _mm_set1_ps (largestExponent)));
        const auto e2 = _mm_mul_ps (e, e);
        const auto numerator = _mm_add_ps (_mm_mul_ps (e2, _mm_set1_ps (0.1f)), _mm_sub_ps (_mm_mul_ps (_mm_sub_ps (values[r], target[r]), e), _mm_set1_ps (0.07f)));
        const auto denominator = _mm_add_ps (_mm_mul_ps (e2, _mm_set1_ps (slopeScale)), _mm_add_ps (e, _mm_set1_ps (0.7f * slopeScale)));
        values[r] = _mm_sub_ps (values[r], _mm_div_ps (numerator, denominator));
    }

#pragma GCC unroll 4
    for (size_t r = 0; r < numRegisters; ++r)
        values[r] = _mm_mul_ps (_mm_mul_ps (scales[r], _mm_set1_ps (0.9f)), values[r]);
}

// The target and the output scale of diodeCurve (x, a), four lanes at a time.
inline __m128 targets (__m128 x, __m128 a) noexcept
{
    return _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (0.5f), a), x);
}

inline __m128 outputScales (__m128 a) noexcept
{
    return _mm_div_ps (_mm_set1_ps (2.0f), _mm_max_ps (a, _mm_set1_ps (1.0f)));
}
} // namespace diodelanes

// The diode curve of input x at drive gain a (> 1). ExactMath takes the standard functions;
// FastMath is the lanes' form in one lane, so that every lane gives the float the scalar form
// gives.
template <typename Math>
[[nodiscard]] float diodeCurve (float x, float a) noexcept
{
    if constexpr (std::is_same_v<Math, FastMath>)
    {
        const auto gain = _mm_set_ss (a);
        __m128 values[1] = { diodelanes::targets (_mm_set_ss (x), gain) };
        const __m128 scales[1] = { diodelanes::outputScales (gain) };
        diodelanes::curves (values, scales);
        return _mm_cvtss_f32 (values[0]);
    }
    else
    {
        using namespace diodecurve;
        const auto target = 0.5f * a * x;
        const auto u = target * inverseSinhScale;
        const auto r = std::sqrt (u * u + 1.0f);
        const auto s = startSlopeScale * r;
        auto y = thermalVoltage * (logRootOfAsymmetry + Math::asinh (u)) * (s / (s + 1.0f));

        const auto e = Math::exp (std::clamp (inverseThermalVoltage * y, -largestExponent, largestExponent));
        const auto e2 = e * e;
        y -= ((e2 - 0.7f) * 0.1f + (y - target) * e) / ((e2 + 0.7f) * slopeScale + e);
        return 2.0f / std::max (a, 1.0f) * y * 0.9f;
    }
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
        const auto gains = _mm_setr_ps (a0, a1, 2.0f, 2.0f);
        __m128 values[1] = { diodelanes::targets (_mm_setr_ps (x0, x1, 0.0f, 0.0f), gains) };
        const __m128 scales[1] = { diodelanes::outputScales (gains) };
        diodelanes::curves (values, scales);
        return { _mm_cvtss_f32 (values[0]), _mm_cvtss_f32 (_mm_shuffle_ps (values[0], values[0], _MM_SHUFFLE (1, 1, 1, 1))) };
    }
}

} // namespace kestrix::dsp
