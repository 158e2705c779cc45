#include "dsp/FastMath.h"
#include "dsp/VoiceFilterModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace kestrix::dsp
{
namespace
{
// One approximation over the domain the voice uses it on: its largest error against the
// standard function (taken in double), absolute, or relative to the exact value, and the bound
// that error must stay under.
struct ApproximationCase
{
    const char* name;
    std::function<float (float)> approximation;
    std::function<double (double)> exact;
    double lowest, highest;
    bool relative;
    double bound;
};

constexpr double twoPi = 6.283185307179586;

double largestError (const ApproximationCase& c)
{
    constexpr int steps = 2000000;
    auto largest = 0.0;
    for (int i = 0; i <= steps; ++i)
    {
        const auto x = (float) (c.lowest + (c.highest - c.lowest) * (double) i / steps);
        const auto exact = c.exact ((double) x);
        auto error = std::abs ((double) c.approximation (x) - exact);
        if (c.relative)
            error /= std::max (std::abs (exact), 1.0e-30);
        largest = std::max (largest, error);
    }
    return largest;
}

TEST (FastMath, EachApproximationStaysWithinItsStatedErrorOverTheVoicesDomain)
{
    const ApproximationCase cases[] = {
        // The oscillators' shapes over one cycle, the sinepulse over two, negative phases too. The
        // standard path itself, std::cos of x times 2 pi rounded to a float, is off by up to 2.4e-7.
        { "cos of cycles, one cycle", fastmath::cosOfCycles, [] (double x)
          { return std::cos (twoPi * x); },
          0.0, 1.0, false, 2.5e-7 },
        { "cos of cycles, -1..2", fastmath::cosOfCycles, [] (double x)
          { return std::cos (twoPi * x); },
          -1.0, 2.0, false, 2.5e-7 },
        { "sin of cycles, one cycle", fastmath::sinOfCycles, [] (double x)
          { return std::sin (twoPi * x); },
          0.0, 1.0, false, 2.5e-7 },
        { "sin of cycles, -1..2", fastmath::sinOfCycles, [] (double x)
          { return std::sin (twoPi * x); },
          -1.0, 2.0, false, 2.5e-7 },
        // The mod effects' LFO, in radians over a cycle and its quarter-cycle offset.
        { "sin of radians", [] (float x)
          { return FastMath::sinOfRadians (x); },
          [] (double x)
          { return std::sin (x); },
          0.0, 7.86, false, 7.0e-7 },
        // The diode's Newton steps take e^b for b within -30..30.
        { "exp, diode", fastmath::exp, [] (double x)
          { return std::exp (x); },
          -30.0, 30.0, true, 3.0e-7 },
        { "exp, full range", fastmath::exp, [] (double x)
          { return std::exp (x); },
          -87.0, 88.0, true, 3.0e-7 },
        // Semitone ratios of the cutoff sweep: up to eight octaves either way, and beyond.
        { "exp2, sweeps", fastmath::exp2, [] (double x)
          { return std::exp2 (x); },
          -10.0, 10.0, true, 3.0e-7 },
        { "exp2, full range", fastmath::exp2, [] (double x)
          { return std::exp2 (x); },
          -126.0, 127.0, true, 3.0e-7 },
        { "log", fastmath::log, [] (double x)
          { return std::log (x); },
          1.0e-6, 1.0e6, false, 2.0e-6 },
        { "log near 1", fastmath::log, [] (double x)
          { return std::log (x); },
          0.5, 2.0, false, 2.0e-7 },
        // The ladders' and the feedback loop's saturation.
        { "tanh", fastmath::tanh, [] (double x)
          { return std::tanh (x); },
          -20.0, 20.0, false, 2.0e-7 },
        { "tanh near 0", fastmath::tanh, [] (double x)
          { return std::tanh (x); },
          -0.06, 0.06, false, 1.0e-8 },
        // The mod effects' soft clip: the chorus's wet signal and the flanger's feedback.
        { "rational tanh", fastmath::rationalTanh, [] (double x)
          { return std::tanh (x); },
          -20.0, 20.0, false, 4.0e-7 },
        { "rational tanh near 0", fastmath::rationalTanh, [] (double x)
          { return std::tanh (x); },
          -0.06, 0.06, false, 1.5e-8 },
        // The filters' prewarping, from 0 to 0.45 of the rate.
        { "tan", fastmath::tanOfRadians, [] (double x)
          { return std::tan (x); },
          1.0e-4, 0.45 * 3.141592653589793, true, 1.0e-6 },
        // The phase model's frequency ratio, (2 f a / max (1, c))^0.2.
        { "pow x^0.2", [] (float x)
          { return fastmath::pow (x, 0.2f); },
          [] (double x)
          { return std::pow (x, 0.2); },
          1.0, 80000.0, true, 1.0e-6 },
        // fourthRoot: the square shape's warp, the DCW^(1/4) for a DCW within 0..1.
        { "fourth root", fastmath::fourthRoot, [] (double x)
          { return std::pow (x, 0.25); },
          0.0, 1.0, true, 1.0e-7 },
        // tanOfRadiansLanes: the phaser's four stage tangents, from 20 Hz at 192 kHz to 0.45 of the rate.
        { "tan, four lanes", [] (float x)
          { return fastmath::tanOfRadiansLanes (fastmath::FloatLanes { 0.1f, 0.2f, 0.3f, x })[3]; },
          [] (double x)
          { return std::tan (x); },
          3.0e-4, 0.45 * 3.141592653589793, true, 1.0e-6 },
        // The phase model's coefficients as its fast path takes them: tan (pi/4 - x) by a Pade
        // approximant, from 20 Hz at 192 kHz to 0.45 of the rate, in cycles (measured 2.1e-7, the
        // float rounding of its steps).
        { "all-pass coefficient, Pade", [] (float x)
          { return voicefilter::allPassCoefficients (fastmath::FloatLanes { 0.01f, 0.1f, 0.2f, x })[3]; },
          [] (double x)
          { return (1.0 - std::tan (twoPi * x)) / (1.0 + std::tan (twoPi * x)); },
          5.0e-5, 0.225, false, 2.5e-7 },
    };

    for (const auto& c : cases)
    {
        const auto error = largestError (c);
        std::printf ("%-26s [%g, %g]  %s error %.3g (bound %.3g)\n", c.name, c.lowest, c.highest,
                     c.relative ? "relative" : "absolute", error, c.bound);
        EXPECT_LT (error, c.bound) << c.name;
    }
}

TEST (FastMath, WholeCyclesAndQuarterCyclesHitTheirExactValues)
{
    EXPECT_EQ (fastmath::cosOfCycles (0.0f), 1.0f);
    EXPECT_EQ (fastmath::cosOfCycles (1.0f), 1.0f);
    EXPECT_EQ (fastmath::cosOfCycles (0.5f), -1.0f);
    EXPECT_EQ (fastmath::sinOfCycles (0.0f), 0.0f);
    EXPECT_EQ (fastmath::sinOfCycles (0.25f), 1.0f);
    EXPECT_EQ (fastmath::exp (0.0f), 1.0f);
    EXPECT_EQ (fastmath::exp2 (0.0f), 1.0f);
    EXPECT_EQ (fastmath::exp2 (3.0f), 8.0f);
    EXPECT_EQ (fastmath::tanh (0.0f), 0.0f);
    EXPECT_EQ (fastmath::tanh (50.0f), 1.0f);
    EXPECT_EQ (fastmath::tanh (-50.0f), -1.0f);
}

TEST (FastMath, ExtremeArgumentsStayFinite)
{
    for (const auto x : { -1.0e4f, -200.0f, -88.5f, 88.5f, 200.0f, 1.0e4f })
    {
        EXPECT_TRUE (std::isfinite (fastmath::exp (x))) << x;
        EXPECT_TRUE (std::isfinite (fastmath::exp2 (x))) << x;
        EXPECT_TRUE (std::isfinite (fastmath::tanh (x))) << x;
        EXPECT_LE (std::abs (fastmath::tanh (x)), 1.0f) << x;
        EXPECT_LE (std::abs (fastmath::rationalTanh (x)), 1.0f) << x;
    }
}
} // namespace
} // namespace kestrix::dsp
