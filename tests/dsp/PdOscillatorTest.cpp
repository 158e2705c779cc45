/*
 * Tests the phase-distortion oscillator at the voice's 88.2 kHz rate. It covers pitch in either
 * direction, the DCW limit that shrinks the warp as the phase increment grows, band-limited pulse
 * edges and hard-sync resets measured against naive versions, wrap reporting, morph, and
 * phase-reset fades. It also checks bit-exact agreement between single ticks and the paired and
 * twice-ticked entry points. For those checks, identical oscillator sets are built: one set is
 * driven by tick calls in the voice's order, the other by tickPair, tickPairTwice, tickPairsTwice
 * or setFrequencyOfBoth, and the floats are compared bit for bit.
 */
#include "dsp/PdOscillator.h"

#include "VoiceBlockMeasurements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace kestrix::dsp
{
namespace
{
using namespace blocktest;

constexpr double sampleRate = 88200.0; // the voice runs at twice 44.1 kHz
// Only the naive synced cosine uses this constant; it is a float so that reference computes in
// float like the oscillator.
constexpr float twoPi = 6.28318531f;

// Holds the DCW envelope at the given level from the first tick on.
void holdDcwEnvelope (PdOscillator& oscillator, float level)
{
    // The same three calls, in this order, set up the envelope wherever this file uses one.
    auto& envelope = oscillator.getDcwEnvelope();
    envelope.setSettings ({ 0.0f, 0.0f, level, 0.1f });
    envelope.updateRates();
    envelope.start();
}

std::vector<float> render (PdOscillator& oscillator, size_t numSamples)
{
    // The oscillator keeps its state between calls, so successive renders continue where the last
    // one stopped; the phase-reset tests depend on this.
    std::vector<float> out (numSamples);
    for (auto& sample : out)
        sample = oscillator.tick();
    return out;
}

// Frequency from the upward zero crossings, interpolated between samples.
double zeroCrossingFrequency (const std::vector<float>& signal)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t i = 1; i < signal.size(); ++i)
    {
        if (signal[i - 1] < 0.0f && signal[i] >= 0.0f)
        {
            // Linear interpolation between the two samples: for -0.2 then 0.6 the crossing lies
            // 0.2 / 0.8 = 0.25 of a sample after i - 1.
            const auto at = (double) (i - 1) + signal[i - 1] / (double) (signal[i - 1] - signal[i]);
            if (crossings++ == 0)
                first = at;
            last = at;
        }
    }
    // Counts whole periods between the first and last crossing. With fewer than two crossings no
    // period is measured and the result is 0.
    return crossings > 1 ? (crossings - 1) * sampleRate / (last - first) : 0.0;
}

class PdOscillatorTest : public ::testing::Test
{
protected:
    // The fixture's oscillator is prepared before each test; tests that need several oscillators
    // build and prepare their own.
    void SetUp() override { oscillator.prepare (sampleRate); }

    PdOscillator oscillator;
};

TEST_F (PdOscillatorTest, PlaysAtItsFrequencyInEitherDirection)
{
    struct PitchCase
    {
        int wave;
        float frequency, pulseWidth;
        double expected;
    };
    const PitchCase cases[] = {
        { sawWave, 440.0f, 0.5f, 440.0 },
        { sawWave, 55.0f, 0.5f, 55.0 },
        { sawWave, 3520.0f, 0.5f, 3520.0 },
        { sawWave, -440.0f, 0.5f, 440.0 },
        { pwmWave, 261.63f, 0.5f, 261.63 },
        { pwmWave, 261.63f, 0.2f, 261.63 },
        { resSawWave, 110.0f, 0.5f, 110.0 },
    };

    for (const auto& c : cases)
    {
        PdOscillator osc;
        osc.prepare (sampleRate);
        osc.setWave (c.wave);
        osc.setPulseWidth (c.pulseWidth);
        osc.setFrequency (c.frequency);
        // One second of samples. The tolerance is relative, 0.044 Hz at 440 Hz, and a negative
        // frequency must measure as its magnitude.
        const auto measured = zeroCrossingFrequency (render (osc, (size_t) sampleRate));
        EXPECT_NEAR (measured, c.expected, c.expected * 1.0e-4) << "wave " << c.wave << " at " << c.frequency << " Hz";
    }
}

TEST_F (PdOscillatorTest, PullsTheDcwBackAsThePitchRises)
{
    struct DcwCase
    {
        // The expected values follow a limit of 1 - 60 * frequency / rate, floored at 0 and taken
        // against the depth times the held envelope of 1. At 100 Hz that is 1 - 6000 / 88200,
        // about 0.932. A depth of 2.5 still gives the limit, and -1 gives 0.
        float frequency, depth, expected;
    };
    const DcwCase cases[] = {
        { 100.0f, 1.0f, 1.0f - 60.0f * 100.0f / 88200.0f },
        { 735.0f, 1.0f, 0.5f },  // increment 1/120: half the warp left
        { 735.0f, 0.3f, 0.3f },  // the envelope is lower than the limit
        { -735.0f, 1.0f, 0.5f }, // the limit takes the increment's magnitude
        { 1470.0f, 1.0f, 0.0f }, // increment 1/60: no warp at all
        { 5000.0f, 1.0f, 0.0f },
        { 100.0f, 2.5f, 1.0f - 60.0f * 100.0f / 88200.0f },
        { 100.0f, -1.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        PdOscillator osc;
        osc.prepare (sampleRate);
        holdDcwEnvelope (osc, 1.0f);
        osc.setDcwDepth (c.depth);
        osc.setFrequency (c.frequency);
        (void) osc.tick();
        EXPECT_NEAR (osc.getEffectiveDcw(), c.expected, 1.0e-4f) << c.frequency << " Hz, depth " << c.depth;
    }
}

TEST_F (PdOscillatorTest, PwmLevelsHaveNoMeanAtAnyWidth)
{
    const auto gain = waveGain (pwmWave);
    for (const auto width : { 0.05f, 0.3f, 0.5f, 0.8f })
    {
        PdOscillator osc;
        osc.prepare (sampleRate);
        osc.setWave (pwmWave);
        osc.setPulseWidth (width);
        // At 10 Hz each period is 8820 samples, and ten periods are averaged, so any DC in the
        // offset pulse shows in the mean.
        osc.setFrequency (10.0f); // 8820 samples per period
        const auto out = render (osc, 10 * 8820);

        double sum = 0.0;
        for (auto v : out)
            sum += v;
        EXPECT_NEAR (sum / (double) out.size(), 0.0, 1.0e-3) << "width " << width;

        // Away from the edges the two levels are 2 - 2w and -2w.
        EXPECT_NEAR (out[(size_t) (0.5f * width * 8820)], (2.0f - 2.0f * width) * gain, 1.0e-5f) << "width " << width;
        // Mid-way through the low part. With w = 0.3 that is sample 5733, where -0.6 times the
        // gain is expected.
        EXPECT_NEAR (out[(size_t) ((0.5f + 0.5f * width) * 8820)], -2.0f * width * gain, 1.0e-5f) << "width " << width;
    }
}

// The naive pulse, with the same offset, from the same phase sequence.
std::vector<float> naivePulse (float frequency, float width, size_t numSamples)
{
    std::vector<float> out (numSamples);
    const auto increment = (float) (frequency / sampleRate);
    auto phase = 0.0f;
    for (auto& sample : out)
    {
        // The offset 1 - 2w gives zero mean: w * 1 + (1 - w) * -1 = 2w - 1, which the offset
        // cancels.
        sample = (phase < width ? 1.0f : -1.0f) + (1.0f - 2.0f * width);
        phase += increment;
        // Keeps the phase in [0, 1) after each step, the same wrap the oscillator's phase must
        // show.
        phase -= std::floor (phase);
    }
    return out;
}

TEST_F (PdOscillatorTest, PwmEdgesAreBandLimited)
{
    // Below 20 kHz the naive pulse's aliases carry more than this share of its energy,
    // the corrected pulse's well under it.
    constexpr double aliasBound = -35.0;

    // Widths down to 0.05 put two edges close together, and both pitches are checked at each
    // width.
    for (const auto width : { 0.5f, 0.23f, 0.05f })
    {
        for (const auto frequency : { 523.3f, 2345.6f })
        {
            PdOscillator osc;
            osc.prepare (sampleRate);
            osc.setWave (pwmWave);
            osc.setPulseWidth (width);
            osc.setFrequency (frequency);

            const auto corrected = inharmonicEnergyDecibels (render (osc, 1 << 16), frequency, sampleRate);
            const auto naive = inharmonicEnergyDecibels (naivePulse (frequency, width, 1 << 16), frequency, sampleRate);
            EXPECT_GT (naive, aliasBound) << "width " << width << " at " << frequency << " Hz";
            EXPECT_LT (corrected, aliasBound - 5.0) << "width " << width << " at " << frequency << " Hz";
        }
    }
}

// A cosine slave hard-synced to a master, restarted without any correction.
std::vector<float> naiveSyncedCosine (float masterFrequency, float slaveFrequency, size_t numSamples)
{
    std::vector<float> out (numSamples);
    const auto masterIncrement = (float) (masterFrequency / sampleRate);
    const auto slaveIncrement = (float) (slaveFrequency / sampleRate);
    auto master = 0.0f, slave = 0.0f;
    auto masterWrapped = false;
    auto wrapFraction = 0.0f;
    for (auto& sample : out)
    {
        // The reset takes effect on the sample after the master's wrap. The slave restarts at the
        // part of an increment it would have run since the wrap.
        if (masterWrapped)
            slave = (1.0f - wrapFraction) * slaveIncrement;
        master += masterIncrement;
        masterWrapped = master >= 1.0f;
        if (masterWrapped)
        {
            // Fraction of the tick before the wrap: with increment 0.1 and the master going from
            // 0.95 to 1.05, the overshoot is 0.05 / 0.1 = 0.5, so wrapFraction is 0.5.
            wrapFraction = 1.0f - (master - 1.0f) / masterIncrement;
            master -= 1.0f;
        }
        sample = std::cos (twoPi * slave);
        slave += slaveIncrement;
        slave -= std::floor (slave);
    }
    return out;
}

TEST_F (PdOscillatorTest, HardSyncResetsAreBandLimitedAndStayWithinHalfTheJump)
{
    for (const auto ratio : { 1.37f, 2.71f, 4.45f })
    {
        const auto masterFrequency = 331.7f;
        PdOscillator master, slave;
        master.prepare (sampleRate);
        slave.prepare (sampleRate);
        master.setFrequency (masterFrequency);
        slave.setFrequency (masterFrequency * ratio);
        slave.setSyncMaster (&master);
        slave.setSyncEnabled (true); // DCW 0: the slave is a pure cosine, only the resets make steps

        std::vector<float> out (1 << 16);
        for (auto& sample : out)
        {
            (void) master.tick();
            sample = slave.tick();
        }

        // The late half of each correction works best low down, where aliases are least masked.
        const auto naiveOut = naiveSyncedCosine (masterFrequency, masterFrequency * ratio, out.size());
        // The corrected output must beat the naive one by 2 dB below 20 kHz and by 8 dB below 7
        // kHz.
        for (const auto& [bandEdge, margin] : { std::pair { 20000.0, 2.0 }, std::pair { 7000.0, 8.0 } })
        {
            const auto corrected = inharmonicEnergyDecibels (out, masterFrequency, sampleRate, bandEdge);
            const auto naive = inharmonicEnergyDecibels (naiveOut, masterFrequency, sampleRate, bandEdge);
            EXPECT_LT (corrected, naive - margin) << "ratio " << ratio << " below " << bandEdge << " Hz";
        }
        // A unit cosine with jumps of at most 2: no sample goes past 1 + half a jump.
        EXPECT_LE (peakMagnitude (out, 0, out.size()), 2.0f) << "ratio " << ratio;
    }
}

TEST_F (PdOscillatorTest, AMasterThatNeverWrapsUpwardsNeverResetsTheSlave)
{
    for (const auto masterFrequency : { 0.0f, -300.0f })
    {
        // All three run at 517 Hz. Only the master is then set to a pitch that never wraps
        // upwards: at 0 Hz the phase stands still, and at -300 Hz it runs downwards.
        PdOscillator master, slave, free;
        for (auto* osc : { &master, &slave, &free })
        {
            osc->prepare (sampleRate);
            osc->setFrequency (517.0f);
        }
        master.setFrequency (masterFrequency);
        slave.setSyncMaster (&master);
        slave.setSyncEnabled (true);

        for (int i = 0; i < 20000; ++i)
        {
            (void) master.tick();
            // Bit-exact agreement with the free oscillator shows that the master, though linked,
            // never touched the slave's phase.
            ASSERT_EQ (slave.tick(), free.tick()) << "master at " << masterFrequency << " Hz, sample " << i;
            ASSERT_FALSE (master.hasWrapped());
        }
    }
}

TEST_F (PdOscillatorTest, MutuallySyncedOscillatorsStayBounded)
{
    PdOscillator a, b;
    for (auto* osc : { &a, &b })
    {
        osc->prepare (sampleRate);
        holdDcwEnvelope (*osc, 1.0f);
        osc->setWave (resPulseWave);
    }
    a.setFrequency (201.0f);
    b.setFrequency (313.0f);
    // Each is the other's master. The check asks for finite samples within twice the wave's gain
    // over one second.
    a.setSyncMaster (&b);
    b.setSyncMaster (&a);
    a.setSyncEnabled (true);
    b.setSyncEnabled (true);

    for (int i = 0; i < 88200; ++i)
    {
        const auto x = a.tick(), y = b.tick();
        ASSERT_TRUE (std::isfinite (x) && std::isfinite (y));
        ASSERT_LE (std::max (std::abs (x), std::abs (y)), 2.0f * waveGain (resPulseWave)) << "sample " << i;
    }
}

TEST_F (PdOscillatorTest, NegativeFrequenciesWrapDownwardsWithoutGrowing)
{
    // Runs every shape for ten seconds at -97 Hz with full DCW, a morph and a pulse width set. The
    // last second may peak no more than 1% (plus 1e-3) above the first, and the phase must stay in
    // [0, 1).
    for (int wave = 0; wave < numWaveShapes; ++wave)
    {
        PdOscillator osc;
        osc.prepare (sampleRate);
        holdDcwEnvelope (osc, 1.0f);
        osc.setWave (wave);
        osc.setPulseWidth (0.3f);
        osc.setMorph (0.4f);
        osc.setFrequency (-97.0f);

        const auto out = render (osc, 10 * (size_t) sampleRate);
        const auto second = (size_t) sampleRate;
        const auto firstPeak = peakMagnitude (out, 0, second);
        const auto lastPeak = peakMagnitude (out, out.size() - second, out.size());
        EXPECT_LE (lastPeak, firstPeak * 1.01f + 1.0e-3f) << "wave " << wave;
        EXPECT_LE (peakMagnitude (out, 0, out.size()), 2.5f) << "wave " << wave;
        EXPECT_TRUE (osc.getPhase() >= 0.0f && osc.getPhase() < 1.0f) << "wave " << wave;
    }
}

TEST_F (PdOscillatorTest, NegativeFrequenciesNeverSignalAWrap)
{
    oscillator.setFrequency (-2000.0f);
    for (int i = 0; i < 10000; ++i)
    {
        (void) oscillator.tick();
        ASSERT_FALSE (oscillator.hasWrapped());
        // Both the flag and the fraction are checked on each of 10000 downward ticks.
        ASSERT_EQ (oscillator.getWrapFraction(), 0.0f);
    }
}

TEST_F (PdOscillatorTest, ReportsWhereInTheTickItWrapped)
{
    // A quarter of the rate times 1.2 is 0.3 times the rate, so each tick adds 0.3 to the phase.
    oscillator.setFrequency ((float) (sampleRate / 4.0) * 1.2f); // increment 0.3
    (void) oscillator.tick();                                    // 0.3
    (void) oscillator.tick();                                    // 0.6
    (void) oscillator.tick();                                    // 0.9
    EXPECT_FALSE (oscillator.hasWrapped());
    (void) oscillator.tick(); // 1.2: wrapped a third of the way into the tick
    EXPECT_TRUE (oscillator.hasWrapped());
    // The phase needed 1 - 0.9 = 0.1 of the 0.3 step to reach 1, that is 1/3 of the tick; the
    // remaining 0.2 is the new phase.
    EXPECT_NEAR (oscillator.getWrapFraction(), 1.0f / 3.0f, 1.0e-5f);
    EXPECT_NEAR (oscillator.getPhase(), 0.2f, 1.0e-5f);
}

TEST_F (PdOscillatorTest, MorphMovesTowardsTheNextShape)
{
    struct MorphCase
    {
        int wave, next;
        float pulseWidth;
    };
    const MorphCase cases[] = {
        { resPulseWave, sawWave, 0.5f }, // 9 wraps round to 0
        { sawWave, squareWave, 0.5f },
        { resTrapezoidWave, pwmWave, 0.2f }, // towards the offset pulse
    };

    for (const auto& c : cases)
    {
        // Both share width and pitch. At morph 1 the morphing shape must equal the next shape
        // played plainly.
        PdOscillator morphing, target;
        for (auto* osc : { &morphing, &target })
        {
            osc->prepare (sampleRate);
            holdDcwEnvelope (*osc, 1.0f);
            osc->setPulseWidth (c.pulseWidth);
            osc->setFrequency (50.0f);
        }
        morphing.setWave (c.wave);
        morphing.setMorph (1.0f);
        target.setWave (c.next);

        for (int i = 0; i < 4000; ++i)
        {
            const auto expected = target.tick();
            // The morph target is the plain shape: compare away from the pulse's corrected edges.
            const auto phase = target.getPhase();
            // The target's phase is read after its tick. Samples within 0.01 of the pulse width or
            // of the wrap are skipped only when the target is the PWM shape.
            const auto nearEdge = c.next == pwmWave && (std::abs (phase - c.pulseWidth) < 0.01f || phase < 0.01f || phase > 0.99f);
            const auto actual = morphing.tick();
            if (!nearEdge)
            {
                ASSERT_NEAR (actual, expected, 1.0e-5f) << "wave " << c.wave << " sample " << i;
            }
        }
    }
}

TEST_F (PdOscillatorTest, MorphIsIgnoredOnThePwmShape)
{
    PdOscillator morphing, plain;
    for (auto* osc : { &morphing, &plain })
    {
        osc->prepare (sampleRate);
        osc->setWave (pwmWave);
        osc->setPulseWidth (0.35f);
        osc->setFrequency (777.0f);
    }
    // At morph 1 the output must match the unmorphed PWM oscillator bit for bit over 5000 samples.
    morphing.setMorph (1.0f);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ (morphing.tick(), plain.tick()) << "sample " << i;
}

// While the DCW envelope moves and the frequency steps (the last step far enough up to pull the
// DCW back), each sample is the shape at the phase before the tick and the DCW the oscillator
// reports, times the wave's gain, and the phase moves by the frequency over the rate.
TEST_F (PdOscillatorTest, EachSampleIsTheShapeAtItsPhaseAndDcw)
{
    for (const auto wave : { sawWave, squareWave, halfSineWave, resTriangleWave, resPulseWave })
    {
        PdOscillator osc;
        osc.prepare (sampleRate);
        osc.setWave (wave);
        osc.setDcwDepth (0.9f);
        auto& envelope = osc.getDcwEnvelope();
        envelope.setSettings ({ 0.01f, 0.02f, 0.4f, 0.1f });
        envelope.updateRates();
        envelope.start();

        for (int i = 0; i < 6000; ++i)
        {
            // 4000 samples at 110 Hz, then 1000 at 1000 Hz, whose limit is 1 - 60000 / 88200,
            // about 0.32. The last 1000 samples are at 2000 Hz, whose increment of about 0.0227
            // exceeds 1/60, so the limit is 0.
            const auto hz = i < 4000 ? 110.0f : (i < 5000 ? 1000.0f : 2000.0f);
            osc.setFrequency (hz);
            // The phase before the tick is the one the sample must be computed from.
            const auto phase = osc.getPhase();
            const auto value = osc.tick();
            ASSERT_EQ (value, pdWaveform (wave, phase, osc.getEffectiveDcw(), voiceResonanceFactor) * waveGain (wave))
                << "wave " << wave << " sample " << i;
            const auto moved = osc.getPhase() - phase;
            // A wrap makes the difference negative, so 1 is added back before comparing with the
            // increment.
            ASSERT_NEAR (moved < 0.0f ? moved + 1.0f : moved, hz / sampleRate, 1.0e-6) << "wave " << wave << " sample " << i;
        }
        EXPECT_EQ (osc.getEffectiveDcw(), 0.0f) << "wave " << wave << ": no warp left at 2 kHz";
    }
}

TEST_F (PdOscillatorTest, TakingAnotherOscillatorsStateKeepsItsOwnFrequency)
{
    PdOscillator fast, slow;
    for (auto* osc : { &fast, &slow })
    {
        osc->prepare (sampleRate);
        holdDcwEnvelope (*osc, 1.0f);
    }
    // The slow oscillator's limit at 100 Hz is about 0.932, above the 0.9 asked of it after taking
    // the fast one's state.
    fast.setFrequency (3000.0f); // the DCW limit takes all the warp away at this pitch
    slow.setFrequency (100.0f);
    (void) render (fast, 37);

    // Copies the phase, which the test checks, yet the next tick must still advance by 100 Hz over
    // the rate, and the DCW must come from slow's own pitch.
    slow.takeStateFrom (fast);
    EXPECT_EQ (slow.getPhase(), fast.getPhase());
    const auto before = slow.getPhase();
    (void) slow.tick();
    EXPECT_NEAR (slow.getPhase() - before, 100.0f / sampleRate, 1.0e-6);
    EXPECT_GT (slow.getEffectiveDcw(), 0.9f);
}

TEST_F (PdOscillatorTest, PhaseResetFadesWithoutAClick)
{
    // At 60 Hz each sample moves the phase 1/1470, so 808 samples reach about 0.55. 441 samples
    // are 5 ms at 88.2 kHz.
    constexpr size_t resetAt = 808; // phase about 0.55: no pulse edge on either path during the fade
    constexpr size_t fadeLength = 441;

    for (const auto wave : { sawWave, resSawWave, pwmWave })
    {
        PdOscillator restarted, untouched;
        for (auto* osc : { &restarted, &untouched })
        {
            osc->prepare (sampleRate);
            holdDcwEnvelope (*osc, 1.0f);
            osc->setWave (wave);
            osc->setPulseWidth (0.1f);
            osc->setFrequency (60.0f);
        }

        auto out = render (restarted, resetAt);
        restarted.resetPhase (0.25f);
        const auto after = render (restarted, fadeLength);
        out.insert (out.end(), after.begin(), after.end());
        const auto reference = render (untouched, resetAt + fadeLength);

        EXPECT_NEAR (out[resetAt], reference[resetAt], 1.0e-5f) << "wave " << wave << ": the fade starts where the old phase was";
        const auto ownSteps = largestStep (reference, resetAt - 1, reference.size());
        // Over the fade, the largest step may be at most 1.2 times the untouched oscillator's own
        // largest step, plus 0.01.
        EXPECT_LE (largestStep (out, resetAt - 1, out.size()), 1.2 * ownSteps + 0.01) << "wave " << wave;
    }
}

TEST_F (PdOscillatorTest, PhaseResetLandsOnTheNewPhaseAfterFiveMilliseconds)
{
    PdOscillator restarted, fresh;
    for (auto* osc : { &restarted, &fresh })
    {
        osc->prepare (sampleRate);
        osc->setFrequency (123.0f);
    }
    (void) render (restarted, 777);
    // After 777 ticks and a 441-sample fade, the restarted oscillator must play like one reset
    // from fresh to 0.25 and ticked the same 441 samples.
    restarted.resetPhase (1.25f); // wraps to 0.25
    fresh.resetPhase (0.25f);
    (void) render (fresh, 441);
    for (int i = 0; i < 441; ++i)
        (void) restarted.tick();

    for (int i = 0; i < 1000; ++i)
        ASSERT_NEAR (restarted.tick(), fresh.tick(), 1.0e-5f) << "sample " << i;
}

// Two oscillators set up as the voice pairs them: each may be synced to the other.
struct PairCase
{
    const char* name;
    int firstWave, secondWave;
    float firstFrequency, secondFrequency;
    float morph;
    bool firstSyncedToSecond, secondSyncedToFirst;
    float dcwAttack; // 0 holds the DCW still
    int restartAt;   // a phase restart of the second (-1: none)
};

struct OscillatorPair
{
    PdOscillator first, second;

    // Both get the same envelope, depth, morph and width. Each points at the other as its sync
    // master, and the case's flags choose which of them, if any, follows its master.
    explicit OscillatorPair (const PairCase& c)
    {
        for (auto* osc : { &first, &second })
        {
            osc->prepare (sampleRate);
            osc->getDcwEnvelope().setSettings ({ c.dcwAttack, 0.05f, 0.6f, 0.1f });
            osc->getDcwEnvelope().updateRates();
            osc->getDcwEnvelope().start();
            osc->setDcwDepth (0.9f);
            osc->setMorph (c.morph);
            osc->setPulseWidth (0.3f);
        }
        first.setWave (c.firstWave);
        second.setWave (c.secondWave);
        first.setFrequency (c.firstFrequency);
        second.setFrequency (c.secondFrequency);
        // These pointers refer to this object's own members, so a copied OscillatorPair would
        // still point at the original's oscillators.
        first.setSyncMaster (&second);
        second.setSyncMaster (&first);
        first.setSyncEnabled (c.firstSyncedToSecond);
        second.setSyncEnabled (c.secondSyncedToFirst);
    }
};

uint32_t bitsOf (float value)
{
    // Comparing bit patterns distinguishes -0 from +0 and treats identical NaNs as equal, which
    // float == would not.
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

template <typename Math>
void expectPairTickMatchesSingleTicks (const PairCase& c, const char* mathName)
{
    OscillatorPair single (c), paired (c);
    for (int i = 0; i < 6000; ++i)
    {
        // The restart is applied to both sets at the same sample, before that sample's ticks.
        if (i == c.restartAt)
        {
            single.second.resetPhase (0.3f);
            paired.second.resetPhase (0.3f);
        }
        // First before second is the order that tickPair must reproduce, since with sync on each
        // may read the other's wrap.
        const auto first = single.first.tick<Math>();
        const auto second = single.second.tick<Math>();
        const auto [pairFirst, pairSecond] = PdOscillator::tickPair<Math> (paired.first, paired.second);
        ASSERT_EQ (bitsOf (pairFirst), bitsOf (first)) << c.name << ", " << mathName << ", sample " << i;
        ASSERT_EQ (bitsOf (pairSecond), bitsOf (second)) << c.name << ", " << mathName << ", sample " << i;
    }
}

TEST (PdOscillatorPairTest, APairTickGivesTheSameFloatsAsTwoSingleTicks)
{
    const PairCase cases[] = {
        { "equal saws", sawWave, sawWave, 220.0f, 220.0f, 0.0f, false, false, 0.0f, -1 },
        { "detuned res saws, DCW moving", resSawWave, resSawWave, 110.0f, 110.7f, 0.0f, false, false, 0.02f, -1 },
        { "each wave with morph", squareWave, pulseWave, 330.0f, 329.0f, 0.4f, false, false, 0.01f, -1 },
        { "sine pulse, half sine", sinePulseWave, halfSineWave, 97.0f, 151.0f, 0.7f, false, false, 0.03f, -1 },
        { "res triangle, res trapezoid", resTriangleWave, resTrapezoidWave, 61.0f, 62.0f, 0.25f, false, false, 0.02f, -1 },
        { "res pulse morphs round to saw", resPulseWave, resPulseWave, 440.0f, -440.0f, 1.0f, false, false, 0.0f, -1 },
        { "pwm and towards pwm", pwmWave, resTrapezoidWave, 200.0f, 201.0f, 0.5f, false, false, 0.0f, -1 },
        { "second synced to first", resSawWave, squareWave, 110.0f, 287.0f, 0.4f, false, true, 0.01f, -1 },
        { "first synced to second", resSawWave, squareWave, 287.0f, 110.0f, 0.4f, true, false, 0.01f, -1 },
        { "mutual sync", sawWave, resTriangleWave, 173.0f, 251.0f, 0.0f, true, true, 0.0f, -1 },
        { "restart fade", halfSineWave, resSawWave, 300.0f, 300.0f, 0.2f, false, false, 0.0f, 1000 },
        { "high pitch, no warp left", sawWave, squareWave, 3000.0f, 3001.0f, 0.5f, false, false, 0.0f, -1 },
        { "squares, one DCW held back by its pitch", squareWave, squareWave, 110.0f, 1300.0f, 0.4f, false, false, 0.02f, -1 },
    };
    for (const auto& c : cases)
    {
        // Each case runs under both maths, and each must match single ticks done with the same
        // maths.
        expectPairTickMatchesSingleTicks<ExactMath> (c, "exact");
        expectPairTickMatchesSingleTicks<FastMath> (c, "fast");
    }
}
// Oscillator 1's sides set at once, as the voice sets them, give the floats of setting each: through
// gliding, repeated and negative pitches, pitches that pull the DCW back, a second side that
// already plays the pitch the first has not, and sides prepared at different rates.
TEST (PdOscillatorPairTest, OneFrequencyForBothGivesTheSameFloatsAsSettingEach)
{
    struct RateCase
    {
        const char* name;
        double firstRate, secondRate;
    };
    // The second set prepares its second side at 44.1 kHz, so one call must apply each side's own
    // rate.
    const RateCase rates[] = { { "one rate", sampleRate, sampleRate }, { "different rates", sampleRate, 44100.0 } };
    // Includes repeated pitches, a glide step, pitches whose limit removes the warp, a negative
    // pitch and zero.
    const float frequencies[] = { 110.0f, 110.0f, 110.5f, 987.0f, 1469.0f, 3000.0f, 3000.0f, -220.0f, 0.0f, 55.0f };
    for (const auto& rate : rates)
    {
        PdOscillator eachFirst, eachSecond, bothFirst, bothSecond;
        eachFirst.prepare (rate.firstRate);
        bothFirst.prepare (rate.firstRate);
        eachSecond.prepare (rate.secondRate);
        bothSecond.prepare (rate.secondRate);
        for (auto* osc : { &eachFirst, &eachSecond, &bothFirst, &bothSecond })
        {
            holdDcwEnvelope (*osc, 1.0f);
            osc->setWave (sawWave);
        }
        // The second side alone already plays the first pitch.
        eachSecond.setFrequency (frequencies[0]);
        bothSecond.setFrequency (frequencies[0]);
        for (const auto hz : frequencies)
        {
            eachFirst.setFrequency (hz);
            eachSecond.setFrequency (hz);
            PdOscillator::setFrequencyOfBoth (bothFirst, bothSecond, hz);
            for (int i = 0; i < 200; ++i)
            {
                const auto where = testing::Message() << rate.name << ", " << hz << " Hz, sample " << i;
                ASSERT_EQ (bitsOf (bothFirst.tick<FastMath>()), bitsOf (eachFirst.tick<FastMath>())) << where;
                ASSERT_EQ (bitsOf (bothSecond.tick<FastMath>()), bitsOf (eachSecond.tick<FastMath>())) << where;
                // The second side's effective DCW must also match, since its pitch limit depends
                // on its own rate.
                ASSERT_EQ (bitsOf (bothSecond.getEffectiveDcw()), bitsOf (eachSecond.getEffectiveDcw())) << where;
            }
        }
    }
}

// Every wave, with and without a morph towards the next, at one pitch on both sides and with the
// second's DCW held back by its pitch: the lanes of a pair take each shape's and each target's terms.
TEST (PdOscillatorPairTest, EveryShapeTickedAsAPairGivesTheSameFloatsAsSingleTicks)
{
    struct Sides
    {
        const char* name;
        float secondFrequency;
    };
    const Sides sides[] = { { "same pitch", 220.0f }, { "second's DCW held back", 1100.0f } };
    for (int wave = 0; wave < numWaveShapes; ++wave)
        for (const auto morph : { 0.0f, 0.6f })
            for (const auto& side : sides)
            {
                // DCW attack 0.02 keeps the envelope moving, and the second side restarts at
                // sample 3000.
                const PairCase c { side.name, wave, wave, 220.0f, side.secondFrequency, morph, false, false, 0.02f, 3000 };
                SCOPED_TRACE (testing::Message() << "wave " << wave << ", morph " << morph);
                expectPairTickMatchesSingleTicks<FastMath> (c, "fast");
            }
}

void expectPairTickedTwiceMatchesSingleTicks (const PairCase& c)
{
    OscillatorPair single (c), twice (c);
    // Steps two samples at a time, so a restart lands only when restartAt is even; 1000, 2000 and
    // 3000 all are.
    for (int i = 0; i < 6000; i += 2)
    {
        if (i == c.restartAt)
        {
            single.second.resetPhase (0.3f);
            twice.second.resetPhase (0.3f);
        }
        const auto ticks = PdOscillator::tickPairTwice<FastMath> (twice.first, twice.second);
        for (size_t k = 0; k < 2; ++k)
        {
            // Within each sub-sample the first is ticked before the second, matching the order the
            // twice-ticked call must keep.
            const auto first = single.first.tick<FastMath>();
            const auto second = single.second.tick<FastMath>();
            ASSERT_EQ (bitsOf (ticks[k].first), bitsOf (first)) << c.name << ", sample " << i + (int) k;
            ASSERT_EQ (bitsOf (ticks[k].second), bitsOf (second)) << c.name << ", sample " << i + (int) k;
        }
    }
}

// One pair's two samples in one call (the voice's oscillators 1 and 2 of one side, either synced
// to the other) give the floats of single ticks, through sync resets, fades and every plain case.
TEST (PdOscillatorPairTest, APairTickedTwiceGivesTheSameFloatsAsSingleTicks)
{
    const PairCase cases[] = {
        { "second synced to first", resSawWave, resSawWave, 110.0f, 287.0f, 0.4f, false, true, 0.01f, -1 },
        { "first synced to second", sawWave, sawWave, 287.0f, 110.0f, 0.0f, true, false, 0.01f, -1 },
        { "mutual sync", sawWave, resTriangleWave, 173.0f, 251.0f, 0.0f, true, true, 0.0f, -1 },
        { "synced at a high pitch", squareWave, squareWave, 1500.0f, 1700.0f, 0.3f, false, true, 0.0f, -1 },
    };
    for (const auto& c : cases)
        expectPairTickedTwiceMatchesSingleTicks (c);
    for (int wave = 0; wave < numWaveShapes; ++wave)
        for (const auto morph : { 0.0f, 0.6f })
        {
            SCOPED_TRACE (testing::Message() << "wave " << wave << ", morph " << morph);
            // The second side runs backwards at -221 Hz against the first's 220 Hz and restarts at
            // sample 3000.
            expectPairTickedTwiceMatchesSingleTicks ({ "no sync, restart fade", wave, wave, 220.0f, -221.0f, morph, false, false, 0.02f, 3000 });
        }
}

// The voice's four oscillators: two pairs of sides, each side's oscillator 1 synced to its
// oscillator 2 or the other way round as the case says (the first pair's case sets the sync).
struct VoiceOscillators
{
    OscillatorPair one, two;

    VoiceOscillators (const PairCase& oneCase, const PairCase& twoCase) : one (oneCase), two (twoCase)
    {
        // Each OscillatorPair first pointed its oscillators at each other. These calls repoint
        // every oscillator at the same side of the other pair, so one.first and two.first sync
        // together, as do one.second and two.second.
        one.first.setSyncMaster (&two.first);
        one.second.setSyncMaster (&two.second);
        two.first.setSyncMaster (&one.first);
        two.second.setSyncMaster (&one.second);
        // Enabling sync for pair one comes from the first case's firstSyncedToSecond flag, and for
        // pair two from its secondSyncedToFirst.
        for (auto* osc : { &one.first, &one.second })
            osc->setSyncEnabled (oneCase.firstSyncedToSecond);
        for (auto* osc : { &two.first, &two.second })
            osc->setSyncEnabled (oneCase.secondSyncedToFirst);
    }
};

// Both sub-samples of the voice in one call give the floats of single ticks in the voice's order,
// through sync resets in either direction, restart fades and every plain case.
TEST (PdOscillatorPairTest, BothPairsTickedTwiceGiveTheSameFloatsAsSingleTicks)
{
    struct QuartetCase
    {
        PairCase one, two;
    };
    const QuartetCase cases[] = {
        { { "saws, no sync", sawWave, sawWave, 220.0f, 220.0f, 0.0f, false, false, 0.0f, -1 },
          { "", sawWave, sawWave, 330.0f, 331.0f, 0.0f, false, false, 0.0f, -1 } },
        { { "oscillator 1 synced, as the heavy patch", resSawWave, resSawWave, 97.0f, 97.0f, 0.4f, true, false, 0.02f, -1 },
          { "", squareWave, squareWave, 65.0f, 65.4f, 0.4f, false, false, 0.02f, -1 } },
        { { "oscillator 2 synced, restart fade", resTriangleWave, resTriangleWave, 151.0f, 152.0f, 0.3f, false, true, 0.01f, 2000 },
          { "", resTrapezoidWave, pulseWave, 409.0f, 410.0f, 0.3f, false, false, 0.01f, 1000 } },
        { { "mutual sync, pitch high", sinePulseWave, sinePulseWave, 1200.0f, 1250.0f, 0.0f, true, true, 0.0f, -1 },
          { "", halfSineWave, halfSineWave, 1700.0f, -1700.0f, 0.0f, false, false, 0.0f, -1 } },
        { { "towards pwm and pwm", resTrapezoidWave, resTrapezoidWave, 110.0f, 111.0f, 0.5f, true, false, 0.0f, -1 },
          { "", pwmWave, pwmWave, 55.0f, 56.0f, 0.5f, false, false, 0.0f, -1 } },
        { { "res pulse to saw", resPulseWave, resPulseWave, 440.0f, -440.0f, 1.0f, false, false, 0.03f, -1 },
          { "", resSawWave, resSawWave, 73.0f, 73.0f, 0.0f, false, false, 0.03f, -1 } },
    };
    for (const auto& c : cases)
    {
        VoiceOscillators single (c.one, c.two), twice (c.one, c.two);
        for (int i = 0; i < 6000; i += 2)
        {
            for (auto* oscillators : { &single, &twice })
            {
                // Both sets restart at the same step: pair one's second side to 0.3 and pair two's
                // first side to 0.6, each before that step's ticks.
                if (i == c.one.restartAt)
                    oscillators->one.second.resetPhase (0.3f);
                if (i == c.two.restartAt)
                    oscillators->two.first.resetPhase (0.6f);
            }
            // Each result holds two sub-samples, indexed by k, with first and second per pair.
            const auto [one, two] = PdOscillator::tickPairsTwice<FastMath> (twice.one.first, twice.one.second, twice.two.first, twice.two.second);
            for (size_t k = 0; k < 2; ++k)
            {
                // The voice's order within a sub-sample is pair one's sides, then pair two's.
                const auto oneFirst = single.one.first.tick<FastMath>();
                const auto oneSecond = single.one.second.tick<FastMath>();
                const auto twoFirst = single.two.first.tick<FastMath>();
                const auto twoSecond = single.two.second.tick<FastMath>();
                const auto where = testing::Message() << c.one.name << ", sample " << i + (int) k;
                ASSERT_EQ (bitsOf (one[k].first), bitsOf (oneFirst)) << where;
                ASSERT_EQ (bitsOf (one[k].second), bitsOf (oneSecond)) << where;
                ASSERT_EQ (bitsOf (two[k].first), bitsOf (twoFirst)) << where;
                ASSERT_EQ (bitsOf (two[k].second), bitsOf (twoSecond)) << where;
            }
        }
    }
}

// Every wave with and without its morph, through both pairs ticked twice: the cases whose targets
// would repeat the shapes' lanes take both samples in one set of lanes, with the DCW moving, one
// side running backwards, a restart fade, and the second's DCW held back by its pitch.
TEST (PdOscillatorPairTest, EveryShapeTickedTwiceAsAPairGivesTheSameFloatsAsSingleTicks)
{
    for (int wave = 0; wave < numWaveShapes; ++wave)
        for (const auto morph : { 0.0f, 0.6f })
        {
            // Pair one has a moving DCW, a second side running backwards, and a restart at sample
            // 1000.
            const PairCase one { "", wave, wave, 97.0f, -97.3f, morph, false, false, 0.02f, 1000 };
            // Pair two holds its DCW still and restarts at 2000. Its second side at 1100 Hz has a
            // limit of 1 - 66000 / 88200, about 0.252.
            const PairCase two { "", wave, wave, 220.0f, 1100.0f, morph, false, false, 0.0f, 2000 };
            SCOPED_TRACE (testing::Message() << "wave " << wave << ", morph " << morph);
            VoiceOscillators single (one, two), twice (one, two);
            for (int i = 0; i < 4000; i += 2)
            {
                for (auto* oscillators : { &single, &twice })
                {
                    if (i == one.restartAt)
                        oscillators->one.second.resetPhase (0.3f);
                    if (i == two.restartAt)
                        oscillators->two.first.resetPhase (0.6f);
                }
                const auto [ticksOne, ticksTwo] = PdOscillator::tickPairsTwice<FastMath> (twice.one.first, twice.one.second, twice.two.first, twice.two.second);
                for (size_t k = 0; k < 2; ++k)
                {
                    const auto oneFirst = single.one.first.tick<FastMath>();
                    const auto oneSecond = single.one.second.tick<FastMath>();
                    const auto twoFirst = single.two.first.tick<FastMath>();
                    const auto twoSecond = single.two.second.tick<FastMath>();
                    const auto where = testing::Message() << "sample " << i + (int) k;
                    ASSERT_EQ (bitsOf (ticksOne[k].first), bitsOf (oneFirst)) << where;
                    ASSERT_EQ (bitsOf (ticksOne[k].second), bitsOf (oneSecond)) << where;
                    ASSERT_EQ (bitsOf (ticksTwo[k].first), bitsOf (twoFirst)) << where;
                    ASSERT_EQ (bitsOf (ticksTwo[k].second), bitsOf (twoSecond)) << where;
                }
            }
        }
}
// The DCW clamps taken in lanes for both samples: depths that push the DCW above 1, below 0, to
// -0 or to NaN give the single ticks' values and leave their DCW, with one pair held back by its pitch.
TEST (PdOscillatorPairTest, DcwDepthsBeyondTheClampsGiveTheSameFloatsTickedTwice)
{
    const PairCase one { "", resSawWave, resSawWave, 97.0f, 98.0f, 0.4f, false, false, 0.01f, -1 };
    const PairCase two { "", squareWave, squareWave, 220.0f, 1300.0f, 0.0f, false, false, 0.01f, -1 };
    // A depth above 1, a negative one, -0 and NaN are each applied to all four oscillators in both
    // sets.
    for (const auto depth : { 2.5f, -0.5f, -0.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        SCOPED_TRACE (testing::Message() << "depth " << depth);
        VoiceOscillators single (one, two), twice (one, two);
        for (auto* oscillators : { &single, &twice })
            for (auto* osc : { &oscillators->one.first, &oscillators->one.second, &oscillators->two.first, &oscillators->two.second })
                osc->setDcwDepth (depth);
        for (int i = 0; i < 2000; i += 2)
        {
            const auto [ticksOne, ticksTwo] = PdOscillator::tickPairsTwice<FastMath> (twice.one.first, twice.one.second, twice.two.first, twice.two.second);
            for (size_t k = 0; k < 2; ++k)
            {
                const auto where = testing::Message() << "sample " << i + (int) k;
                ASSERT_EQ (bitsOf (ticksOne[k].first), bitsOf (single.one.first.tick<FastMath>())) << where;
                ASSERT_EQ (bitsOf (ticksOne[k].second), bitsOf (single.one.second.tick<FastMath>())) << where;
                ASSERT_EQ (bitsOf (ticksTwo[k].first), bitsOf (single.two.first.tick<FastMath>())) << where;
                ASSERT_EQ (bitsOf (ticksTwo[k].second), bitsOf (single.two.second.tick<FastMath>())) << where;
            }
            // Checked on pair one's first side and pair two's second side. The latter at 1300 Hz
            // has a limit of 1 - 78000 / 88200, about 0.116.
            ASSERT_EQ (bitsOf (twice.one.first.getEffectiveDcw()), bitsOf (single.one.first.getEffectiveDcw())) << "sample " << i;
            ASSERT_EQ (bitsOf (twice.two.second.getEffectiveDcw()), bitsOf (single.two.second.getEffectiveDcw())) << "sample " << i;
        }
    }
}
} // namespace
} // namespace kestrix::dsp
