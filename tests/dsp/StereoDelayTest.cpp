#include "dsp/StereoDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
using kestrix::dsp::StereoDelay;

struct Stereo
{
    std::vector<float> left, right;
};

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

Stereo process (StereoDelay& delay, const Stereo& input)
{
    Stereo output = input;
    for (size_t i = 0; i < input.left.size(); ++i)
        delay.process (output.left[i], output.right[i]);
    return output;
}

Stereo impulse (int length, float left, float right)
{
    Stereo s{ std::vector<float> ((size_t) length, 0.0f), std::vector<float> ((size_t) length, 0.0f) };
    s.left[0] = left;
    s.right[0] = right;
    return s;
}

Stereo noise (int length, unsigned seed, float amplitude = 1.0f)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-amplitude, amplitude);
    Stereo s{ std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
    for (size_t i = 0; i < s.left.size(); ++i)
    {
        s.left[i] = distribution (generator);
        s.right[i] = distribution (generator);
    }
    return s;
}

int indexOfPeak (const std::vector<float>& samples, size_t from, size_t to)
{
    const auto begin = samples.begin() + (std::ptrdiff_t) from;
    const auto peak = std::max_element (begin, samples.begin() + (std::ptrdiff_t) to,
                                        [] (float a, float b)
                                        { return std::abs (a) < std::abs (b); });
    return (int) (peak - samples.begin());
}

double energy (const std::vector<float>& samples, int from, int to)
{
    double sum = 0.0;
    for (int i = std::max (0, from); i < std::min ((int) samples.size(), to); ++i)
        sum += (double) samples[(size_t) i] * samples[(size_t) i];
    return sum;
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
        const auto out = process (delay, impulse (3 * d, 1.0f, 1.0f));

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
    auto silence = impulse (3 * 48000, 0.0f, 0.0f);
    process (delay, silence);

    const auto out = process (delay, impulse (72002, 1.0f, 1.0f));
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
    Stereo ramp{ std::vector<float> (48000), std::vector<float> (48000) };
    for (size_t i = 0; i < ramp.left.size(); ++i)
        ramp.left[i] = ramp.right[i] = (float) i / 48000.0f;
    const auto out = process (delay, ramp);

    float largestStep = 0.0f;
    for (size_t i = 9601; i < out.left.size(); ++i)
        largestStep = std::max (largestStep, std::abs (out.left[i] - out.left[i - 1]));
    // A jump of 4800 samples would step by 0.1; the glide moves at most a few samples per sample.
    EXPECT_LT (largestStep, 0.005f);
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
        process (delay, noise (1000, 3));
        delay.prepare (c.secondRate);
        const auto out = process (delay, impulse (c.expectedSamples + 2, 1.0f, 1.0f));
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
        const auto out = process (delay, impulse (4 * d, 1.0f, 0.0f));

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
    auto input = noise (20000, 9);
    input.right = input.left;
    auto stereo = makeDelay (44100.0, 0.05, 0.9f, 0.7f, false);
    auto pingPong = makeDelay (44100.0, 0.05, 0.9f, 0.7f, true);
    const auto a = process (stereo, input);
    const auto b = process (pingPong, input);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}

// At mix 1 only the echo is heard: without feedback the output is the input moved by the delay
// (to within the rounding of the dry/wet blend, about 1e-7 of full scale).
TEST (StereoDelay, FullMixRemovesTheDrySignal)
{
    const auto input = noise (30000, 11);
    auto delay = makeDelay (48000.0, 0.25, 0.0f, 1.0f);
    const auto out = process (delay, input);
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
    const auto input = noise (48000 * 10, 13);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.seconds) + (c.pingPong ? " ping-pong" : " stereo"));
        auto delay = makeDelay (48000.0, c.seconds, 0.95f, 1.0f, c.pingPong);
        const auto out = process (delay, input);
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

struct OffCase
{
    const char* name;
    bool enabled;
    float mix;
};

// Off or at mix 0 the signal passes bit for bit and the held echoes wait: switching back on
// replays them as if no time had passed.
TEST (StereoDelay, OffOrMixZeroIsTransparentAndKeepsTheEchoes)
{
    const OffCase offCases[] = { { "disabled", false, 1.0f }, { "mix 0", true, 0.0f } };
    const auto before = noise (3000, 1);
    const auto during = noise (5000, 2);
    const auto after = noise (9000, 3);

    for (const auto& off : offCases)
    {
        SCOPED_TRACE (off.name);
        auto paused = makeDelay (48000.0, 0.1, 0.6f, 0.5f, true);
        auto continuous = makeDelay (48000.0, 0.1, 0.6f, 0.5f, true);
        paused.setDelayTime (0.15); // still gliding when it is switched off
        continuous.setDelayTime (0.15);
        process (paused, before);
        process (continuous, before);

        paused.enabled = off.enabled;
        paused.mix = off.mix;
        const auto passed = process (paused, during);
        EXPECT_EQ (passed.left, during.left);
        EXPECT_EQ (passed.right, during.right);

        paused.enabled = true;
        paused.mix = 0.5f;
        const auto resumed = process (paused, after);
        const auto reference = process (continuous, after);
        EXPECT_EQ (resumed.left, reference.left);
        EXPECT_EQ (resumed.right, reference.right);
    }
}

// Preparing again forgets every echo and filter memory: the delay then repeats its first rendering.
TEST (StereoDelay, PrepareClearsTheEchoes)
{
    const auto input = noise (20000, 15);
    auto delay = makeDelay (48000.0, 0.1, 0.8f, 0.5f, true);
    const auto first = process (delay, input);
    delay.prepare (48000.0);
    const auto again = process (delay, input);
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
        const auto out = process (delay, impulse (expected + 1, 1.0f, 1.0f));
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
