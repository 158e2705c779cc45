/*
 * Checks the feedback path that wraps the voice's drive and filter. Each path is prepared, given a
 * position, an amount and a tone, and then, per sample, `processBlockInput` runs before the block
 * and `processBlockOutput` after it. The output is stored, saturated by tanh and scaled by the
 * amount's share of 0.35. It then comes back through a one-pole tone filter, either on the next
 * input (pre drive) or on the next output (post filter). The tests also cover the returned level's
 * bound, stability around a gain near 16, and recovery by `reset` after a NaN.
 */
#include "dsp/FeedbackPath.h"

#include "dsp/DriveStage.h"
#include "dsp/VoiceFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrix::dsp
{
namespace
{
constexpr double sampleRate = 88200.0;
constexpr float openTone = 1.0e7f; // the tone filter passes the block's output at once

// Calls `prepare` before the setters; the tone defaults to wide open, so the return follows the
// output at once.
FeedbackPath makePath (int position, float amount, float toneHz = openTone)
{
    FeedbackPath path;
    path.prepare (sampleRate);
    path.setPosition (position);
    path.setAmount (amount);
    path.setTone (toneHz);
    return path;
}

TEST (FeedbackPath, FullAmountGivesALoopGainOfPoint35BeforeTheToneFilter)
{
    struct AmountCase
    {
        float amount, loopGain;
    };
    // Amounts outside 0..1 act as clamped: 3 gives the full 0.35 and -1 gives nothing. At 0.5 the
    // return is 0.175 x tanh(0.01), about 0.00175.
    const AmountCase cases[] = { { 1.0f, 0.35f }, { 0.5f, 0.175f }, { 0.0f, 0.0f }, { 3.0f, 0.35f }, { -1.0f, 0.0f } };

    for (const auto& c : cases)
    {
        auto path = makePath (FeedbackPath::preDrive, c.amount);
        (void) path.processBlockOutput (0.01f);
        // A zero input makes the returned sample the whole result.
        EXPECT_NEAR (path.processBlockInput (0.0f), c.loopGain * std::tanh (0.01f), 1.0e-7f) << "amount " << c.amount;
    }
}

TEST (FeedbackPath, ReturnsToTheInputOrTheOutputByPosition)
{
    auto pre = makePath (FeedbackPath::preDrive, 1.0f);
    EXPECT_EQ (pre.processBlockOutput (0.2f), 0.2f) << "pre drive leaves the output alone";
    // 0.1 + 0.35 x tanh(0.2) = 0.1 + 0.35 x 0.197, about 0.169.
    EXPECT_NEAR (pre.processBlockInput (0.1f), 0.1f + 0.35f * std::tanh (0.2f), 1.0e-7f);

    auto post = makePath (FeedbackPath::postFilter, 1.0f);
    EXPECT_EQ (post.processBlockOutput (0.2f), 0.2f) << "nothing stored yet";
    EXPECT_EQ (post.processBlockInput (0.1f), 0.1f) << "post filter leaves the input alone";
    // The 0.2 stored by the first output comes back on this one: 0.3 + 0.069, about 0.369.
    const auto expected = 0.3f + 0.35f * std::tanh (0.2f);
    EXPECT_NEAR (post.processBlockOutput (0.3f), expected, 1.0e-7f);
    // The stored value is the summed output, so the zero output returns 0.35 x tanh(0.369).
    EXPECT_NEAR (post.processBlockOutput (0.0f), 0.35f * std::tanh (expected), 1.0e-7f) << "the tone filter hears the output with its feedback";
}

TEST (FeedbackPath, ToneFilterIsAOnePoleAtItsCorner)
{
    // A step settles to 1 - 1/e after rate / (2 pi f) samples.
    auto path = makePath (FeedbackPath::preDrive, 1.0f, 1000.0f);
    // 88200 / (2 pi x 1000) is about 14.04, rounded to 14 samples.
    const auto timeConstant = (int) std::lround (sampleRate / (2.0 * 3.141592653589793 * 1000.0));
    for (int i = 0; i < timeConstant; ++i)
        (void) path.processBlockOutput (0.01f);
    EXPECT_NEAR (path.processBlockInput (0.0f) / (0.35f * 0.01f), 1.0f - std::exp (-1.0f), 0.01f);
}

TEST (FeedbackPath, ReturnedSampleNeverExceedsTheLoopGain)
{
    auto path = makePath (FeedbackPath::preDrive, 1.0f);
    (void) path.processBlockOutput (1.0e6f);
    // tanh of a huge output is 1, so the return reaches at most the loop gain.
    EXPECT_LE (path.processBlockInput (0.0f), FeedbackPath::maximumLoopGain);
    (void) path.processBlockOutput (-1.0e6f);
    EXPECT_GE (path.processBlockInput (0.0f), -FeedbackPath::maximumLoopGain);
}

TEST (FeedbackPath, LoopAroundAGainOfSixteenStaysBounded)
{
    // No drive (the shaper passes the signal) but the make-up at +24 dB: a loop gain of
    // 0.35 x 15.85, which would run away within a fraction of a second unbounded.
    constexpr float makeupGain = 15.848932f;
    for (const auto position : { FeedbackPath::preDrive, FeedbackPath::postFilter })
    {
        DriveStage drive;
        drive.prepare (sampleRate);
        drive.setGain (DriveStage::gainForDrive (0.0f));
        VoiceFilter filter;
        filter.prepare (sampleRate);
        filter.setCutoff (20000.0f);
        auto path = makePath (position, 1.0f, 12000.0f);

        auto peak = 0.0f;
        for (int i = 0; i < (int) sampleRate; ++i)
        {
            const auto x = path.processBlockInput (0.5f * (float) std::sin (2.0 * 3.141592653589793 * 110.0 * i / sampleRate));
            auto y = filter.process (drive.process (x) * makeupGain);
            y = path.processBlockOutput (y);
            // ASSERT stops at the first non-finite sample rather than flooding the log.
            ASSERT_TRUE (std::isfinite (y)) << "sample " << i;
            peak = std::max (peak, std::abs (y));
        }
        // Input 0.5 plus at most 0.35 returned, times 15.85, plus the post-filter return.
        EXPECT_LT (peak, (0.5f + 0.35f) * makeupGain * 1.1f + 0.35f) << "position " << position;
        // After one second of looping, the stored state must still be finite.
        EXPECT_TRUE (path.hasFiniteState());
    }
}

TEST (FeedbackPath, ResetRecoversFromANonFiniteOutput)
{
    auto path = makePath (FeedbackPath::postFilter, 1.0f);
    (void) path.processBlockOutput (std::numeric_limits<float>::quiet_NaN());
    // A NaN output poisons the stored state.
    EXPECT_FALSE (path.hasFiniteState());
    path.reset();
    EXPECT_TRUE (path.hasFiniteState());
    // After `reset` nothing is stored, so the post-filter output passes unchanged.
    EXPECT_EQ (path.processBlockOutput (0.25f), 0.25f);
}
} // namespace
} // namespace kestrix::dsp
