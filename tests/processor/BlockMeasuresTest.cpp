/*
 * Checks the block measures as pure functions: pitch-bend conversions between wheel positions and
 * semitones, peak meter ballistics in decibels, and smoothed CPU load. Each function takes the
 * previous value plus the block's facts and returns the next value, so the tests drive them block
 * by block with fixed numbers.
 */
#include "processor/BlockMeasures.h"

#include <gtest/gtest.h>

namespace
{
using namespace kestrix::measures;

TEST (PitchBend, WheelPositionsAndEditorBendsGiveTheirSemitones)
{
    struct Case { int position; float semitones; };
    // Centre 8192 and a span of ±2 semitones: 16383 gives 2 × 8191 / 8192 = 1.99976, and positions
    // outside 0..16383 clamp to the ends.
    for (const auto& c : { Case { 16383, 1.99976f }, Case { 0, -2.0f }, Case { 8192, 0.0f }, Case { 1, -1.99976f },
                           Case { 20000, 1.99976f }, Case { -5, -2.0f } })
        EXPECT_NEAR (semitonesFromWheelPosition (c.position), c.semitones, 1e-5) << c.position;

    struct BendCase { float bend; int position; };
    // A bend of -1 gives 1 rather than 0 because bends scale by 8191 around 8192; bends beyond ±1
    // clamp, and half a step above centre still gives 8192.
    for (const auto& c : { BendCase { 1.0f, 16383 }, BendCase { -1.0f, 1 }, BendCase { 0.0f, 8192 },
                           BendCase { 2.0f, 16383 }, BendCase { -7.0f, 1 }, BendCase { 0.5f / 8191.0f, 8192 } })
        EXPECT_EQ (wheelPositionFromBend (c.bend), c.position) << c.bend;
}

TEST (OutputMeter, JumpsUpAtOnceAndFallsBy24DbPerSecond)
{
    // A peak of 1.0 is 0 dB and the meter jumps straight to it; 0.5 gives 20 × log10(0.5) =
    // -6.0206 dB.
    EXPECT_FLOAT_EQ (nextMeterLevelDb (-120.0f, 1.0f, 480, 48000.0), 0.0f);
    EXPECT_NEAR (nextMeterLevelDb (-120.0f, 0.5f, 480, 48000.0), -6.0206f, 1e-3);

    float level = 0.0f;
    // 480 samples at 48 kHz last 10 ms, so 24 dB per second falls 0.24 dB a block.
    for (int block = 1; block <= 10; ++block)
    {
        level = nextMeterLevelDb (level, 0.0f, 480, 48000.0);
        EXPECT_NEAR (level, -0.24f * (float) block, 1e-4) << "block " << block;
    }

    // However long the silence, the fall stops at the -120 dB floor.
    for (int block = 0; block < 100000; ++block)
        level = nextMeterLevelDb (level, 0.0f, 480, 48000.0);
    EXPECT_FLOAT_EQ (level, -120.0f);

    EXPECT_FLOAT_EQ (nextMeterLevelDb (-10.0f, 0.0f, 480, 0.0), -11.0f) << "one decibel a block without a rate";
    // 1e-9 is -180 dB, below the floor, so the meter keeps falling: -119.5 - 0.24 = -119.74.
    EXPECT_FLOAT_EQ (nextMeterLevelDb (-119.5f, 1e-9f, 480, 48000.0), -119.74f) << "floor of the peak's level";
}

TEST (CpuLoad, SmoothsTowardsTheShareOfTheBlockSpent)
{
    // 512 samples at 48 kHz last 10.67 ms; spending half of that is 50 %, smoothed by k = duration.
    const double duration = 512.0 / 48000.0;
    const float first = nextCpuLoad (0.0f, duration * 0.5, 512, 48000.0);
    EXPECT_NEAR (first, 50.0 * duration, 1e-4);

    float load = 0.0f;
    for (int block = 0; block < 2000; ++block)
        load = nextCpuLoad (load, duration * 0.5, 512, 48000.0);
    EXPECT_NEAR (load, 50.0f, 1e-3);

    // One second spent on one second of audio is 100 %, but k capped at 0.5 gives 50.
    EXPECT_NEAR (nextCpuLoad (0.0f, 1.0, 48000, 48000.0), 50.0f, 1e-4) << "k is at most 0.5";
    // 0.0001 s over a 1 ms block is 10 %; k of 0.001 is raised to 0.005, giving 0.05.
    EXPECT_NEAR (nextCpuLoad (0.0f, 0.0001, 48, 48000.0), 0.05f, 1e-4) << "k is at least 0.005";
    // With zero samples or a zero rate, the load is returned unchanged.
    EXPECT_EQ (nextCpuLoad (12.0f, 1.0, 0, 48000.0), 12.0f);
    EXPECT_EQ (nextCpuLoad (12.0f, 1.0, 512, 0.0), 12.0f);
}
} // namespace
