/*
 * Checks the post equaliser's tilt and notch and the one-pole high-pass by driving them sample by
 * sample and measuring gain at single frequencies. The helpers below feed a windowed sine through
 * any callable taking and returning a float, so the same measurement serves both units. Other
 * tests compare outputs with ASSERT_EQ rather than a tolerance: neutral settings, settings reached
 * in steps against settings given at once, and the paired block path against each side's own
 * process.
 */
#include <dsp/OnePole.h>
#include <dsp/PostEq.h>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace kestrix::dsp;

namespace
{

// Converts an amplitude ratio to decibels: a gain of 0.5 gives about -6.02 dB, and a gain of 0
// gives negative infinity.
double decibels (double gain)
{
    return 20.0 * std::log10 (gain);
}

// Gain of a per-sample process at one frequency: a sine in, settled, then the output's and the
// input's components at that frequency compared over a whole number of periods' worth of samples.
template <typename Process>
double gainAt (Process&& process, double frequency, double sampleRate)
{
    // Radians per sample: 1000 Hz at 48000 Hz gives 2π·1000/48000, about 0.1309.
    const auto omega = 2.0 * juce::MathConstants<double>::pi * frequency / sampleRate;
    // Half a second is run and discarded first so the filter's start-up transient has died away
    // before measuring begins.
    const int settle = (int) (sampleRate * 0.5);
    const int measure = (int) (sampleRate * 0.5);
    std::complex<double> in, out;
    for (int i = 0; i < settle + measure; ++i)
    {
        const auto x = 0.01 * std::sin (omega * i);
        const auto y = (double) process ((float) x);
        if (i >= settle)
        {
            // A Hann window over the measured span tapers both ends, so a span that does not hold
            // an exact number of periods leaks little energy into the measured bin.
            const auto window = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * (i - settle) / measure);
            in += window * x * std::polar (1.0, -omega * i);
            out += window * y * std::polar (1.0, -omega * i);
        }
    }
    // Only magnitudes are compared, so phase shift is ignored; window and tone are identical on
    // both sides and cancel in the ratio.
    return std::abs (out) / std::abs (in);
}

double gainDecibels (PostEq& equaliser, double frequency, double sampleRate)
{
    // Clearing the filter history makes each measurement start from silence, independent of
    // earlier calls on the same equaliser.
    equaliser.reset();
    return decibels (gainAt ([&] (float x)
                             { return equaliser.process (x); },
                             frequency, sampleRate));
}

} // namespace

TEST (PostEq, NeutralOrDisabledSettingsPassTheSignalUnchanged)
{
    PostEq equaliser;
    equaliser.prepare (48000.0);
    equaliser.setEnabled (true);
    equaliser.setTilt (0.0f);
    equaliser.setNotch (800.0f, 0.0f);
    for (int i = 0; i < 1000; ++i)
    {
        const auto x = std::sin (0.05f * (float) i);
        // Exact equality: with tilt 0 and notch depth 0, the output must equal the input bit for
        // bit, not just approximately.
        ASSERT_EQ (equaliser.process (x), x);
    }

    // Disabling must bypass even strong settings set afterwards.
    equaliser.setEnabled (false);
    equaliser.setTilt (9.0f);
    equaliser.setNotch (800.0f, 1.0f);
    EXPECT_EQ (equaliser.process (0.3f), 0.3f);
}

TEST (PostEq, TiltTurnsTheSpectrumAboutTheShelves)
{
    struct Case
    {
        float tilt;
        double frequency;
        double expectedDecibels;
        double tolerance;
    };

    // A tilt of +12 dB lifts 18 kHz by 12 dB and cuts 15 Hz by 12 dB; -6 mirrors this. At 707 Hz,
    // between the shelves, the tolerance is 3 dB.
    const Case cases[] = {
        { 12.0f, 15.0, -12.0, 0.5 },
        { 12.0f, 18000.0, 12.0, 0.5 },
        { -6.0f, 15.0, 6.0, 0.3 },
        { -6.0f, 18000.0, -6.0, 0.3 },
        { 12.0f, 707.0, 0.0, 3.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.tilt) + " dB at " + juce::String (c.frequency) + " Hz");
        PostEq equaliser;
        equaliser.prepare (48000.0);
        equaliser.setEnabled (true);
        equaliser.setTilt (c.tilt);
        EXPECT_NEAR (gainDecibels (equaliser, c.frequency, 48000.0), c.expectedDecibels, c.tolerance);
    }
}

TEST (PostEq, FullDepthNotchCutsEighteenDecibelsAtItsFrequency)
{
    PostEq equaliser;
    equaliser.prepare (48000.0);
    equaliser.setEnabled (true);
    equaliser.setNotch (800.0f, 1.0f);

    // Depth scales the cut linearly in decibels: depth 1 gives -18 dB, depth 0.5 gives -9 dB.
    EXPECT_NEAR (gainDecibels (equaliser, 800.0, 48000.0), -18.0, 0.1);
    EXPECT_NEAR (gainDecibels (equaliser, 100.0, 48000.0), 0.0, 0.5);
    EXPECT_NEAR (gainDecibels (equaliser, 8000.0, 48000.0), 0.0, 0.5);

    equaliser.setNotch (800.0f, 0.5f);
    EXPECT_NEAR (gainDecibels (equaliser, 800.0, 48000.0), -9.0, 0.1);
}

TEST (PostEq, NotchAboveTheRatesLimitIsHeldThere)
{
    PostEq equaliser;
    equaliser.prepare (22050.0);
    equaliser.setEnabled (true);
    equaliser.setNotch (12000.0f, 1.0f);
    // At 22050 Hz the limit is 0.45·22050 = 9922.5 Hz, so a 12000 Hz notch must act at 9922.5 Hz
    // instead.
    EXPECT_NEAR (gainDecibels (equaliser, 0.45 * 22050.0, 22050.0), -18.0, 0.2);
}

// The equaliser recomputes only the terms of the setting that moved: settings reached one change
// at a time, across a change of rate, filter exactly as the same settings given at once.
TEST (PostEq, SettingsReachedInStepsFilterAsSettingsGivenAtOnce)
{
    PostEq stepped;
    stepped.prepare (48000.0);
    stepped.setEnabled (true);
    stepped.setNotch (800.0f, 0.2f);
    stepped.setNotch (800.0f, 1.0f);
    stepped.setNotch (2000.0f, 1.0f);
    stepped.setNotch (2000.0f, 0.7f);
    stepped.setTilt (3.0f);
    stepped.setTilt (-6.0f);
    stepped.setTilt (-6.0f);
    // The rate changes after every setting, so the coefficients must be rebuilt for 96000 Hz from
    // the last values.
    stepped.prepare (96000.0);

    PostEq direct;
    direct.setEnabled (true);
    direct.setTilt (-6.0f);
    direct.setNotch (2000.0f, 0.7f);
    // Here the settings come before the first prepare, testing the opposite order.
    direct.prepare (96000.0);

    for (int i = 0; i < 4000; ++i)
    {
        const auto x = (float) std::sin (0.37 * i) * 0.5f + (i % 7 == 0 ? 0.3f : 0.0f);
        ASSERT_EQ (stepped.process (x), direct.process (x)) << "sample " << i;
    }
}

// A stereo pair run as blocks of uneven sizes gives, sample for sample and bit for bit, what each
// side's own process gives: with the same stages on both sides (side by side) and with different
// ones (one side after the other), and carries each side's history from block to block.
TEST (PostEq, PairInBlocksMatchesEachSideSampleBySample)
{
    struct Side
    {
        bool enabled;
        float tilt, notchHz, notchDepth;
    };
    struct Case
    {
        const char* name;
        Side left, right;
    };
    const Case cases[] = {
        { "tilt and notch", { true, 4.0f, 900.0f, 0.6f }, { true, 4.0f, 900.0f, 0.6f } },
        { "sides with their own coefficients", { true, -7.0f, 300.0f, 1.0f }, { true, 2.0f, 5000.0f, 0.3f } },
        { "tilt only", { true, -3.0f, 800.0f, 0.0f }, { true, 9.0f, 800.0f, 0.0f } },
        { "notch only", { true, 0.0f, 1200.0f, 0.8f }, { true, 0.0f, 200.0f, 0.5f } },
        { "neutral", { true, 0.0f, 800.0f, 0.0f }, { true, 0.0f, 800.0f, 0.0f } },
        { "one side's notch off", { true, 5.0f, 700.0f, 0.9f }, { true, 5.0f, 700.0f, 0.0f } },
        { "one side disabled", { true, 5.0f, 700.0f, 0.9f }, { false, 5.0f, 700.0f, 0.9f } },
    };
    // Settings are applied before prepare, which both instances of each side share, so pair and
    // own units start identical.
    const auto configure = [] (PostEq& equaliser, const Side& side)
    {
        equaliser.setEnabled (side.enabled);
        equaliser.setTilt (side.tilt);
        equaliser.setNotch (side.notchHz, side.notchDepth);
        equaliser.prepare (48000.0);
    };
    const auto input = [] (int i, double frequency)
    { return (float) std::sin (frequency * i) * 0.6f + (i % 11 == 0 ? 0.25f : 0.0f); };

    for (const auto& c : cases)
    {
        PostEq pairLeft, pairRight, ownLeft, ownRight;
        configure (pairLeft, c.left);
        configure (ownLeft, c.left);
        configure (pairRight, c.right);
        configure (ownRight, c.right);

        int i = 0;
        // Block sizes sum to 427 samples; i runs on across blocks, so each block continues the
        // same signal and history.
        for (const int blockSize : { 1, 7, 64, 3, 200, 2, 150 })
        {
            std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
            for (int k = 0; k < blockSize; ++k)
            {
                left[(size_t) k] = input (i + k, 0.21);
                right[(size_t) k] = input (i + k, 0.043);
            }
            // Processes both buffers in place; they are then compared with each side's
            // single-sample output.
            PostEq::processPair (pairLeft, pairRight, left.data(), right.data(), blockSize);
            for (int k = 0; k < blockSize; ++k, ++i)
            {
                ASSERT_EQ (left[(size_t) k], ownLeft.process (input (i, 0.21))) << c.name << ", left sample " << i;
                ASSERT_EQ (right[(size_t) k], ownRight.process (input (i, 0.043))) << c.name << ", right sample " << i;
            }
        }
    }
}

TEST (OnePole, HighPassRemovesDirectCurrentAndPassesTheBand)
{
    OnePole blocker;
    blocker.prepare (48000.0);
    blocker.setFrequency (10.0f);

    // A unit step's first output is the coefficient itself.
    EXPECT_FLOAT_EQ (blocker.processHighPass (1.0f), (float) std::exp (-2.0 * juce::MathConstants<double>::pi * 10.0 / 48000.0));
    float last = 1.0f;
    for (int i = 0; i < 48000; ++i)
        last = blocker.processHighPass (1.0f);
    // Each step output is the coefficient raised to one more power, so after 48000 samples it is
    // about exp(-2π·10), roughly 2e-28.
    EXPECT_LT (std::abs (last), 1.0e-3f);

    // The step left state behind; resetting keeps it out of the 1 kHz gain measurement.
    blocker.reset();
    EXPECT_NEAR (gainAt ([&] (float x)
                         { return blocker.processHighPass (x); },
                         1000.0, 48000.0),
                 1.0, 1.0e-3);
}

TEST (OnePole, FrequencyIsHeldBelowPointFourFiveOfTheRate)
{
    OnePole filter;
    filter.prepare (44100.0);
    filter.setFrequency (30000.0f);
    // 30000 Hz is held at 0.45·44100 = 19845 Hz, and a negative frequency at 0.
    EXPECT_FLOAT_EQ (filter.getFrequency(), 0.45f * 44100.0f);
    filter.setFrequency (-5.0f);
    EXPECT_EQ (filter.getFrequency(), 0.0f);
}
