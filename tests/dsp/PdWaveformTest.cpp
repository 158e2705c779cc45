#include "dsp/PdWaveform.h"
#include "dsp/PdWaveformShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

namespace kestrix::dsp
{
namespace
{
constexpr float twoPi = 6.28318531f;

struct WaveValueCase
{
    int wave;
    float phase, dcw, resonance, expected;
    const char* what;
};

TEST (PdWaveform, GivesTheShapesValuesAtTheirEdgeCases)
{
    const WaveValueCase cases[] = {
        { sawWave, 0.0f, 0.0f, 16.0f, 1.0f, "saw starts at 1" },
        { squareWave, 0.0f, 0.0f, 16.0f, 1.0f, "square starts at 1" },
        { pulseWave, 0.0f, 0.0f, 16.0f, 1.0f, "pulse starts at 1" },
        { sinePulseWave, 0.0f, 0.0f, 16.0f, 1.0f, "sinepulse starts at 1" },
        { halfSineWave, 0.0f, 0.0f, 16.0f, 1.0f, "halfsine starts at 1" },
        { resSawWave, 0.0f, 0.0f, 16.0f, 1.0f, "ressaw starts at 1" },
        { resTriangleWave, 0.0f, 0.0f, 16.0f, -1.0f, "restriangle starts at -1" },
        { resTrapezoidWave, 0.0f, 0.0f, 16.0f, 0.0f, "restrapezoid starts at 0" },
        { pwmWave, 0.0f, 0.0f, 16.0f, 1.0f, "pwm starts at 1" },
        { resPulseWave, 0.0f, 0.0f, 16.0f, 1.0f, "respulse starts at 1" },
        { sawWave, 0.01f, 1.0f, 16.0f, -1.0f, "full-DCW saw reaches its trough at w = 0.01" },
        { squareWave, 0.4f, 1.0f, 16.0f, 1.0f, "full-DCW square holds +1 until s = 0.999" },
        { squareWave, 0.49975f, 1.0f, 16.0f, 0.0f, "full-DCW square is mid-sweep halfway from 0.999 to 1" },
        { squareWave, 0.9f, 1.0f, 16.0f, -1.0f, "full-DCW square holds -1 in its second half" },
        { pulseWave, 0.98f, 1.0f, 16.0f, 1.0f, "full-DCW pulse holds +1 until 0.99" },
        { pulseWave, 0.995f, 1.0f, 16.0f, -1.0f, "full-DCW pulse is mid-cycle halfway from 0.99 to 1" },
        { halfSineWave, 0.75f, 1.0f, 16.0f, 1.0f, "full-DCW halfsine holds +1 after its short sweep" },
        { resSawWave, 1.0f / 32.0f, 1.0f, 16.0f, -0.9375f, "ressaw repeats 16 times at resonance 16" },
        { resSawWave, 1.0f / 8.0f, 1.0f, 4.0f, -0.75f, "ressaw repeats 4 times at resonance 4" },
        { resTriangleWave, 0.25f, 0.0f, 16.0f, -0.5f, "restriangle at a quarter cycle" },
        { resTrapezoidWave, 0.25f, 0.0f, 16.0f, 1.0f, "restrapezoid window is flat in the first half" },
        { resTrapezoidWave, 0.75f, 0.0f, 16.0f, -0.5f, "restrapezoid window falls in the second half" },
        { resPulseWave, 0.25f, 0.0f, 16.0f, 0.0f, "respulse at a quarter cycle" },
        { resPulseWave, 0.875f, 0.0f, 16.0f, 0.5303301f, "respulse window rises again in the second half" },
        { pwmWave, 0.6f, 0.7f, 4.0f, -1.0f, "pwm ignores DCW and resonance" },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (pdWaveform (c.wave, c.phase, c.dcw, c.resonance), c.expected, 1.0e-3f) << c.what;
}

TEST (PdWaveform, AtZeroDcwTheWarpedShapesAreCosines)
{
    for (float phase = 0.0f; phase < 1.0f; phase += 0.037f)
    {
        for (const auto wave : { sawWave, squareWave, pulseWave, halfSineWave })
            EXPECT_NEAR (pdWaveform (wave, phase, 0.0f, 16.0f), std::cos (twoPi * phase), 1.0e-5f) << "wave " << wave << " phase " << phase;

        EXPECT_NEAR (pdWaveform (sinePulseWave, phase, 0.0f, 16.0f), std::cos (2.0f * twoPi * phase), 1.0e-5f) << "phase " << phase;
    }
}

TEST (PdWaveform, HoldsDcwWithinZeroToOne)
{
    for (int wave = 0; wave < numWaveShapes; ++wave)
    {
        for (float phase = 0.0f; phase < 1.0f; phase += 0.053f)
        {
            EXPECT_EQ (pdWaveform (wave, phase, 1.7f, 16.0f), pdWaveform (wave, phase, 1.0f, 16.0f)) << "wave " << wave;
            EXPECT_EQ (pdWaveform (wave, phase, -0.4f, 16.0f), pdWaveform (wave, phase, 0.0f, 16.0f)) << "wave " << wave;
        }
    }
}

TEST (PdWaveform, StaysFiniteAndWithinFullScaleEverywhere)
{
    for (int wave = 0; wave < numWaveShapes; ++wave)
        for (float dcw = 0.0f; dcw <= 1.0f; dcw += 0.125f)
            for (int k = 0; k < 4096; ++k)
            {
                const auto v = pdWaveform (wave, (float) k / 4096.0f, dcw, 16.0f);
                ASSERT_TRUE (std::isfinite (v) && std::abs (v) <= 1.0001f) << "wave " << wave << " dcw " << dcw << " k " << k;
            }
}

TEST (PdWaveform, ShapesOutsideTheTableAreSilent)
{
    for (const auto wave : { -1, 10, 11 })
        EXPECT_EQ (pdWaveform (wave, 0.3f, 0.5f, 16.0f), 0.0f) << "wave " << wave;
}

TEST (PdWaveform, GainTableMatchesTheLoudnessFigures)
{
    // The published figures, with the precision each is given at.
    struct GainCase
    {
        float expected, tolerance;
    };
    const GainCase expected[numWaveShapes] = {
        { 1.0f, 1.0e-3f },
        { 0.707f, 1.0e-3f },
        { 0.709f, 1.0e-3f },
        { 1.0f, 1.0e-3f },
        { 0.819f, 1.0e-3f },
        { 1.0f, 1.0e-3f },
        { 0.998f, 1.0e-3f },
        { 1.225f, 1.0e-3f },
        { 0.707f, 1.0e-3f },
        { 1.73f, 5.0e-3f },
    };

    const auto* gains = waveGainTable();
    for (int wave = 0; wave < numWaveShapes; ++wave)
    {
        EXPECT_NEAR (gains[wave], expected[wave].expected, expected[wave].tolerance) << "wave " << wave;
        EXPECT_EQ (waveGain (wave), gains[wave]);
    }
    EXPECT_EQ (waveGainTable(), gains) << "built once, never moved";
    EXPECT_EQ (waveGain (-1), 1.0f);
    EXPECT_EQ (waveGain (10), 1.0f);
}

// A shape that keeps its DCW terms between samples must give the floats of one made afresh,
// whatever the DCW, the wave or the set of functions did since the last sample.
TEST (PdWaveform, AShapeKeptBetweenSamplesMatchesOneMadeAfresh)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // Held, ramping, jumping back to an earlier value, clamped from outside 0..1, and NaN; at
    // 0.300000042 the two sets' fourth roots differ in the last bit.
    const float dcws[] = { 0.3f, 0.3f, 0.3f, 0.31f, 0.32f, 0.3f, 0.3f, 0.300000042f, 0.300000042f,
                           1.4f, 1.0f, -0.2f, 0.0f, nan, nan, 0.7f, 0.7f };
    const int waves[] = { sawWave, squareWave, squareWave, pulseWave, sinePulseWave, halfSineWave, resSawWave,
                          resTriangleWave, resTrapezoidWave, pwmWave, resPulseWave, 12 };

    CachedPdShape kept;
    auto phase = 0.0f;
    for (const auto wave : waves)
        for (int pass = 0; pass < 2; ++pass)
            for (const auto dcw : dcws)
            {
                phase = std::fmod (phase + 0.137f, 1.0f);
                // The same wave and DCW alternate between the two sets of functions.
                const auto fast = kept.valueAt<FastMath> (wave, dcw, phase);
                const auto exact = kept.valueAt<ExactMath> (wave, dcw, phase);
                const auto freshFast = pdWaveformWith<FastMath> (wave, phase, dcw, voiceResonanceFactor);
                const auto freshExact = pdWaveformWith<ExactMath> (wave, phase, dcw, voiceResonanceFactor);
                ASSERT_TRUE (fast == freshFast || (std::isnan (fast) && std::isnan (freshFast))) << "wave " << wave << " dcw " << dcw;
                ASSERT_TRUE (exact == freshExact || (std::isnan (exact) && std::isnan (freshExact))) << "wave " << wave << " dcw " << dcw;
            }
}

TEST (PdWaveform, FractionalPartIsTheFloorsRemainderToTheBit)
{
    for (const auto x : { 0.0f, -0.0f, 1.0e-30f, 0.3f, 1.0f, 2.75f, 15.999999f, 16.0f, 8388607.5f, 8388608.0f, 3.0e9f, -0.25f, -2.5f })
    {
        const auto expected = x - std::floor (x);
        const auto actual = pdshapes::fractionalPart (x);
        EXPECT_EQ (actual, expected) << x;
        EXPECT_EQ (std::signbit (actual), std::signbit (expected)) << x;
    }
    EXPECT_TRUE (std::isnan (pdshapes::fractionalPart (std::numeric_limits<float>::quiet_NaN())));
}

// The lanes' smaller, larger and clampTo make the float's choices to the bit, where the operands
// are equal zeros of either sign, infinite or NaN.
TEST (PdWaveform, LaneChoicesGiveTheFloatsChoicesToTheBit)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const float values[] = { 0.0f, -0.0f, 0.01f, 0.5f, 0.99f, 1.0f, 1.5f, -0.3f, inf, -inf, nan };
    const auto bitsOf = [] (float x)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        return bits;
    };
    const auto lanesOf = [] (float x) { return fastmath::FloatLanes { x, x, x, x }; };
    for (const auto a : values)
    {
        const auto clamped = pdshapes::clampTo (lanesOf (a), 0.01f, 0.5f);
        const auto clampedFromZero = pdshapes::clampTo (lanesOf (a), 0.0f, 1.0f);
        EXPECT_EQ (bitsOf (clamped[2]), bitsOf (pdshapes::clampTo (a, 0.01f, 0.5f))) << a;
        EXPECT_EQ (bitsOf (clampedFromZero[1]), bitsOf (pdshapes::clampTo (a, 0.0f, 1.0f))) << a;
        for (const auto b : values)
        {
            const auto smaller = pdshapes::smaller (lanesOf (a), lanesOf (b));
            const auto larger = pdshapes::larger (lanesOf (a), lanesOf (b));
            EXPECT_EQ (bitsOf (smaller[0]), bitsOf (pdshapes::smaller (a, b))) << a << ", " << b;
            EXPECT_EQ (bitsOf (larger[3]), bitsOf (pdshapes::larger (a, b))) << a << ", " << b;
        }
    }
}

// The oscillators' four-lane sine reads its coefficients from a table of its own: each lane must be
// the float fastmath's polynomial gives, over the whole quarter turn.
TEST (PdWaveform, TheLanesSineGivesTheFastSinesFloats)
{
    for (int k = -4096; k <= 4096; ++k)
    {
        const auto z = 0.25f * (float) k / 4096.0f;
        const auto lanes = pdshapes::sinOfQuarterTurnLanes (fastmath::FloatLanes { z, -z, 0.5f * z, 0.0f });
        ASSERT_EQ (lanes[0], fastmath::sinOfQuarterTurn (z)) << z;
        ASSERT_EQ (lanes[1], fastmath::sinOfQuarterTurn (-z)) << z;
        ASSERT_EQ (lanes[2], fastmath::sinOfQuarterTurn (0.5f * z)) << z;
        ASSERT_EQ (lanes[3], 0.0f);
    }
}

// The terms a pair of oscillators takes in four lanes, and the cycles from them, must be the floats
// of a shape kept per lane, whatever the DCW: clamped from outside 0..1, at the edges where the
// warps and squeezes are held, at the fourth root's last-bit case, and NaN.
TEST (PdWaveform, ShapeTermsInLanesGiveEachLanesCyclesToTheBit)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const float dcws[] = { 0.0f, 0.3f, 0.300000042f, 0.5f, 0.98f, 0.99f, 0.995f, 0.999f, 1.0f, 1.4f, -0.2f, nan };
    const float phases[] = { 0.0f, 0.123f, 0.49999997f, 0.5f, 0.77f, 0.99999994f };
    for (int wave = 0; wave < numWaveShapes; ++wave)
    {
        if (wave == pwmWave)
            continue;
        for (size_t d = 0; d < std::size (dcws); ++d)
            for (const auto phase : phases)
            {
                const float laneDcws[4] = { dcws[d % std::size (dcws)], dcws[(d + 1) % std::size (dcws)],
                                            dcws[(d + 5) % std::size (dcws)], dcws[(d + 7) % std::size (dcws)] };
                const fastmath::FloatLanes p { phase, 1.0f - phase, 0.5f * phase, phase };
                const auto cycles = withWaveConstant (wave, [&] (auto knownWave)
                                                      {
                    constexpr int known = decltype (knownWave)::value;
                    const auto terms = CachedPdShape::termsOf<known> (fastmath::FloatLanes { laneDcws[0], laneDcws[1], laneDcws[2], laneDcws[3] });
                    return CachedPdShape::cyclesInLanes<known> (p, terms); });
                for (int lane = 0; lane < 4; ++lane)
                {
                    CachedPdShape kept;
                    const auto expected = withWaveConstant (wave, [&] (auto knownWave)
                                                            { return kept.cyclesOf<decltype (knownWave)::value, FastMath> (laneDcws[lane], p[lane]); });
                    ASSERT_TRUE (cycles[lane] == expected || (std::isnan (cycles[lane]) && std::isnan (expected)))
                        << "wave " << wave << " dcw " << laneDcws[lane] << " phase " << p[lane] << ": " << cycles[lane] << " against " << expected;
                }
            }
    }
}

// The square and its morph target the pulse in one set of lanes, the square's in lanes 0 and 1 and
// the pulse's in lanes 2 and 3, must be the floats of each shape kept on its own, whatever the DCW.
TEST (PdWaveform, SquareAndPulseInOneSetOfLanesGiveEachShapesCyclesToTheBit)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const float dcws[] = { 0.0f, 0.3f, 0.300000042f, 0.5f, 0.98f, 0.99f, 0.995f, 0.999f, 1.0f, 1.4f, -0.2f, nan };
    const float phases[] = { 0.0f, 0.123f, 0.49999997f, 0.5f, 0.77f, 0.99999994f };
    for (size_t d = 0; d < std::size (dcws); ++d)
        for (const auto phase : phases)
        {
            const float laneDcws[4] = { dcws[d], dcws[(d + 3) % std::size (dcws)], dcws[d], dcws[(d + 3) % std::size (dcws)] };
            const fastmath::FloatLanes p { phase, 1.0f - phase, phase, 1.0f - phase };
            const auto terms = CachedPdShape::squareAndPulseTermsOf (fastmath::FloatLanes { laneDcws[0], laneDcws[1], laneDcws[2], laneDcws[3] });
            const auto cycles = pdshapes::squareAndPulseCycles (p, terms.afterMiddleOrTerm);
            for (int lane = 0; lane < 4; ++lane)
            {
                CachedPdShape kept;
                const auto expected = lane < 2 ? kept.cyclesOf<squareWave, FastMath> (laneDcws[lane], p[lane])
                                               : kept.cyclesOf<pulseWave, FastMath> (laneDcws[lane], p[lane]);
                ASSERT_TRUE (cycles[lane] == expected || (std::isnan (cycles[lane]) && std::isnan (expected)))
                    << "lane " << lane << " dcw " << laneDcws[lane] << " phase " << p[lane] << ": " << cycles[lane] << " against " << expected;
            }
        }
}

// The fast functions move no shape audibly, the square included, whose warp divides by
// 1 - dcw^(1/4): its steepest point lies near a DCW of 0.996.
TEST (PdWaveform, FastShapesStayWithTheReference)
{
    for (int wave = 0; wave < numWaveShapes; ++wave)
        for (const auto dcw : { 0.0f, 0.25f, 0.5f, 0.7f, 0.9f, 0.99f, 0.996f, 0.9965f, 1.0f })
            for (int k = 0; k < 4096; ++k)
            {
                const auto phase = (float) k / 4096.0f;
                const auto fast = pdWaveformWith<FastMath> (wave, phase, dcw, voiceResonanceFactor);
                const auto exact = pdWaveformWith<ExactMath> (wave, phase, dcw, voiceResonanceFactor);
                ASSERT_NEAR (fast, exact, 2.0e-5f) << "wave " << wave << " dcw " << dcw << " phase " << phase;
            }
}

TEST (PdWaveform, PolyBlepPullsTheSamplesBesideAStepToItsMiddle)
{
    struct BlepCase
    {
        float t, dt, expected;
    };
    const BlepCase cases[] = {
        { 0.0f, 0.1f, -1.0f },   // right on the step: all the way to the middle
        { 0.05f, 0.1f, -0.25f }, // half a sample after
        { 0.1f, 0.1f, 0.0f },    // a full sample after: untouched
        { 0.5f, 0.1f, 0.0f },    // far from the step
        { 0.95f, 0.1f, 0.25f },  // half a sample before
        { 0.99999f, 0.1f, 0.9998f },
        { 0.02f, 0.0f, 0.0f }, // no increment, no correction
        { 0.02f, -0.1f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (polyBlep (c.t, c.dt), c.expected, 1.0e-4f) << "t " << c.t << " dt " << c.dt;
}
} // namespace
} // namespace kestrix::dsp
