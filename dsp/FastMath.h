#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace kestrix::dsp
{

// Single-precision approximations of the standard functions that the voice calls per sample.
// Each is a short polynomial with range reduction, branch-light and without a library call; the
// largest error of each over the domain the voice uses it on is measured against the standard
// function in the tests (FastMathTest), and stated there and beside each function here:
//
//   cosOfCycles, sinOfCycles  cos / sin of 2 pi x         absolute error below 2.5e-7
//   sinOfRadians              sin x, |x| <= 8             absolute error below 7e-7
//   exp, exp2                 |x| <= 87 / 126             relative error below 3e-7
//   log                       normal positive x           absolute error below 2e-7 x max (1, |log x|)
//   tanh                      any x                       absolute error below 2e-7
//   rationalTanh              any x                       absolute error below 4e-7
//   tanOfRadians              |x| <= 0.45 pi              relative error below 1e-6
//   pow                       x > 0, |y log x| <= 87      relative error below 1e-6
namespace fastmath
{
// A table of constant lanes, returned through a reference the compiler cannot see through. GCC
// builds a constant vector from one float at each use, a load and a shuffle; read through this
// reference, each constant is one memory operand of its step instead.
template <typename Table>
[[nodiscard, gnu::always_inline]] inline const Table& opaqueTable (const Table& table) noexcept
{
    const auto* address = &table;
    __asm__(""
            : "+r"(address));
    return *address;
}

// The nearest integer (ties to even under the default rounding mode); |x| < 2^31.
[[nodiscard]] inline float nearestInteger (float x) noexcept
{
#if defined(__SSE2__) || defined(_M_X64)
    return static_cast<float> (_mm_cvtss_si32 (_mm_set_ss (x)));
#else
    return std::nearbyint (x);
#endif
}

// sin (2 pi z) for |z| <= 1/4: the Taylor series to z^13, whose remainder there (7e-10) lies
// far below a float's resolution. On a float or on four SSE lanes alike, each lane the float's
// bits.
template <typename Value>
[[nodiscard]] inline Value sinOfQuarterTurn (Value z) noexcept
{
    const auto z2 = z * z;
    auto p = 3.8199525848482803f * z2 - 15.094642576822984f;
    p = p * z2 + 42.058693944897634f;
    p = p * z2 - 76.70585975306136f;
    p = p * z2 + 81.60524927607504f;
    p = p * z2 - 41.341702240399755f;
    p = p * z2 + 6.283185307179586f;
    return p * z;
}

// The quarter-turn argument z with cos (2 pi x) = sin (2 pi z), x in cycles (|x| < 2^22):
// cos (2 pi r) = sin (2 pi (1/4 - |r|)) with r the distance to the nearest whole cycle.
[[nodiscard]] inline float cosineQuarterTurn (float x) noexcept
{
    const auto r = x - nearestInteger (x);
    return 0.25f - std::abs (r);
}

// The quarter-turn argument z with sin (2 pi x) = sin (2 pi z): beyond a quarter cycle
// sin (2 pi r) = sin (2 pi (1/2 - r)).
[[nodiscard]] inline float sineQuarterTurn (float x) noexcept
{
    const auto r = x - nearestInteger (x);
    return r > 0.25f ? 0.5f - r : (r < -0.25f ? -0.5f - r : r);
}

// cos (2 pi x), x in cycles (|x| < 2^22).
[[nodiscard]] inline float cosOfCycles (float x) noexcept
{
    return sinOfQuarterTurn (cosineQuarterTurn (x));
}

// sin (2 pi x), x in cycles (|x| < 2^22).
[[nodiscard]] inline float sinOfCycles (float x) noexcept
{
    return sinOfQuarterTurn (sineQuarterTurn (x));
}

// 2^n for a whole n within -126..127, built from its bits.
[[nodiscard]] inline float powerOfTwo (float n) noexcept
{
    const auto bits = static_cast<std::uint32_t> (static_cast<std::int32_t> (n) + 127) << 23;
    float result;
    std::memcpy (&result, &bits, sizeof (result));
    return result;
}

// e^r for |r| <= ln 2 / 2: the Taylor series to r^7 (remainder below 6e-9), summed in pairs
// (Estrin's scheme) so that the terms do not wait on one another.
[[nodiscard]] inline float expOfReduced (float r) noexcept
{
    const auto r2 = r * r;
    const auto r4 = r2 * r2;
    const auto low = (1.0f + r) + r2 * (0.5f + r * 0.16666666666666666f);
    const auto high = (4.166666666666666e-2f + r * 8.333333333333333e-3f) + r2 * (1.388888888888889e-3f + r * 1.984126984126984e-4f);
    return low + r4 * high;
}

// e^x, held to e^-87 .. e^88; ln 2 is split in two parts so that n ln 2 is taken exactly.
[[nodiscard]] inline float exp (float x) noexcept
{
    x = x < -87.0f ? -87.0f : (x > 88.0f ? 88.0f : x);
    const auto n = nearestInteger (x * 1.4426950408889634f);
    const auto r = (x - n * 0.693359375f) + n * 2.12194440e-4f;
    return expOfReduced (r) * powerOfTwo (n);
}

// 2^x, held to 2^-126 .. 2^127.
[[nodiscard]] inline float exp2 (float x) noexcept
{
    x = x < -126.0f ? -126.0f : (x > 127.0f ? 127.0f : x);
    const auto n = nearestInteger (x);
    return expOfReduced ((x - n) * 0.6931471805599453f) * powerOfTwo (n);
}

// Natural logarithm of a normal positive x: x = m 2^e with m within sqrt 1/2 .. sqrt 2, and
// ln m = 2 atanh ((m - 1) / (m + 1)) by its series to the ninth power (remainder below 1e-9).
[[nodiscard]] inline float log (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    auto exponent = static_cast<int> ((bits >> 23) & 0xffu) - 127;
    bits = (bits & 0x007fffffu) | 0x3f800000u;
    float m;
    std::memcpy (&m, &bits, sizeof (m));
    if (m > 1.4142135623730951f)
    {
        m *= 0.5f;
        ++exponent;
    }

    const auto t = (m - 1.0f) / (m + 1.0f);
    const auto t2 = t * t;
    const auto t4 = t2 * t2;
    const auto p = (1.0f + t2 * 0.3333333333333333f) + t4 * ((0.2f + t2 * 0.14285714285714285f) + t4 * 0.11111111111111111f);
    const auto e = static_cast<float> (exponent);
    return 2.0f * t * p + e * 0.693359375f - e * 2.12194440e-4f;
}

// tanh x: the odd Taylor series to x^7 near zero (where 1 - 2 / (e^2x + 1) would cancel),
// that form up to 9, and +-1 beyond, where tanh is 1 to within a float.
[[nodiscard]] inline float tanh (float x) noexcept
{
    const auto a = std::abs (x);
    if (a < 0.0625f)
    {
        const auto x2 = x * x;
        return x * (1.0f + x2 * (-0.3333333333333333f + x2 * (0.13333333333333333f - x2 * 0.05396825396825397f)));
    }

    const auto magnitude = a > 9.0f ? 1.0f : 1.0f - 2.0f / (exp (2.0f * a) + 1.0f);
    return std::copysign (magnitude, x);
}

// tanh x as x P (x^2) / Q (x^2) with x held to +-9, a fit of degree 4 over 4 in x^2 (2.2e-8 off
// tanh before the floats round), held to +-1: no exponential, no branch, one division, for a
// soft clip that runs on every sample. On a float or on four SSE lanes alike (the caller holds
// x and the result), each lane the float's bits.
template <typename Value>
[[nodiscard]] inline Value rationalTanhWithin (Value heldX) noexcept
{
    const auto t = heldX * heldX;
    const auto p = (((1.333389931801321e-8f * t + 2.059426697087474e-5f) * t + 3.4946948289871216e-3f) * t + 0.13380278646945953f) * t + 1.0f;
    const auto q = (((7.768114187456376e-7f * t + 3.284168487880379e-4f) * t + 2.5873595848679543e-2f) * t + 0.4671359658241272f) * t + 1.0f;
    return heldX * p / q;
}

// rationalTanhWithin of x held to +-9, held to +-1. Each bound is taken as SSE's min and max take
// it (a NaN passes through), so that the lanes' form gives the same bits.
[[nodiscard]] inline float rationalTanh (float x) noexcept
{
    const auto belowNine = 9.0f < x ? 9.0f : x;
    const auto y = rationalTanhWithin (-9.0f > belowNine ? -9.0f : belowNine);
    const auto belowOne = 1.0f < y ? 1.0f : y;
    return -1.0f > belowOne ? -1.0f : belowOne;
}

// tan x for |x| <= 0.45 pi (the filters' prewarping), from the half angle's sine and cosine.
[[nodiscard]] inline float tanOfRadians (float x) noexcept
{
    const auto halfCycles = x * 0.15915494309189535f;
    return sinOfCycles (halfCycles) / cosOfCycles (halfCycles);
}

// x^y for x > 0.
[[nodiscard]] inline float pow (float x, float y) noexcept
{
    return exp (y * log (x));
}

// fourthRoot: x^(1/4) for 0 <= x <= 1 (the square shape's warp), as two float square roots: each
// rounds once, so the result lies within 1.5 units in the last place (relative error below 9e-8).
// SSE's own root takes no branch for the negatives, which never come here.
[[nodiscard]] inline float fourthRoot (float x) noexcept
{
#if defined(__SSE2__) || defined(_M_X64)
    const auto root = _mm_sqrt_ss (_mm_set_ss (x));
    return _mm_cvtss_f32 (_mm_sqrt_ss (root));
#else
    return std::sqrt (std::sqrt (x));
#endif
}
} // namespace fastmath

// The two sets of functions the voice can run on, as template arguments of its per-sample code.
// ExactMath is the standard library, kept as the reference the fast engine is tested against;
// FastMath is what the engine plays with. The trigonometric functions take cycles where the
// voice computes phases in cycles; ExactMath then multiplies by 2 pi in float, as the voice
// always has.
struct ExactMath
{
    static constexpr float twoPi = 6.28318531f;

    [[nodiscard]] static float cosOfCycles (float x) noexcept { return std::cos (twoPi * x); }
    [[nodiscard]] static float sinOfCycles (float x) noexcept { return std::sin (twoPi * x); }
    [[nodiscard]] static float sinOfRadians (float x) noexcept { return std::sin (x); }
    [[nodiscard]] static float exp (float x) noexcept { return std::exp (x); }
    [[nodiscard]] static float exp2 (float x) noexcept { return std::exp2 (x); }
    [[nodiscard]] static float tanh (float x) noexcept { return std::tanh (x); }
    [[nodiscard]] static float tanOfRadians (float x) noexcept { return std::tan (x); }
    [[nodiscard]] static float pow (float x, float y) noexcept { return std::pow (x, y); }
    [[nodiscard]] static float asinh (float x) noexcept { return std::asinh (x); }
    [[nodiscard]] static float fourthRoot (float x) noexcept { return std::pow (x, 0.25f); }
};

struct FastMath
{
    [[nodiscard]] static float cosOfCycles (float x) noexcept { return fastmath::cosOfCycles (x); }
    [[nodiscard]] static float sinOfCycles (float x) noexcept { return fastmath::sinOfCycles (x); }
    [[nodiscard]] static float sinOfRadians (float x) noexcept { return fastmath::sinOfCycles (x * 0.15915494309189535f); }
    [[nodiscard]] static float exp (float x) noexcept { return fastmath::exp (x); }
    [[nodiscard]] static float exp2 (float x) noexcept { return fastmath::exp2 (x); }
    [[nodiscard]] static float tanh (float x) noexcept { return fastmath::tanh (x); }
    [[nodiscard]] static float tanOfRadians (float x) noexcept { return fastmath::tanOfRadians (x); }
    [[nodiscard]] static float pow (float x, float y) noexcept { return fastmath::pow (x, y); }
    [[nodiscard]] static float fourthRoot (float x) noexcept { return fastmath::fourthRoot (x); }
};

// tanOfRadiansLanes: four tangents at once, for the phaser's four allpass stages and the phase
// filter's prewarped break frequencies; each lane is the scalar tanOfRadians' float (FastMathLanesTest).
namespace fastmath
{
using FloatLanes = float __attribute__ ((vector_size (16)));

// tan x for x within 0 .. 0.45 pi in each lane, where the angle and its complement both lie
// within a quarter turn and need no range reduction: sin x / sin (pi/2 - x).
[[nodiscard]] inline FloatLanes tanOfRadiansLanes (FloatLanes x) noexcept
{
    const auto cycles = x * 0.15915494309189535f;
    return sinOfQuarterTurn (cycles) / sinOfQuarterTurn (0.25f - cycles);
}
} // namespace fastmath

} // namespace kestrix::dsp
