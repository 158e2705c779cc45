/*
 * Tests the seeded random sources: per-note draws from NoteRandom, the gliding walk from
 * makeSmoothRandom, PitchDrift and BeatPhase. The hold tests recover the target behind each tick
 * of a walk by inverting its one-pole glide in targetChanges, then require a new target exactly
 * every hold length, starting at tick 0. Other tests check each source's range, that prepare
 * resets the value to 0 and replays the same sequence, and that separate sources do not share a
 * sequence. BeatPhase is run at 1000 Hz with two frequencies, and its value and wrapped phase are
 * checked after a set number of ticks.
 */
#include <dsp/RandomSources.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using kestrix::dsp::BeatPhase;
using kestrix::dsp::makeSmoothRandom;
using kestrix::dsp::NoteRandom;
using kestrix::dsp::PitchDrift;
using kestrix::dsp::RandomWalk;

namespace
{
std::vector<float> collect (int count, const std::function<float()>& next)
{
    std::vector<float> out;
    for (int i = 0; i < count; ++i)
        out.push_back (next());
    return out;
}

// A walk glides by value += (target - value) x c, so each step reveals its target:
// target = previous + (value - previous) / c. Returns the ticks at which the target changed.
std::vector<int> targetChanges (const std::vector<float>& walk, double glideSeconds, double rate)
{
    // One-pole coefficient for a glide time constant of glideSeconds at this rate; for example,
    // 0.05 s at 1000 Hz gives 1 - exp(-1/50), about 0.0198.
    const auto c = 1.0 - std::exp (-1.0 / (glideSeconds * rate));
    std::vector<int> changes;
    double previousTarget = 0.0, previousValue = 0.0;
    for (size_t i = 0; i < walk.size(); ++i)
    {
        // Solves value = previous + (target - previous) x c for the target; dividing by a small c
        // magnifies float rounding about 1/c times, which is why a change must exceed 0.02 to
        // count.
        const auto targetNow = previousValue + (walk[i] - previousValue) / c;
        // Tick 0 always counts as a change, so changes[0] is 0, which expectEveryHoldLength relies
        // on.
        if (i == 0 || std::abs (targetNow - previousTarget) > 0.02)
            changes.push_back (static_cast<int> (i));
        previousTarget = targetNow;
        previousValue = walk[i];
    }
    return changes;
}

void expectEveryHoldLength (const std::vector<int>& changes, int holdLength)
{
    // At least four changes are required, so that the spacing between them is actually checked.
    ASSERT_GT (changes.size(), 3u);
    for (size_t i = 0; i < changes.size(); ++i)
        EXPECT_EQ (changes[i], static_cast<int> (i) * holdLength) << "change " << i;
}
} // namespace

TEST (NoteRandom, DrawsRepeatableValuesInMinusOneToOne)
{
    NoteRandom a, b;
    a.prepare();
    b.prepare();
    const auto first = collect (1000, [&]
                                { return a.draw(); });
    EXPECT_EQ (first, collect (1000, [&]
                               { return b.draw(); }));
    for (const auto value : first)
    {
        ASSERT_GE (value, -1.0f);
        ASSERT_LT (value, 1.0f);
    }

    EXPECT_EQ (a.getValue(), first.back());
    // Preparing again sets the value to 0 and replays the same 1000 draws, as the next check
    // shows.
    a.prepare();
    EXPECT_EQ (a.getValue(), 0.0f);
    EXPECT_EQ (first, collect (1000, [&]
                               { return a.draw(); }));
}

struct WalkCase
{
    double rate;
    int holdLength; // round(hold seconds x rate), halves up
};

class SmoothRandomHold : public ::testing::TestWithParam<WalkCase>
{
};

TEST_P (SmoothRandomHold, TakesANewTargetEvery125Milliseconds)
{
    // At 4 Hz, 0.125 x 4 = 0.5 rounds up to 1, so the walk takes a new target on every tick.
    const auto [rate, holdLength] = GetParam();
    auto walk = makeSmoothRandom();
    walk.prepare (rate);
    // Eight holds give expectEveryHoldLength eight target changes to check.
    const auto values = collect (holdLength * 8, [&]
                                 { return walk.tick(); });
    expectEveryHoldLength (targetChanges (values, 0.05, rate), holdLength);
}

// 0.125 x 44100 = 5512.5 rounds up.
INSTANTIATE_TEST_SUITE_P (Rates, SmoothRandomHold,
                          ::testing::Values (WalkCase{ 1000.0, 125 }, WalkCase{ 44100.0, 5513 }, WalkCase{ 48000.0, 6000 },
                                             WalkCase{ 4.0, 1 }));

TEST (SmoothRandom, GlidesInsideMinusOneToOneAndRepeatsWhenPrepared)
{
    auto a = makeSmoothRandom();
    auto b = makeSmoothRandom();
    a.prepare (48000.0);
    b.prepare (48000.0);
    const auto first = collect (48000 * 5, [&]
                                { return a.tick(); });
    EXPECT_EQ (first, collect (48000 * 5, [&]
                               { return b.tick(); }));

    float largestStep = 0.0f;
    for (size_t i = 1; i < first.size(); ++i)
    {
        ASSERT_GE (first[i], -1.0f);
        ASSERT_LT (first[i], 1.0f);
        largestStep = std::max (largestStep, std::abs (first[i] - first[i - 1]));
    }
    // Each step is c x (target - value), with a distance of less than 2 and c below 1 / (0.05 x
    // 48000), so every step stays under about 8.3e-4.
    EXPECT_LT (largestStep, 2.0f / (0.05f * 48000.0f)) << "a glide, never a jump";

    a.prepare (48000.0);
    EXPECT_EQ (a.getValue(), 0.0f);
    EXPECT_EQ (first, collect (48000 * 5, [&]
                               { return a.tick(); }));
}

TEST (PitchDrift, TakesANewTargetEvery220Milliseconds)
{
    PitchDrift drift;
    drift.prepare (1000.0);
    const auto values = collect (220 * 8, [&]
                                 {
        drift.tick (1.0f);
        return drift.getValue(); });
    // PitchDrift glides with a 0.035 s time constant and holds each target for 220 ms, which is
    // 220 ticks at 1000 Hz.
    expectEveryHoldLength (targetChanges (values, 0.035, 1000.0), 220);
}

TEST (PitchDrift, FullAmountWandersUpTo60CentsEitherWay)
{
    PitchDrift drift;
    drift.prepare (44100.0);
    float lowest = 2.0f, highest = 0.0f;
    for (int i = 0; i < 44100 * 30; ++i)
    {
        const auto factor = drift.tick (1.0f);
        const auto cents = 1200.0f * std::log2 (factor);
        // At full amount the factor is 2^(60 x value / 1200), so a walk value of ±1 is ±60 cents.
        ASSERT_NEAR (cents, 60.0f * drift.getValue(), 1.0e-3f);
        lowest = std::min (lowest, factor);
        highest = std::max (highest, factor);
    }
    EXPECT_GE (lowest, std::exp2 (-60.0f / 1200.0f));
    EXPECT_LE (highest, std::exp2 (60.0f / 1200.0f));
    EXPECT_LT (lowest, std::exp2 (-30.0f / 1200.0f)) << "the walk should roam over 30 s";
    EXPECT_GT (highest, std::exp2 (30.0f / 1200.0f));
}

TEST (PitchDrift, AmountZeroLeavesThePitchAndTheWalkStill)
{
    PitchDrift still, fresh;
    still.prepare (44100.0);
    fresh.prepare (44100.0);

    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ (still.tick (i % 2 == 0 ? 0.0f : -0.5f), 1.0f);

    // While the amount is 0 or below, the walk does not advance, so afterwards it matches a
    // freshly prepared twin tick for tick.
    for (int i = 0; i < 10000; ++i)
        ASSERT_EQ (still.tick (0.5f), fresh.tick (0.5f));
}

TEST (PitchDrift, AmountAboveOneActsAsOne)
{
    PitchDrift a, b;
    a.prepare (44100.0);
    b.prepare (44100.0);
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ (a.tick (3.0f), b.tick (1.0f));
}

TEST (PitchDrift, RepeatsWhenPrepared)
{
    PitchDrift drift;
    drift.prepare (48000.0);
    const auto first = collect (48000, [&]
                                { return drift.tick (0.7f); });
    drift.prepare (48000.0);
    EXPECT_EQ (first, collect (48000, [&]
                               { return drift.tick (0.7f); }));
}

TEST (RandomSources, EachGeneratorHasItsOwnSequence)
{
    NoteRandom note;
    note.prepare();
    auto smooth = makeSmoothRandom();
    smooth.prepare (1.0); // glide coefficient ~1: the value is the target
    PitchDrift drift;
    drift.prepare (1.0);

    smooth.tick();
    drift.tick (1.0f);
    EXPECT_NE (note.draw(), smooth.getValue());
    EXPECT_NE (smooth.getValue(), drift.getValue());
}

struct BeatCase
{
    float frequencyA;
    float frequencyB;
    int ticks;
    float expectedValue;
};

class BeatPhaseValue : public ::testing::TestWithParam<BeatCase>
{
};

TEST_P (BeatPhaseValue, TurnsAtTheDifferenceFrequency)
{
    BeatPhase beat;
    beat.prepare (1000.0);
    for (int i = 0; i < GetParam().ticks; ++i)
        beat.advance (GetParam().frequencyA, GetParam().frequencyB);

    // With 2 Hz between the frequencies at 1000 Hz, 125 ticks make a quarter turn and read 1, 375
    // ticks read -1, and 2000 ticks (4 turns) read 0; the values follow sin(2π x phase).
    EXPECT_NEAR (beat.getValue(), GetParam().expectedValue, 1.0e-3f);
    // The phase stays wrapped into [0, 1) even after many turns or a jump of several turns in one
    // tick.
    EXPECT_GE (beat.getPhase(), 0.0f);
    EXPECT_LT (beat.getPhase(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P (
    Differences, BeatPhaseValue,
    ::testing::Values (BeatCase{ 102.0f, 100.0f, 125, 1.0f }, // 2 Hz: a quarter turn in 125 ms
                       BeatCase{ 100.0f, 102.0f, 125, 1.0f }, // the order does not matter
                       BeatCase{ 102.0f, 100.0f, 375, -1.0f }, BeatCase{ 102.0f, 100.0f, 2000, 0.0f },
                       BeatCase{ 55.0f, 55.0f, 500, 0.0f },
                       BeatCase{ 3250.0f, 0.0f, 1, 1.0f })); // 3.25 turns in one tick wraps to a quarter

TEST (BeatPhase, PrepareRestartsAtZero)
{
    BeatPhase beat;
    beat.prepare (1000.0);
    for (int i = 0; i < 77; ++i)
        beat.advance (440.0f, 441.5f);
    beat.prepare (1000.0);
    // prepare resets both the phase and the value to 0.
    EXPECT_EQ (beat.getPhase(), 0.0f);
    EXPECT_EQ (beat.getValue(), 0.0f);
}
