#include "dsp/PlateReverb.h"

#include "SignalTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using kestrix::dsp::PlateReverb;
using namespace kestrix::dsp::signaltest;

struct Settings
{
    double predelaySeconds = 0.0;
    float bandwidth = 1.0f;
    float decay = 0.6f;
    float damping = 0.2f;
    float mix = 1.0f;
};

PlateReverb makeReverb (double sampleRate, const Settings& settings)
{
    PlateReverb reverb;
    reverb.setPredelay (settings.predelaySeconds);
    reverb.setBandwidth (settings.bandwidth);
    reverb.setDecay (settings.decay);
    reverb.setDamping (settings.damping);
    reverb.prepare (sampleRate);
    reverb.enabled = true;
    reverb.mix = settings.mix;
    return reverb;
}

//==============================================================================
struct LengthCase
{
    double sampleRate;
    std::array<int, 4> diffusers;
    std::array<int, 2> allpass1, delay1, allpass2, delay2;
};

// Dattorro's lengths at 29761 Hz, scaled to the rate and rounded (the 44.1 and 48 kHz figures
// are the published ones of this design).
TEST (PlateReverb, LineLengthsScaleWithTheRate)
{
    const LengthCase cases[] = {
        { 44100.0, { 210, 159, 562, 410 }, { 996, 1345 }, { 6598, 6249 }, { 2667, 3936 }, { 5512, 4687 } },
        { 48000.0, { 229, 173, 611, 447 }, { 1084, 1464 }, { 7182, 6801 }, { 2903, 4284 }, { 6000, 5101 } },
        { 96000.0, { 458, 345, 1223, 894 }, { 2168, 2929 }, { 14364, 13603 }, { 5806, 8567 }, { 12000, 10203 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        const auto reverb = makeReverb (c.sampleRate, {});
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ (reverb.getDiffuser (i).length, c.diffusers[i]) << "diffuser " << i + 1;
        for (size_t h = 0; h < 2; ++h)
        {
            SCOPED_TRACE ("half " + std::to_string (h));
            const auto& half = reverb.getTankHalf (h);
            EXPECT_EQ (half.allpass1.length, c.allpass1[h]);
            EXPECT_EQ (half.delay1.length, c.delay1[h]);
            EXPECT_EQ (half.allpass2.length, c.allpass2[h]);
            EXPECT_EQ (half.delay2.length, c.delay2[h]);
        }
    }

    EXPECT_EQ (makeReverb (44100.0, {}).getPredelayBufferSize(), 16384);
}

// The modulated allpass sweeps 8 reference samples either way; its line must hold the longest
// read at every rate up to 192 kHz, where the sweep is 52 samples. At 183.1 kHz half 1's line
// (16341 samples) with a fixed 32 samples of headroom would fit a power of two that the longest
// read overruns by 9 samples.
TEST (PlateReverb, ModulatedLinesHoldTheirSweepAtEveryRate)
{
    for (double sampleRate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 183100.0, 192000.0 })
    {
        SCOPED_TRACE (sampleRate);
        const auto reverb = makeReverb (sampleRate, {});
        const int sweep = (int) std::ceil (8.0 * sampleRate / 29761.0);
        for (size_t h = 0; h < 2; ++h)
        {
            const auto& allpass2 = reverb.getTankHalf (h).allpass2;
            EXPECT_GE (allpass2.line.size(), allpass2.length + sweep + 2) << "half " << h;
        }
    }
}

struct PredelayCase
{
    double sampleRate;
    double seconds;
    int expectedSamples;
};

// The predelay moves the whole reverb later by whole samples (truncated), at most 200 ms.
TEST (PlateReverb, PredelayDelaysTheOnsetByWholeSamples)
{
    const PredelayCase cases[] = {
        { 44100.0, 0.01, 441 },
        { 44100.0, 0.2, 8820 },
        { 44100.0, 0.0001, 4 },
        { 48000.0, 0.01, 480 },
        { 48000.0, 0.2, 9600 },
        { 48000.0, 0.25, 9600 },
        { 48000.0, -1.0, 0 },
        { 44100.0, 0.00001, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.seconds) + " s at " + std::to_string (c.sampleRate));
        auto immediate = makeReverb (c.sampleRate, {});
        Settings delayedSettings;
        delayedSettings.predelaySeconds = c.seconds;
        auto delayed = makeReverb (c.sampleRate, delayedSettings);

        const int onset = indexOfFirstAbove (render (immediate, impulse (12000)).left, 0.0f);
        ASSERT_GT (onset, 0);
        EXPECT_EQ (indexOfFirstAbove (render (delayed, impulse (24000)).left, 0.0f), onset + c.expectedSamples);
    }
}

// The two outputs tap the tank at different points with different signs: a mono input gives a
// wide, nearly uncorrelated stereo tail.
TEST (PlateReverb, LeftAndRightAreDecorrelated)
{
    for (double sampleRate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (sampleRate);
        auto reverb = makeReverb (sampleRate, {});
        const auto out = render (reverb, impulse ((int) sampleRate * 2));

        double lr = 0.0, ll = 0.0, rr = 0.0;
        for (size_t i = 0; i < out.left.size(); ++i)
        {
            lr += (double) out.left[i] * out.right[i];
            ll += (double) out.left[i] * out.left[i];
            rr += (double) out.right[i] * out.right[i];
        }
        EXPECT_GT (ll, 0.01);
        EXPECT_LT (std::abs (lr / std::sqrt (ll * rr)), 0.2);
    }
}

// Decay 0 keeps nothing circulating between the halves: only the diffusers' and the first
// allpasses' own ringing is left, more than 60 dB down after a second, while the longest decay
// is still within 26 dB of its start after a second and a half.
TEST (PlateReverb, DecayZeroGivesAShortTail)
{
    Settings dry;
    dry.decay = 0.0f;
    Settings longest;
    longest.decay = 0.95f;
    auto shortReverb = makeReverb (48000.0, dry);
    auto longReverb = makeReverb (48000.0, longest);

    const auto shortTail = render (shortReverb, impulse (96000)).left;
    const auto longTail = render (longReverb, impulse (96000)).left;

    const double shortEarly = rms (shortTail, 0, 4800);
    EXPECT_GT (shortEarly, 1.0e-3);
    EXPECT_LT (rms (shortTail, 48000, 52800), shortEarly * 1.0e-3);
    EXPECT_GT (rms (longTail, 72000, 76800), rms (longTail, 0, 4800) * 0.05);
}

// At the longest decay the tank loses energy on every pass, so 30 s of full-scale noise at
// every rate stays finite and bounded.
TEST (PlateReverb, LongestDecayStaysBoundedOverThirtySeconds)
{
    for (double sampleRate : { 22050.0, 48000.0, 192000.0 })
    {
        SCOPED_TRACE (sampleRate);
        Settings settings;
        settings.decay = 0.95f;
        settings.damping = 0.0f;
        settings.predelaySeconds = 0.2;
        auto reverb = makeReverb (sampleRate, settings);
        EXPECT_LT (peakOfNoiseThrough (reverb, (int) sampleRate * 30, 17), 8.0f);
    }
}

// Off or at mix 0 the signal passes bit for bit and the tail waits: switching back on resumes it
// exactly where it stopped.
TEST (PlateReverb, OffOrMixZeroIsTransparentAndFreezesTheTail)
{
    Settings settings;
    settings.mix = 0.4f;
    settings.predelaySeconds = 0.02;
    expectOffIsTransparentAndFreezes ([&]
                                      { return makeReverb (44100.0, settings); },
                                      stereoNoise (4000, 1), stereoNoise (3000, 2), stereoNoise (6000, 3));
}

// Preparing again clears the whole tail, cross-feeds included: silence in gives silence out, and
// the unit then repeats its first rendering exactly.
TEST (PlateReverb, PrepareClearsTheTail)
{
    Settings settings;
    settings.decay = 0.95f;
    auto reverb = makeReverb (48000.0, settings);
    const auto input = stereoNoise (20000, 5);
    const auto first = render (reverb, input);

    reverb.prepare (48000.0);
    const auto quiet = render (reverb, silence (48000));
    EXPECT_EQ (std::count (quiet.left.begin(), quiet.left.end(), 0.0f), 48000);
    EXPECT_EQ (std::count (quiet.right.begin(), quiet.right.end(), 0.0f), 48000);

    reverb.prepare (48000.0);
    const auto again = render (reverb, input);
    EXPECT_EQ (again.left, first.left);
    EXPECT_EQ (again.right, first.right);
}

// A predelay chosen before a rate change keeps its length in seconds at the new rate.
TEST (PlateReverb, PrepareAtANewRateKeepsThePredelayTime)
{
    Settings settings;
    settings.predelaySeconds = 0.1;
    auto reverb = makeReverb (96000.0, settings);
    reverb.prepare (48000.0);
    auto reference = makeReverb (48000.0, {});

    const int onset = indexOfFirstAbove (render (reference, impulse (12000)).left, 0.0f);
    EXPECT_EQ (indexOfFirstAbove (render (reverb, impulse (20000)).left, 0.0f), onset + 4800);
}

} // namespace

namespace
{
// A block runs its stages a pass at a time (the diffusers four samples per lane group, the output
// taps after the tank); blocks of any length still give, to the bit, what single samples give, at
// rates where the taps outlast a pass and at a low one where some do not.
TEST (PlateReverb, BlocksOfAnyLengthMatchSingleSamplesAtEveryRate)
{
    constexpr int kBlockLengths[] = { 1, 3, 64, 100, 7, 512, 65 };
    for (double sampleRate : { 4000.0, 44100.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (sampleRate);
        const auto input = stereoNoise ((int) (0.5 * sampleRate), 31, 0.8f);
        auto bySample = makeReverb (sampleRate, { 0.003, 0.8f, 0.9f, 0.3f, 0.7f });
        auto inBlocks = makeReverb (sampleRate, { 0.003, 0.8f, 0.9f, 0.3f, 0.7f });
        auto expected = input;
        auto actual = input;
        for (size_t i = 0; i < expected.left.size(); ++i)
            bySample.process<kestrix::dsp::FastMath> (expected.left[i], expected.right[i]);
        const auto total = (int) actual.left.size();
        for (int start = 0, k = 0; start < total; ++k)
        {
            const auto length = std::min (kBlockLengths[(size_t) k % std::size (kBlockLengths)], total - start);
            inBlocks.process<kestrix::dsp::FastMath> (actual.left.data() + start, actual.right.data() + start, length);
            start += length;
        }
        expectSameSignal (actual, expected);
    }
}
} // namespace
