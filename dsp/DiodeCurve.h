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
// reads 0.2 sqrt 0.7 sinh (y / 26 mV - ln sqrt 0.7) = t, whose closed-form root y0 starts a single
// correction of fourth order: one pass, never an open-ended loop. x is the input, a the drive
// gain (> 1).
//
// At y0 the exponentials are known without computing them: with u = t / (0.2 sqrt 0.7) and
// r = sqrt (u^2 + 1), e^(y0 / 26 mV) is sqrt 0.7 (u + r), so f (y0) = y0 and, with
// s = 2 sqrt 0.7 r 0.1 / 26 mV, the derivatives at y0 are 1 + s, then s u / r, s and s u / r
// over the powers of 26 mV. The root's Taylor series about y0, inverted, is a polynomial in the
// Newton step z = y0 / (1 + s) (in units of 26 mV) whose coefficients share the one division
// 1 / (1 + s), which runs beside the logarithm: no exponential, and no division after it. Its
// error is of the order of the step's fifth power, below that of two Newton steps.
namespace diodecurve
{
constexpr float thermalVoltage = 0.026f;
constexpr float logRootOfAsymmetry = -0.17833747f; // ln sqrt 0.7
constexpr float inverseSinhScale = 5.9761430f;     // 1 / (0.2 sqrt 0.7)
constexpr float startSlopeScale = 6.4358464f;      // 2 sqrt 0.7 x 0.1 / 26 mV

// The correction: y / 26 mV = b - z (1 + c2 z + c3 z^2 + c4 z^3) for the start b = y0 / 26 mV,
// with q = 1 / (1 + s), z = b q, c2 = v / 2, c3 = 2 c2^2 - w / 6 and c4 = 5 c2^3 - 5 c2 w / 6 + v / 24,
// where v = startSlopeScale u q and w = s q. Written once for a float and for four lanes; always
// inline, since a call would make the caller spill every register it holds.
template <typename Value>
[[nodiscard, gnu::always_inline]] inline Value corrected (Value start, Value u, Value s, Value q) noexcept
{
    const auto v = startSlopeScale * u * q;
    const auto w = s * q;
    const auto c2 = 0.5f * v;
    const auto c2Squared = c2 * c2;
    const auto c3 = 2.0f * c2Squared - (1.0f / 6.0f) * w;
    const auto c4 = c2 * (5.0f * c2Squared - (5.0f / 6.0f) * w) + (1.0f / 24.0f) * v;
    const auto z = start * q;
    const auto z2 = z * z;
    const auto polynomial = (1.0f + c2 * z) + z2 * (c3 + c4 * z);
    return start - z * polynomial;
}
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

// The natural logarithm of the start's x >= 1: an error of e in it moves the result by at most
// 26 mV e, some 1e-7 here, far below the curve's own error. So it takes no division: x = m 2^e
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
// output scale 2 / max (a, 1). The targets are replaced by the curve's values.
template <size_t numRegisters>
void curves (__m128 (&values)[numRegisters], const __m128 (&scales)[numRegisters]) noexcept
{
    using namespace diodecurve;
    using fastmath::FloatLanes;
#pragma GCC unroll 4
    for (size_t r = 0; r < numRegisters; ++r)
    {
        const auto u = (FloatLanes) values[r] * inverseSinhScale;
        const auto root = (FloatLanes) _mm_sqrt_ps ((__m128) (u * u + 1.0f));
        const auto s = startSlopeScale * root;
        const auto q = 1.0f / (s + 1.0f);
        const auto start = logRootOfAsymmetry + (FloatLanes) startAsinh ((__m128) u, (__m128) root);
        const auto scale = (FloatLanes) scales[r] * (0.9f * thermalVoltage);
        values[r] = (__m128) (scale * corrected (start, u, s, q));
    }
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
        const auto u = 0.5f * a * x * inverseSinhScale;
        const auto s = startSlopeScale * std::sqrt (u * u + 1.0f);
        const auto q = 1.0f / (s + 1.0f);
        const auto start = logRootOfAsymmetry + Math::asinh (u);
        return 2.0f / std::max (a, 1.0f) * (0.9f * thermalVoltage) * corrected (start, u, s, q);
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
