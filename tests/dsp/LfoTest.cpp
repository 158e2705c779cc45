/*
 * Exercises Lfo: its rate in free and tempo-synced modes, its shapes read at a phase offset, depth
 * clamping, sample-and-hold drawing, and how reset and prepare restart it. makeLfo gives each LFO
 * the rate knob's range before prepare. Each test then calls update with the modulated rate, the
 * knob's own rate, an offset in degrees, a shape index and the sync flag, and setTempo feeds
 * synced LFOs. Rates are read back as getIncrement times the sample rate, and cycles are counted
 * at the wraps of getPhase.
 */
#include <dsp/Lfo.h>
#include <dsp/LfoShapes.h>
#include <dsp/LfoSyncDivisions.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using kestrix::dsp::Lfo;
using kestrix::dsp::lfoSyncDivisionIndex;
using kestrix::dsp::lfoSyncDivisions;
using Shape = Lfo::Shape;

namespace
{
// The rate knob's range: 0.05..20 Hz with its geometric mean (1 Hz) at half travel.
juce::NormalisableRange<float> rateKnobRange()
{
    juce::NormalisableRange<float> range (0.05f, 20.0f);
    // The skew puts 1 Hz at half travel. convertFrom0to1 gives 0.05 + 19.95 × 0.5^(1/skew), and
    // with skew = ln 0.5 / ln (0.95 / 19.95) that power is 0.95 / 19.95, so the result is 0.05 +
    // 0.95 = 1.
    range.skew = std::log (0.5f) / std::log ((std::sqrt (0.05f * 20.0f) - 0.05f) / (20.0f - 0.05f));
    return range;
}

constexpr float defaultRateHz = 1.0f;

// The rate in hertz at a knob position.
float rateAtKnob (float position)
{
    return rateKnobRange().convertFrom0to1 (position);
}

Lfo makeLfo (double rate)
{
    Lfo lfo;
    lfo.setRateRange (rateKnobRange());
    lfo.prepare (rate);
    return lfo;
}

// Cycles completed in the given number of ticks, counted at the phase's wraps.
int countCycles (Lfo& lfo, int ticks)
{
    int cycles = 0;
    for (int i = 0; i < ticks; ++i)
    {
        const auto before = lfo.getPhase();
        // Only the phase matters here, so the tick's output is dropped; a phase lower than the one
        // before marks a wrap.
        static_cast<void> (lfo.tick (1.0f));
        if (lfo.getPhase() < before)
            ++cycles;
    }
    return cycles;
}

std::vector<float> render (Lfo& lfo, int ticks)
{
    std::vector<float> out;
    for (int i = 0; i < ticks; ++i)
        out.push_back (lfo.tick (1.0f));
    return out;
}
} // namespace

struct DivisionIndexCase
{
    float normalisedRate;
    int row;
};

class LfoSyncDivisionIndex : public ::testing::TestWithParam<DivisionIndexCase>
{
};

TEST_P (LfoSyncDivisionIndex, CutsTheKnobIntoTenRowsRoundingHalvesUp)
{
    // The cases agree with rounding position × 9 to the nearest row, halves up, with values below
    // 0 and NaN giving row 0 and values above 1 giving row 9. For example, 0.0555 × 9 = 0.4995
    // gives row 0, 0.0556 × 9 = 0.5004 gives row 1, and 0.95 × 9 = 8.55 gives row 9.
    EXPECT_EQ (lfoSyncDivisionIndex (GetParam().normalisedRate), GetParam().row);
}

INSTANTIATE_TEST_SUITE_P (
    Positions, LfoSyncDivisionIndex,
    ::testing::Values (DivisionIndexCase{ 0.0f, 0 }, DivisionIndexCase{ 1.0f, 9 },
                       DivisionIndexCase{ 0.5f, 5 }, // exactly half way: away from zero
                       DivisionIndexCase{ std::nextafter (0.5f, 0.0f), 4 },
                       DivisionIndexCase{ 0.0555f, 0 }, DivisionIndexCase{ 0.0556f, 1 },
                       DivisionIndexCase{ 1.0f / 3.0f, 3 }, DivisionIndexCase{ 0.95f, 9 },
                       DivisionIndexCase{ -0.2f, 0 }, DivisionIndexCase{ 1.7f, 9 },
                       DivisionIndexCase{ std::numeric_limits<float>::quiet_NaN(), 0 }));

TEST (LfoSyncDivisions, TheDefaultRateSitsOnTheBoundaryAndSelectsAnEighth)
{
    const auto position = rateKnobRange().convertTo0to1 (defaultRateHz);
    // Through the skew of rateKnobRange, 1 Hz lands on exactly 0.5, and 0.5 × 9 = 4.5 rounds up to
    // row 5, the 1/8 row.
    EXPECT_EQ (position, 0.5f);
    EXPECT_STREQ (lfoSyncDivisions[static_cast<size_t> (lfoSyncDivisionIndex (position))].label, "1/8");
}

struct SyncCase
{
    float tempo;
    float rateHz; // unmodulated rate knob value
    const char* label;
    double expectedHz;
};

std::ostream& operator<< (std::ostream& out, const SyncCase& c)
{
    return out << c.label << " at " << c.tempo << " BPM";
}

class LfoSyncedRate : public ::testing::TestWithParam<SyncCase>
{
};

TEST_P (LfoSyncedRate, RunsOneCyclePerDivisionAtTheTempo)
{
    constexpr double rate = 48000.0;
    const auto& c = GetParam();
    auto lfo = makeLfo (rate);

    lfo.update (c.rateHz, c.rateHz, 0.0f, 0, true);
    lfo.setTempo (c.tempo);

    const auto row = lfoSyncDivisionIndex (rateKnobRange().convertTo0to1 (c.rateHz));
    EXPECT_STREQ (lfoSyncDivisions[static_cast<size_t> (row)].label, c.label);
    // The increment per sample times the sample rate is the frequency. For 1/8 at 120 BPM, 2 beats
    // per second over half a beat per cycle gives 4 Hz.
    EXPECT_NEAR (lfo.getIncrement() * rate, c.expectedHz, c.expectedHz * 1.0e-5);

    constexpr int seconds = 12;
    EXPECT_NEAR (countCycles (lfo, static_cast<int> (rate) * seconds), c.expectedHz * seconds, 1.0);
}

// Expected rates are tempo / 60 divided by the division's length in beats: 1/1 is 4 beats, so 120
// BPM gives 0.5 Hz, and 1/12 is a third of a beat, so 60 BPM gives 3 Hz. Tempi of 0 and -5 give
// the 120 BPM rates.
INSTANTIATE_TEST_SUITE_P (
    Tempi, LfoSyncedRate,
    ::testing::Values (SyncCase{ 120.0f, 0.05f, "1/1", 0.5 },
                       SyncCase{ 120.0f, defaultRateHz, "1/8", 4.0 },
                       SyncCase{ 90.0f, defaultRateHz, "1/8", 3.0 },
                       SyncCase{ 120.0f, rateAtKnob (3.0f / 9.0f), "1/4", 2.0 }, // a quarter at 120 BPM is 2 Hz
                       SyncCase{ 140.0f, 20.0f, "1/32", 140.0 / 60.0 / 0.125 },
                       SyncCase{ 60.0f, rateAtKnob (6.0f / 9.0f), "1/12", 3.0 },
                       SyncCase{ 174.0f, rateAtKnob (1.0f / 9.0f), "1/2", 174.0 / 60.0 / 2.0 },
                       SyncCase{ 200.0f, rateAtKnob (0.2f), "1/3", 200.0 / 60.0 / (4.0 / 3.0) },
                       SyncCase{ 0.0f, rateAtKnob (1.0f / 9.0f), "1/2", 1.0 }, // no tempo given: 120
                       SyncCase{ -5.0f, defaultRateHz, "1/8", 4.0 }));

TEST (Lfo, SyncIgnoresTheMatrixRateOffset)
{
    auto lfo = makeLfo (48000.0);
    lfo.setTempo (120.0f);
    // The modulated 15 Hz is ignored while synced. The 1 Hz knob rate picks the 1/8 row, half a
    // beat, which is 4 Hz at 120 BPM.
    lfo.update (15.0f, defaultRateHz, 0.0f, 0, true);
    EXPECT_EQ (lfo.getBeats(), 0.5f);
    EXPECT_NEAR (lfo.getIncrement() * 48000.0, 4.0, 1.0e-4);
}

TEST (Lfo, ANewTempoReachesASyncedLfoAtOnceAndAFreeOneNot)
{
    auto lfo = makeLfo (48000.0);
    lfo.update (defaultRateHz, defaultRateHz, 0.0f, 0, true);
    lfo.setTempo (60.0f);
    EXPECT_NEAR (lfo.getIncrement() * 48000.0, 2.0, 1.0e-4);

    // Once free, the increment follows the 5 Hz modulated rate, and a later tempo change leaves it
    // alone.
    lfo.update (5.0f, defaultRateHz, 0.0f, 0, false);
    lfo.setTempo (180.0f);
    EXPECT_NEAR (lfo.getIncrement() * 48000.0, 5.0, 1.0e-4);
}

struct FreeRateCase
{
    float modulatedHz;
    double expectedHz;
};

class LfoFreeRate : public ::testing::TestWithParam<FreeRateCase>
{
};

TEST_P (LfoFreeRate, IsTheModulatedRateHeldTo0001To200Hz)
{
    constexpr double rate = 44100.0;
    auto lfo = makeLfo (rate);
    // In free mode the first, modulated rate is used and held to 0.001..200 Hz: 500 gives 200,
    // while -3 and 0 both give 0.001.
    lfo.update (GetParam().modulatedHz, defaultRateHz, 0.0f, 0, false);
    EXPECT_NEAR (lfo.getIncrement() * rate, GetParam().expectedHz, GetParam().expectedHz * 1.0e-5);
}

INSTANTIATE_TEST_SUITE_P (Rates, LfoFreeRate,
                          ::testing::Values (FreeRateCase{ 5.0f, 5.0 }, FreeRateCase{ 0.05f, 0.05 },
                                             FreeRateCase{ 500.0f, 200.0 }, FreeRateCase{ -3.0f, 0.001 },
                                             FreeRateCase{ 0.0f, 0.001 }));

TEST (Lfo, FreeRateCompletesItsCycles)
{
    auto lfo = makeLfo (44100.0);
    lfo.update (7.0f, defaultRateHz, 0.0f, 0, false);
    // 7 Hz for 10 s is 70 wraps, give or take the partial cycle at the end.
    EXPECT_NEAR (countCycles (lfo, 44100 * 10), 70, 1);
}

struct ShapeCase
{
    Shape shape;
    float phaseDegrees;
    float expected;
};

class LfoShapeValue : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P (LfoShapeValue, AtThePhaseOffset)
{
    auto lfo = makeLfo (44100.0);
    lfo.update (1.0f, 1.0f, GetParam().phaseDegrees, static_cast<int> (GetParam().shape), false);
    // The first tick is expected to read the shape at the offset alone. At 1 Hz and 44.1 kHz, a
    // single step would already move a sine at 0° by about 1.4e-4, beyond the tolerance.
    EXPECT_NEAR (lfo.tick (1.0f), GetParam().expected, 1.0e-5f);
}

// The triangle rises from -1 at the cycle's start to +1 at half a cycle and falls back, so -45°
// reads it at 0.875 of a cycle, giving -0.5. The square is +1 for the first half cycle and -1 for
// the second. So 179° and 181° fall on either side of its edge, and -1° wraps to 359°.
INSTANTIATE_TEST_SUITE_P (
    Shapes, LfoShapeValue,
    ::testing::Values (ShapeCase{ Shape::sine, 0.0f, 0.0f }, ShapeCase{ Shape::sine, 90.0f, 1.0f },
                       ShapeCase{ Shape::sine, 270.0f, -1.0f }, ShapeCase{ Shape::sine, -90.0f, -1.0f },
                       ShapeCase{ Shape::triangle, 0.0f, -1.0f }, ShapeCase{ Shape::triangle, 90.0f, 0.0f },
                       ShapeCase{ Shape::triangle, 180.0f, 1.0f }, ShapeCase{ Shape::triangle, 270.0f, 0.0f },
                       ShapeCase{ Shape::triangle, -45.0f, -0.5f }, ShapeCase{ Shape::square, 0.0f, 1.0f },
                       ShapeCase{ Shape::square, 179.0f, 1.0f }, ShapeCase{ Shape::square, 181.0f, -1.0f },
                       ShapeCase{ Shape::square, -1.0f, -1.0f }));

class LfoPhaseOffset : public ::testing::TestWithParam<float>
{
};

// Sample after sample the shape is read at the phase plus the offset, wrapped into one cycle:
// the sum crosses 1 within every cycle for an offset above 0 and lies outside 0..2 for an offset
// below 0 or of more than a cycle.
TEST_P (LfoPhaseOffset, ReadsTheShapeAtThePhasePlusTheOffsetThroughEveryWrap)
{
    const auto degrees = GetParam();
    auto lfo = makeLfo (1000.0);
    lfo.update (7.0f, 7.0f, degrees, static_cast<int> (Shape::triangle), false);
    for (int i = 0; i < 500; ++i)
    {
        // The expected position is formed in double and wrapped with floor, so it stays in 0..1
        // even for -400°, which is -1.11 cycles.
        const auto position = static_cast<double> (lfo.getPhase()) + degrees / 360.0;
        const auto expected = kestrix::dsp::lfoTriangle (static_cast<float> (position - std::floor (position)));
        ASSERT_NEAR (lfo.tick (1.0f), expected, 1.0e-4f) << "tick " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Offsets, LfoPhaseOffset, ::testing::Values (0.0f, 90.0f, 270.0f, 359.0f, 360.0f, 450.0f, 800.0f, -90.0f, -400.0f));

// The engine's fast voice ticks the LFO with FastMath: its sine lies within the fast sine's bound
// (2.5e-7) plus the standard one's own error from its rounded argument 2 pi x (up to 3.8e-7 near
// a full turn) of the standard library's, times the depth; the other shapes, which take no sine,
// give the same bits.
TEST (Lfo, FastTicksMatchTheStandardOnesWithinTheFastSinesBound)
{
    // Sample-and-hold is included: its draws must match between the two math policies, since every
    // shape but sine is compared bit for bit.
    for (const auto shape : { Shape::sine, Shape::triangle, Shape::square, Shape::sampleAndHold })
    {
        auto exact = makeLfo (1000.0);
        auto fast = makeLfo (1000.0);
        for (auto* lfo : { &exact, &fast })
            lfo->update (7.0f, 7.0f, 30.0f, static_cast<int> (shape), false);

        for (int i = 0; i < 1000; ++i)
        {
            const auto expected = exact.tick<kestrix::dsp::ExactMath> (0.8f);
            const auto actual = fast.tick<kestrix::dsp::FastMath> (0.8f);
            if (shape == Shape::sine)
                ASSERT_NEAR (actual, expected, 0.8f * (2.5e-7f + 3.8e-7f)) << "tick " << i;
            else
                ASSERT_EQ (actual, expected) << "shape " << static_cast<int> (shape) << ", tick " << i;
        }
    }
}

TEST (Lfo, ShapeIndexOutsideTheChoicesIsClamped)
{
    auto lfo = makeLfo (44100.0);
    // Index 7 lies above the shape list and reads as sample-and-hold, so its draw lies in [-1, 1)
    // and repeats on the next tick. Index -4 lies below the list and reads as sine, which gives 1
    // at a 90° offset.
    lfo.update (1.0f, 1.0f, 180.0f, 7, false);
    const auto held = lfo.tick (1.0f);
    EXPECT_GE (held, -1.0f);
    EXPECT_LT (held, 1.0f);
    EXPECT_EQ (lfo.tick (1.0f), held) << "index 7 acts as sample-and-hold";

    lfo.update (1.0f, 1.0f, 90.0f, -4, false);
    EXPECT_NEAR (lfo.tick (1.0f), 1.0f, 1.0e-4f) << "index -4 acts as sine";
}

class LfoDepth : public ::testing::TestWithParam<std::pair<float, float>>
{
};

TEST_P (LfoDepth, ScalesTheShapeAndIsHeldTo0To1)
{
    auto lfo = makeLfo (44100.0);
    lfo.update (1.0f, 1.0f, 90.0f, static_cast<int> (Shape::sine), false);
    // A sine at 90° reads 1, so the output is the depth clamped to 0..1: 2 gives 1 and -0.3 gives
    // 0.
    EXPECT_NEAR (lfo.tick (GetParam().first), GetParam().second, 1.0e-5f);
}

INSTANTIATE_TEST_SUITE_P (Depths, LfoDepth,
                          ::testing::Values (std::pair{ 0.5f, 0.5f }, std::pair{ 1.0f, 1.0f },
                                             std::pair{ 2.0f, 1.0f }, std::pair{ -0.3f, 0.0f }));

TEST (Lfo, SampleAndHoldHoldsThroughACycleAndDrawsAtTheWrap)
{
    constexpr int ticksPerCycle = 100;
    auto lfo = makeLfo (1000.0);
    // 10 Hz at a 1 kHz sample rate is 100 ticks per cycle.
    lfo.update (1000.0f / ticksPerCycle, 1.0f, 0.0f, static_cast<int> (Shape::sampleAndHold), false);

    const auto out = render (lfo, ticksPerCycle * 20);
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        // The wrap can fall a tick late where the single-precision phase lands just below 1.
        const auto first = out[static_cast<size_t> (cycle * ticksPerCycle + 2)];
        // Ticks 2..98 of each cycle must all equal tick 2's value. Ticks 0, 1 and 99 are left out,
        // because the wrap may land on them.
        for (int i = 2; i < ticksPerCycle - 1; ++i)
            ASSERT_EQ (out[static_cast<size_t> (cycle * ticksPerCycle + i)], first) << "cycle " << cycle << " tick " << i;

        EXPECT_GE (first, -1.0f);
        EXPECT_LT (first, 1.0f);
        // Each cycle draws anew, so two neighbouring cycles holding the same value fails the test.
        if (cycle > 0)
            EXPECT_NE (first, out[static_cast<size_t> ((cycle - 1) * ticksPerCycle + 2)]);
    }
}

TEST (Lfo, SwitchingToSampleAndHoldDrawsAValueAtOnce)
{
    auto lfo = makeLfo (44100.0);
    lfo.update (1.0f, 1.0f, 0.0f, static_cast<int> (Shape::sine), false);
    lfo.update (1.0f, 1.0f, 0.0f, static_cast<int> (Shape::sampleAndHold), false);
    // A sine at phase 0 would give 0, so a nonzero first tick shows that the switch drew a held
    // value at once instead of waiting for a wrap.
    EXPECT_NE (lfo.tick (1.0f), 0.0f);
}

TEST (Lfo, ResetRestartsThePhaseAndRedrawsTheHeldValue)
{
    auto lfo = makeLfo (44100.0);
    lfo.update (3.0f, 1.0f, 0.0f, static_cast<int> (Shape::sampleAndHold), false);
    const auto before = lfo.tick (1.0f);
    render (lfo, 1000);

    // Reset puts the phase back to 0 and draws a new held value, so the first tick after it
    // differs from the first tick before it.
    lfo.reset();
    EXPECT_EQ (lfo.getPhase(), 0.0f);
    EXPECT_NE (lfo.tick (1.0f), before);

    lfo.update (3.0f, 1.0f, 90.0f, static_cast<int> (Shape::sine), false);
    render (lfo, 1000);
    lfo.reset();
    // With a 90° offset, a sine restarted at phase 0 reads 1 on its first tick.
    EXPECT_NEAR (lfo.tick (1.0f), 1.0f, 1.0e-6f);
}

TEST (Lfo, APreparedLfoRepeatsItsSampleAndHoldSequence)
{
    auto run = [] (Lfo& lfo)
    {
        lfo.update (25.0f, 1.0f, 0.0f, static_cast<int> (Shape::sampleAndHold), false);
        return render (lfo, 44100);
    };

    // Two freshly prepared LFOs draw the same sequence, and prepare on a used one gives that
    // sequence again, even after a switch to sine and back.
    auto a = makeLfo (44100.0);
    auto b = makeLfo (44100.0);
    const auto first = run (a);
    EXPECT_EQ (first, run (b));

    a.update (25.0f, 1.0f, 0.0f, static_cast<int> (Shape::sine), false);
    a.prepare (44100.0);
    EXPECT_EQ (first, run (a));
}

TEST (Lfo, PrepareRestartsThePhaseAndKeepsTheRate)
{
    auto lfo = makeLfo (44100.0);
    lfo.update (2.0f, 1.0f, 0.0f, static_cast<int> (Shape::sine), false);
    render (lfo, 5000);

    // Preparing at a new sample rate rescales the increment, so 2 Hz stays 2 Hz at 96 kHz, and the
    // phase restarts at 0.
    lfo.prepare (96000.0);
    EXPECT_EQ (lfo.getPhase(), 0.0f);
    EXPECT_NEAR (lfo.getIncrement() * 96000.0, 2.0, 1.0e-5);
}
