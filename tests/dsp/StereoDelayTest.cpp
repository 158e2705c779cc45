#include "dsp/StereoDelay.h"

#include "SignalTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using kestrix::dsp::StereoDelay;
using namespace kestrix::dsp::signaltest;

StereoDelay makeDelay (double sampleRate, double seconds, float feedback, float mix, bool pingPong = false)
{
    StereoDelay delay;
    delay.setDelayTime (seconds);
    delay.setTone (20000.0f);
    delay.prepare (sampleRate);
    delay.enabled = true;
    delay.pingPong = pingPong;
    delay.feedback = feedback;
    delay.mix = mix;
    return delay;
}

//==============================================================================
struct SpacingCase
{
    double seconds;
    double sampleRate;
    int expectedSamples;
};

// The first echo comes exactly one delay time after the sound, the second (fed back through the
// tone and high-pass filters) one more delay time later.
TEST (StereoDelay, EchoesAreSpacedByTheDelayTime)
{
    const SpacingCase cases[] = {
        { 0.25, 48000.0, 12000 },
        { 1.5, 48000.0, 72000 },
        { 0.001, 48000.0, 48 },
        { 0.25, 44100.0, 11025 },
        { 0.1, 96000.0, 9600 },
        { 1.5, 192000.0, 288000 },
        { 0.5, 22050.0, 11025 },
        { 0.02, 22050.0, 441 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.seconds) + " s at " + std::to_string (c.sampleRate));
        auto delay = makeDelay (c.sampleRate, c.seconds, 0.5f, 1.0f);
        const int d = c.expectedSamples;
        const auto out = render (delay, impulse (3 * d, 1.0f, 1.0f));

        for (int i = 0; i < d; ++i)
            ASSERT_EQ (out.left[(size_t) i], 0.0f) << "before the first echo, sample " << i;
        EXPECT_EQ (out.left[(size_t) d], 1.0f);
        EXPECT_EQ (out.right[(size_t) d], 1.0f);
        EXPECT_EQ (indexOfPeak (out.left, (size_t) d + 1, (size_t) 3 * d), 2 * d);
    }
}

// A long glide ends on the target time exactly, not a few samples short of it.
TEST (StereoDelay, GlideLandsExactlyOnTheTarget)
{
    auto delay = makeDelay (48000.0, 0.25, 0.0f, 1.0f);
    delay.setDelayTime (1.5);
    render (delay, silence (3 * 48000));

    const auto out = render (delay, impulse (72002, 1.0f, 1.0f));
    EXPECT_EQ (out.left[71999], 0.0f);
    EXPECT_EQ (out.left[72000], 1.0f);
    EXPECT_EQ (out.left[72001], 0.0f);
}

// Changing the time moves the echo smoothly (no jump) over about 30 ms.
TEST (StereoDelay, TimeChangeGlides)
{
    auto delay = makeDelay (48000.0, 0.1, 0.0f, 1.0f);
    delay.setDelayTime (0.2);
    // A ramp through the line: the delayed ramp's slope shows how fast the read point moves.
    auto ramp = silence (48000);
    for (size_t i = 0; i < ramp.left.size(); ++i)
        ramp.left[i] = ramp.right[i] = (float) i / 48000.0f;
    const auto out = render (delay, ramp);

    // A jump of 4800 samples would step by 0.1; the glide moves at most a few samples per sample.
    EXPECT_LT (largestStep (out.left, 9601, out.left.size()), 0.005f);
    // After 30 glide time constants the echo sits on the new time: 0.2 s late.
    EXPECT_NEAR (out.left.back(), (47999.0f - 9600.0f) / 48000.0f, 1.0e-4f);
}

struct RateChangeCase
{
    double firstRate, secondRate;
    int expectedSamples;
};

// Preparing at a new rate keeps the time in seconds and starts there without a glide.
TEST (StereoDelay, PrepareAtANewRateKeepsTheTime)
{
    const RateChangeCase cases[] = { { 48000.0, 96000.0, 48000 }, { 96000.0, 44100.0, 22050 }, { 192000.0, 22050.0, 11025 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.firstRate) + " to " + std::to_string (c.secondRate));
        auto delay = makeDelay (c.firstRate, 0.5, 0.0f, 1.0f);
        render (delay, stereoNoise (1000, 3));
        delay.prepare (c.secondRate);
        const auto out = render (delay, impulse (c.expectedSamples + 2, 1.0f, 1.0f));
        EXPECT_EQ (out.left[(size_t) c.expectedSamples - 1], 0.0f);
        EXPECT_EQ (out.left[(size_t) c.expectedSamples], 1.0f);
    }
}

// A sound on the left bounces right, left, right in ping-pong mode; in stereo mode it stays left.
TEST (StereoDelay, PingPongAlternatesSides)
{
    constexpr int d = 4800;
    for (bool pingPong : { false, true })
    {
        SCOPED_TRACE (pingPong ? "ping-pong" : "stereo");
        auto delay = makeDelay (48000.0, 0.1, 0.8f, 1.0f, pingPong);
        const auto out = render (delay, impulse (4 * d, 1.0f, 0.0f));

        for (int echo = 1; echo <= 3; ++echo)
        {
            SCOPED_TRACE ("echo " + std::to_string (echo));
            const double left = energy (out.left, echo * d - 4, echo * d + d / 2);
            const double right = energy (out.right, echo * d - 4, echo * d + d / 2);
            const bool expectRight = pingPong && echo % 2 == 1;
            EXPECT_GT (expectRight ? right : left, 0.1);
            EXPECT_LT (expectRight ? left : right, 1.0e-12);
        }
    }
}

// With the same signal on both sides, both lines hold the same thing: ping-pong sounds as stereo.
TEST (StereoDelay, PingPongOfAMonoSignalEqualsStereoMode)
{
    auto input = stereoNoise (20000, 9);
    input.right = input.left;
    auto stereo = makeDelay (44100.0, 0.05, 0.9f, 0.7f, false);
    auto pingPong = makeDelay (44100.0, 0.05, 0.9f, 0.7f, true);
    const auto a = render (stereo, input);
    const auto b = render (pingPong, input);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}

// At mix 1 only the echo is heard: without feedback the output is the input moved by the delay
// (to within the rounding of the dry/wet blend, about 1e-7 of full scale).
TEST (StereoDelay, FullMixRemovesTheDrySignal)
{
    const auto input = stereoNoise (30000, 11);
    auto delay = makeDelay (48000.0, 0.25, 0.0f, 1.0f);
    const auto out = render (delay, input);
    for (size_t i = 0; i < input.left.size(); ++i)
    {
        const float expectedLeft = i < 12000 ? 0.0f : input.left[i - 12000];
        const float expectedRight = i < 12000 ? 0.0f : input.right[i - 12000];
        ASSERT_NEAR (out.left[i], expectedLeft, 2.0e-7f) << "sample " << i;
        ASSERT_NEAR (out.right[i], expectedRight, 2.0e-7f) << "sample " << i;
    }
}

struct FeedbackCase
{
    double seconds;
    bool pingPong;
};

// At the highest feedback the repeats saturate instead of growing: a full-scale input never gives
// more than input + feedback x the clipper's ceiling.
TEST (StereoDelay, FullFeedbackStaysBounded)
{
    const FeedbackCase cases[] = { { 0.001, false }, { 0.001, true }, { 0.05, false }, { 1.5, true } };
    const auto input = stereoNoise (48000 * 10, 13);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.seconds) + (c.pingPong ? " ping-pong" : " stereo"));
        auto delay = makeDelay (48000.0, c.seconds, 0.95f, 1.0f, c.pingPong);
        const auto out = render (delay, input);
        float peak = 0.0f;
        for (size_t i = 0; i < out.left.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (out.left[i]) && std::isfinite (out.right[i]));
            peak = std::max ({ peak, std::abs (out.left[i]), std::abs (out.right[i]) });
        }
        EXPECT_LE (peak, 1.95f + 1.0e-4f);
        EXPECT_GT (peak, 1.0f);
    }
}

// Off or at mix 0 the signal passes bit for bit and the held echoes wait: switching back on
// replays them as if no time had passed.
TEST (StereoDelay, OffOrMixZeroIsTransparentAndKeepsTheEchoes)
{
    const auto glidingDelay = []
    {
        auto delay = makeDelay (48000.0, 0.1, 0.6f, 0.5f, true);
        delay.setDelayTime (0.15); // still gliding when it is switched off
        return delay;
    };
    expectOffIsTransparentAndFreezes (glidingDelay, stereoNoise (3000, 1), stereoNoise (5000, 2), stereoNoise (9000, 3));
}

// Preparing again forgets every echo and filter memory: the delay then repeats its first rendering.
TEST (StereoDelay, PrepareClearsTheEchoes)
{
    const auto input = stereoNoise (20000, 15);
    auto delay = makeDelay (48000.0, 0.1, 0.8f, 0.5f, true);
    const auto first = render (delay, input);
    delay.prepare (48000.0);
    const auto again = render (delay, input);
    EXPECT_EQ (again.left, first.left);
    EXPECT_EQ (again.right, first.right);
}

// Times outside 1 ms .. 1.5 s are held at the nearest end.
TEST (StereoDelay, TimeIsClampedToTheLine)
{
    const std::pair<double, int> cases[] = { { 0.0, 48 }, { -3.0, 48 }, { 2.0, 72000 }, { 100.0, 72000 } };
    for (const auto& [seconds, expected] : cases)
    {
        SCOPED_TRACE (seconds);
        auto delay = makeDelay (48000.0, seconds, 0.0f, 1.0f);
        const auto out = render (delay, impulse (expected + 1, 1.0f, 1.0f));
        EXPECT_EQ (out.left[(size_t) expected], 1.0f);
    }
}

// Before any prepare there is no line: the delay passes the signal rather than touching memory.
TEST (StereoDelay, UnpreparedDelayPassesTheSignal)
{
    StereoDelay delay;
    delay.enabled = true;
    delay.mix = 1.0f;
    float left = 0.3f, right = -0.2f;
    delay.process (left, right);
    EXPECT_EQ (left, 0.3f);
    EXPECT_EQ (right, -0.2f);
}

} // namespace
