/*
 * Tests ModulationMatrix. Each slot routes a source value, through an optional squaring curve and
 * an amount held to -1..1, to a destination. There it is scaled and summed into an offset, except
 * that Amp slots multiply into a gain factor instead. Slots are set with setSlot, or copied from
 * bound parameters by snapshot. evaluate returns the offsets, getLiveAmount gives each slot's
 * contribution, and getChangedDestinations gives the destinations whose offset moved since the
 * previous call. Several tests compare a matrix evaluated sample after sample with a fresh one,
 * bit for bit.
 */
#include "FakeRawParameters.h"

#include <dsp/ModulationMatrix.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <ostream>
#include <vector>

using kestrix::dsp::clampToDestinationRange;
using kestrix::dsp::MatrixSlot;
using kestrix::dsp::ModulationDestination;
using kestrix::dsp::ModulationMatrix;
using kestrix::dsp::ModulationOffsets;
using kestrix::dsp::ModulationSource;
using kestrix::dsp::ModulationSourceValues;
using kestrix::dsp::numMatrixSlots;
using kestrix::dsp::numModulationDestinations;
using kestrix::dsp::numModulationSources;
using Src = ModulationSource;
using Dst = ModulationDestination;

namespace
{
// Builds a slot from enum values; curve 0 is linear and curve 1 squares the magnitude, as the
// curve cases show.
MatrixSlot slot (Src source, Dst destination, float amount, int curve = 0)
{
    return { static_cast<int> (source), static_cast<int> (destination), amount, curve };
}

// A distinct value per source, so that a routing mix-up shows.
ModulationSourceValues distinctSources()
{
    ModulationSourceValues sources;
    sources[Src::Velocity] = 0.8f;
    sources[Src::Key] = 0.5f;
    sources[Src::ModWheel] = 0.25f;
    sources[Src::Aftertouch] = 0.6f;
    sources[Src::Lfo1] = -0.5f;
    sources[Src::Dcw1Env] = 0.3f;
    sources[Src::Dcw2Env] = 0.7f;
    sources[Src::FilterEnv] = 0.9f;
    sources[Src::AmpEnv] = 0.25f;
    sources[Src::NoteRandom] = -0.4f;
    sources[Src::SmoothRandom] = 0.1f;
    sources[Src::BeatPhase] = -0.95f;
    return sources;
}

// Checks every destination: the named one must carry the expected value and all others 0, with the
// Amp factor at 1. Passing Dst::Off with 0 asks for all offsets to be zero.
void expectOnlyOffset (const ModulationOffsets& offsets, Dst destination, float expected)
{
    for (int d = 0; d < numModulationDestinations; ++d)
    {
        const auto other = static_cast<Dst> (d);
        EXPECT_FLOAT_EQ (offsets[other], other == destination ? expected : 0.0f) << "destination " << d;
    }
    EXPECT_EQ (offsets.getAmpFactor(), 1.0f);
}
} // namespace

class ModulationMatrixTest : public ::testing::Test
{
protected:
    ModulationMatrix matrix;
    ModulationSourceValues sources = distinctSources();
};

// A fresh matrix and sources (all 0) for each case of a table.
template <typename Case>
class ModulationMatrixCases : public ::testing::TestWithParam<Case>
{
protected:
    ModulationMatrix matrix;
    ModulationSourceValues sources;
};

TEST_F (ModulationMatrixTest, EachSourceReachesItsDestination)
{
    // Starts at 1 because source 0 is Off. Slot 3 is overwritten on each pass, and Osc1Dcw scales
    // by 1, so both the offset and the live amount equal the source value.
    for (int s = 1; s < numModulationSources; ++s)
    {
        const auto source = static_cast<Src> (s);
        matrix.setSlot (3, slot (source, Dst::Osc1Dcw, 1.0f));
        expectOnlyOffset (matrix.evaluate (sources), Dst::Osc1Dcw, sources[source]);
        EXPECT_FLOAT_EQ (matrix.getLiveAmount (3), sources[source]);
    }
}

std::ostream& operator<< (std::ostream& out, Dst destination)
{
    // Prints the destination's label in quotes, so a failing parameter names its destination.
    return out << '"' << kestrix::dsp::modulationDestinationLabels[static_cast<size_t> (destination)] << '"';
}

struct ScaleCase
{
    Dst destination;
    float scale;
};

std::ostream& operator<< (std::ostream& out, const ScaleCase& c)
{
    return out << c.destination;
}

using ModulationMatrixScale = ModulationMatrixCases<ScaleCase>;

TEST_P (ModulationMatrixScale, AFullSlotMovesTheDestinationByItsScale)
{
    sources[Src::ModWheel] = 1.0f;
    matrix.setSlot (0, slot (Src::ModWheel, GetParam().destination, 0.5f));
    // A full source at amount 0.5 gives half the destination's scale: Cutoff moves 24 and
    // Osc2Phase 90.
    expectOnlyOffset (matrix.evaluate (sources), GetParam().destination, 0.5f * GetParam().scale);
}

INSTANTIATE_TEST_SUITE_P (
    Destinations, ModulationMatrixScale,
    ::testing::Values (ScaleCase { Dst::Cutoff, 48.0f }, ScaleCase { Dst::Drive, 24.0f }, ScaleCase { Dst::Osc1Dcw, 1.0f },
                       ScaleCase { Dst::Osc2Dcw, 1.0f }, ScaleCase { Dst::SubLevel, 60.0f }, ScaleCase { Dst::Pitch, 48.0f },
                       ScaleCase { Dst::Osc1Level, 60.0f }, ScaleCase { Dst::Osc2Level, 60.0f },
                       ScaleCase { Dst::Osc2Detune, 100.0f }, ScaleCase { Dst::Osc2DetuneHz, 20.0f },
                       ScaleCase { Dst::Osc2Phase, 180.0f }, ScaleCase { Dst::SubDcw, 1.0f },
                       ScaleCase { Dst::Resonance, 1.0f }, ScaleCase { Dst::FilterEnv, 48.0f }, ScaleCase { Dst::Drift, 1.0f },
                       ScaleCase { Dst::Lfo1Rate, 20.0f }, ScaleCase { Dst::Lfo1Depth, 1.0f }, ScaleCase { Dst::Output, 24.0f },
                       ScaleCase { Dst::NoiseLevel, 60.0f }, ScaleCase { Dst::Osc1Pw, 0.45f }, ScaleCase { Dst::Osc2Pw, 0.45f },
                       ScaleCase { Dst::PdMorph, 1.0f }, ScaleCase { Dst::ReeseBeat, 20.0f },
                       ScaleCase { Dst::ReeseSpread, 1.0f }, ScaleCase { Dst::PhaseMix, 1.0f },
                       ScaleCase { Dst::PhaseNotch, 1.0f }, ScaleCase { Dst::Feedback, 1.0f }, ScaleCase { Dst::MbdLow, 24.0f },
                       ScaleCase { Dst::MbdMid, 24.0f }, ScaleCase { Dst::MbdHigh, 24.0f }, ScaleCase { Dst::ModFxRate, 8.0f },
                       ScaleCase { Dst::ModFxDepth, 1.0f }, ScaleCase { Dst::EqNotchHz, 48.0f }));

struct CurveCase
{
    float sourceValue;
    int curve;
    float expected;
};

using ModulationMatrixCurve = ModulationMatrixCases<CurveCase>;

TEST_P (ModulationMatrixCurve, ExpSquaresTheMagnitudeAndKeepsTheSign)
{
    sources[Src::Lfo1] = GetParam().sourceValue;
    matrix.setSlot (7, slot (Src::Lfo1, Dst::PdMorph, 1.0f, GetParam().curve));
    EXPECT_FLOAT_EQ (matrix.evaluate (sources)[Dst::PdMorph], GetParam().expected);
    EXPECT_FLOAT_EQ (matrix.getLiveAmount (7), GetParam().expected);
}

// Curve 1 maps x to x·|x|, so -0.5 gives -0.25 and 0.8 gives 0.64 while ±1 stay put; curve 0
// passes the value through.
INSTANTIATE_TEST_SUITE_P (Curves, ModulationMatrixCurve,
                          ::testing::Values (CurveCase { -0.5f, 1, -0.25f }, CurveCase { -0.5f, 0, -0.5f },
                                             CurveCase { 0.8f, 1, 0.64f }, CurveCase { 1.0f, 1, 1.0f },
                                             CurveCase { -1.0f, 1, -1.0f }, CurveCase { 0.3f, 0, 0.3f }));

struct AmpCase
{
    float amount;
    float envelope;
    float factor;
};

using ModulationMatrixAmp = ModulationMatrixCases<AmpCase>;

TEST_P (ModulationMatrixAmp, MultipliesTheGainAndOpensItForNegativeAmounts)
{
    sources[Src::AmpEnv] = GetParam().envelope;
    matrix.setSlot (0, slot (Src::AmpEnv, Dst::Amp, GetParam().amount));
    const auto& offsets = matrix.evaluate (sources);
    EXPECT_FLOAT_EQ (offsets.getAmpFactor(), GetParam().factor);
    EXPECT_EQ (offsets[Dst::Amp], 0.0f);
}

// The table agrees with a factor of 1 - a(1 - e) for an amount a ≥ 0 and 1 + a·e for a < 0, where
// e is the envelope. For example, a = 0.5, e = 0.25 gives 0.625, and a = -1, e = 0.25 gives 0.75.
INSTANTIATE_TEST_SUITE_P (Amounts, ModulationMatrixAmp,
                          ::testing::Values (AmpCase { 1.0f, 0.25f, 0.25f }, AmpCase { -1.0f, 0.25f, 0.75f },
                                             AmpCase { 0.5f, 0.25f, 0.625f }, AmpCase { -0.5f, 1.0f, 0.5f },
                                             AmpCase { 0.4f, 1.0f, 1.0f }));

TEST_F (ModulationMatrixTest, SlotsOnOneDestinationAddUpAndAmpSlotsMultiply)
{
    sources[Src::ModWheel] = 1.0f;
    matrix.setSlot (0, slot (Src::ModWheel, Dst::Cutoff, 0.5f));
    matrix.setSlot (5, slot (Src::ModWheel, Dst::Cutoff, 0.5f));
    matrix.setSlot (1, slot (Src::AmpEnv, Dst::Amp, 1.0f));
    matrix.setSlot (2, slot (Src::AmpEnv, Dst::Amp, -1.0f));
    const auto& offsets = matrix.evaluate (sources);

    // Two slots of 0.5 on a full source each give 24, summed to 48 semitones. The Amp slots give
    // 0.25 and 0.75, which multiply.
    EXPECT_FLOAT_EQ (offsets[Dst::Cutoff], 48.0f);
    EXPECT_FLOAT_EQ (offsets.getAmpFactor(), 0.25f * 0.75f);

    // Four octaves up from 2 kHz is held to 20 kHz.
    EXPECT_FLOAT_EQ (clampToDestinationRange (Dst::Cutoff, 2000.0f * offsets.semitoneRatio (Dst::Cutoff)), 20000.0f);
    // 48 semitones is a ratio of 16, so 500 Hz becomes 8000 Hz, inside the cutoff range, and
    // passes unchanged.
    EXPECT_FLOAT_EQ (clampToDestinationRange (Dst::Cutoff, 500.0f * offsets.semitoneRatio (Dst::Cutoff)), 8000.0f);
}

TEST_F (ModulationMatrixTest, SkippedSlotsContributeNothingAndShowNoLiveAmount)
{
    // Slot 0 has no source, slot 1 no destination, slots 2 and 3 an amount of 0, and slot 4 no
    // source on Amp. None of them may touch an offset, the Amp factor or a live amount.
    matrix.setSlot (0, slot (Src::Off, Dst::Cutoff, 1.0f));
    matrix.setSlot (1, slot (Src::Velocity, Dst::Off, 1.0f));
    matrix.setSlot (2, slot (Src::Velocity, Dst::Cutoff, 0.0f));
    matrix.setSlot (3, slot (Src::Velocity, Dst::Amp, 0.0f));
    matrix.setSlot (4, slot (Src::Off, Dst::Amp, -1.0f));
    const auto& offsets = matrix.evaluate (sources);

    expectOnlyOffset (offsets, Dst::Off, 0.0f);
    for (int i = 0; i < numMatrixSlots; ++i)
        EXPECT_EQ (matrix.getLiveAmount (i), 0.0f) << "slot " << i;
}

TEST_F (ModulationMatrixTest, IndicesOutsideTheListsDoNothing)
{
    // These source indices (13, -2) and destination indices (35, -1) lie outside their lists.
    matrix.setSlot (0, { 13, static_cast<int> (Dst::Cutoff), 1.0f, 0 });
    matrix.setSlot (1, { -2, static_cast<int> (Dst::Cutoff), 1.0f, 0 });
    matrix.setSlot (2, { static_cast<int> (Src::Velocity), 35, 1.0f, 0 });
    matrix.setSlot (3, { static_cast<int> (Src::Velocity), -1, 1.0f, 0 });
    const auto& offsets = matrix.evaluate (sources);

    expectOnlyOffset (offsets, Dst::Off, 0.0f);
    EXPECT_EQ (matrix.getLiveAmount (0), 0.0f) << "a source above 12 reads 0";
    EXPECT_FLOAT_EQ (matrix.getLiveAmount (2), 0.8f) << "the slot is evaluated even though no destination takes it";
}

TEST_F (ModulationMatrixTest, EachEvaluationStartsFromZero)
{
    matrix.setSlot (0, slot (Src::Velocity, Dst::Pitch, 1.0f));
    matrix.setSlot (1, slot (Src::AmpEnv, Dst::Amp, 1.0f));
    matrix.evaluate (sources);
    sources[Src::Velocity] = 0.1f;
    // Velocity drops to 0.1 between evaluations. Pitch shows 0.1 × 48 = 4.8 and the Amp factor
    // 0.25, with no sum or product carried over from the first call.
    const auto& offsets = matrix.evaluate (sources);
    EXPECT_FLOAT_EQ (offsets[Dst::Pitch], 4.8f);
    EXPECT_FLOAT_EQ (offsets.getAmpFactor(), 0.25f);

    // Switching slot 0 off must clear both its live amount and the Pitch offset it left behind.
    matrix.setSlot (0, slot (Src::Off, Dst::Pitch, 1.0f));
    matrix.evaluate (sources);
    EXPECT_EQ (matrix.getLiveAmount (0), 0.0f);
    EXPECT_EQ (matrix.getOffsets()[Dst::Pitch], 0.0f);
}

TEST_F (ModulationMatrixTest, AmountsAreHeldToMinusOneToOne)
{
    sources[Src::ModWheel] = 1.0f;
    // Amounts of 3 and -7 are held to 1 and -1, giving the full Drive scale of 24 and a Pitch
    // offset of -48.
    matrix.setSlot (0, slot (Src::ModWheel, Dst::Drive, 3.0f));
    matrix.setSlot (1, slot (Src::ModWheel, Dst::Pitch, -7.0f));
    const auto& offsets = matrix.evaluate (sources);
    EXPECT_FLOAT_EQ (offsets[Dst::Drive], 24.0f);
    EXPECT_FLOAT_EQ (offsets[Dst::Pitch], -48.0f);
}

struct ClampCase
{
    Dst destination;
    float smoothed;
    float amount; // of a source at 1
    float expected;
};

std::ostream& operator<< (std::ostream& out, const ClampCase& c)
{
    return out << c.destination << " " << c.smoothed << " + amount " << c.amount;
}

using ModulationMatrixClamp = ModulationMatrixCases<ClampCase>;

TEST_P (ModulationMatrixClamp, HoldsTheSumToTheDestinationsRange)
{
    const auto& c = GetParam();
    sources[Src::Velocity] = 1.0f;
    matrix.setSlot (0, slot (Src::Velocity, c.destination, c.amount));
    // applyTo adds the offset to the smoothed value and holds the sum. Drive 20 + 0.5 × 24 = 32
    // becomes 24, while 6 + 0.25 × 24 = 12 passes.
    EXPECT_FLOAT_EQ (matrix.evaluate (sources).applyTo (c.destination, c.smoothed), c.expected);
}

// Pitch, Osc2Detune, Osc2DetuneHz, Osc2Phase and FilterEnv get no limit, so 170 + 180 = 350
// degrees stays 350.
INSTANTIATE_TEST_SUITE_P (
    Ranges, ModulationMatrixClamp,
    ::testing::Values (ClampCase { Dst::Drive, 20.0f, 0.5f, 24.0f }, ClampCase { Dst::Drive, 6.0f, -0.5f, 0.0f },
                       ClampCase { Dst::Drive, 6.0f, 0.25f, 12.0f }, ClampCase { Dst::Osc1Dcw, 0.8f, 0.5f, 1.0f },
                       ClampCase { Dst::Osc2Dcw, 0.2f, -0.5f, 0.0f }, ClampCase { Dst::SubDcw, 0.5f, 0.25f, 0.75f },
                       ClampCase { Dst::Resonance, 0.9f, 1.0f, 1.0f }, ClampCase { Dst::Drift, 0.1f, -1.0f, 0.0f },
                       ClampCase { Dst::Lfo1Rate, 0.05f, -1.0f, 0.001f }, ClampCase { Dst::Lfo1Rate, 190.0f, 1.0f, 200.0f },
                       ClampCase { Dst::Lfo1Depth, 0.5f, 1.0f, 1.0f }, ClampCase { Dst::Osc1Pw, 0.5f, 1.0f, 0.95f },
                       ClampCase { Dst::Osc2Pw, 0.1f, -1.0f, 0.05f }, ClampCase { Dst::PdMorph, 0.5f, 0.7f, 1.0f },
                       ClampCase { Dst::ReeseBeat, 30.0f, 1.0f, 40.0f }, ClampCase { Dst::ReeseBeat, 5.0f, -1.0f, 0.0f },
                       ClampCase { Dst::ReeseSpread, 0.6f, 0.6f, 1.0f }, ClampCase { Dst::PhaseMix, 0.5f, -0.7f, 0.0f },
                       ClampCase { Dst::PhaseNotch, 1.0f, 0.5f, 1.0f }, ClampCase { Dst::Feedback, 0.8f, 0.5f, 1.0f },
                       ClampCase { Dst::MbdLow, 20.0f, 1.0f, 24.0f }, ClampCase { Dst::MbdMid, 3.0f, -1.0f, 0.0f },
                       ClampCase { Dst::MbdHigh, 12.0f, 0.25f, 18.0f }, ClampCase { Dst::ModFxRate, 7.0f, 1.0f, 8.0f },
                       ClampCase { Dst::ModFxRate, 0.6f, -1.0f, 0.05f }, ClampCase { Dst::ModFxDepth, 0.5f, 1.0f, 1.0f },
                       ClampCase { Dst::Pitch, 10.0f, 1.0f, 58.0f }, // no limit
                       ClampCase { Dst::Osc2Detune, -80.0f, -1.0f, -180.0f }, ClampCase { Dst::Osc2DetuneHz, 15.0f, 1.0f, 35.0f },
                       ClampCase { Dst::Osc2Phase, 170.0f, 1.0f, 350.0f }, ClampCase { Dst::FilterEnv, 40.0f, 1.0f, 88.0f }));

TEST (ModulationDestinationRange, CutoffAndNotchAreHeldAfterTheirFactors)
{
    // Cutoff and the notch frequency are held in hertz, to 20..20000 and 50..12000; Output passes
    // unchanged.
    EXPECT_EQ (clampToDestinationRange (Dst::Cutoff, 5.0f), 20.0f);
    EXPECT_EQ (clampToDestinationRange (Dst::Cutoff, 30000.0f), 20000.0f);
    EXPECT_EQ (clampToDestinationRange (Dst::EqNotchHz, 10.0f), 50.0f);
    EXPECT_EQ (clampToDestinationRange (Dst::EqNotchHz, 15000.0f), 12000.0f);
    EXPECT_EQ (clampToDestinationRange (Dst::Output, 1.0e6f), 1.0e6f);
}

struct DecibelCase
{
    Dst destination;
    float amounts[2]; // two slots of a source at 1
    float gain;
};

std::ostream& operator<< (std::ostream& out, const DecibelCase& c)
{
    return out << c.destination << " amounts " << c.amounts[0] << ", " << c.amounts[1];
}

using ModulationMatrixDecibelGain = ModulationMatrixCases<DecibelCase>;

TEST_P (ModulationMatrixDecibelGain, IsOneWithoutAnOffsetAndSilentAtMinus90)
{
    const auto& c = GetParam();
    sources[Src::Velocity] = 1.0f;
    matrix.setSlot (0, slot (Src::Velocity, c.destination, c.amounts[0]));
    matrix.setSlot (1, slot (Src::Velocity, c.destination, c.amounts[1]));
    // The two slots sum in decibels before the gain is formed: Osc1Level 0.1 × 60 = 6 dB gives
    // 1.995, and -60 dB gives 0.001. At -90 dB or below the gain is exactly 0, and with no net
    // offset it is exactly 1, which is why those cases compare with ==.
    const auto gain = matrix.evaluate (sources).decibelGain (c.destination);
    if (c.gain == 0.0f || c.gain == 1.0f)
        EXPECT_EQ (gain, c.gain);
    else
        EXPECT_NEAR (gain, c.gain, c.gain * 1.0e-5f);
}

INSTANTIATE_TEST_SUITE_P (
    Levels, ModulationMatrixDecibelGain,
    ::testing::Values (DecibelCase { Dst::Osc1Level, { 0.0f, 0.0f }, 1.0f },
                       DecibelCase { Dst::Osc1Level, { 0.1f, 0.0f }, 1.9952623f }, // +6 dB
                       DecibelCase { Dst::Osc2Level, { -1.0f, 0.0f }, 0.001f },    // -60 dB
                       DecibelCase { Dst::SubLevel, { -1.0f, -0.5f }, 0.0f },      // -90 dB
                       DecibelCase { Dst::NoiseLevel, { -1.0f, -1.0f }, 0.0f },    // -120 dB
                       DecibelCase { Dst::Output, { 0.25f, 0.0f }, 1.9952623f },   // +6 dB of 24
                       DecibelCase { Dst::Output, { 0.5f, -0.5f }, 1.0f }));

TEST (ModulationOffsets, SemitoneRatioIsExactlyOneWithoutAnOffset)
{
    ModulationMatrix matrix;
    ModulationSourceValues sources;
    // With no offset the ratio must be exactly 1, not merely close. Then 0.25 × 48 = 12 semitones
    // is an octave, a ratio of 2.
    EXPECT_EQ (matrix.evaluate (sources).semitoneRatio (Dst::EqNotchHz), 1.0f);

    sources[Src::Velocity] = 1.0f;
    matrix.setSlot (0, slot (Src::Velocity, Dst::EqNotchHz, 0.25f));
    EXPECT_FLOAT_EQ (matrix.evaluate (sources).semitoneRatio (Dst::EqNotchHz), 2.0f);
}

TEST (ModulationMatrixSnapshot, CopiesTheBoundSlotParameters)
{
    FakeRawParameters parameters;
    parameters.set ("mod1Source", 5.9f); // lfo 1: a choice's float index is truncated
    parameters.set ("mod1Dest", 2.0f);   // drive
    parameters.set ("mod1Amount", 0.5f);
    parameters.set ("matrix1Curve", 1.0f);
    parameters.set ("mod8Source", 1.0f);
    parameters.set ("mod8Dest", 7.0f);
    parameters.set ("mod8Amount", -1.5f);
    parameters.set ("mod4Source", 2.0f); // no destination parameter: reads 0, slot off
    parameters.set ("mod4Amount", 1.0f);

    ModulationMatrix matrix;
    matrix.bind (parameters.lookup());
    // bind takes the parameter lookup, and snapshot copies the current values into the slots.
    matrix.snapshot();

    const auto& first = matrix.getSlot (0);
    EXPECT_EQ (first.source, static_cast<int> (Src::Lfo1));
    EXPECT_EQ (first.destination, static_cast<int> (Dst::Drive));
    EXPECT_EQ (first.amount, 0.5f);
    EXPECT_EQ (first.curve, 1);
    // mod8Amount of -1.5 is held to -1.
    EXPECT_EQ (matrix.getSlot (7).amount, -1.0f);
    EXPECT_EQ (matrix.getSlot (3).destination, 0);
    // Slot 6's parameters were never set, so its source reads 0, which is Off.
    EXPECT_EQ (matrix.getSlot (5).source, 0);

    ModulationSourceValues sources;
    sources[Src::Lfo1] = -0.5f;
    sources[Src::Velocity] = 0.5f;
    const auto& offsets = matrix.evaluate (sources);
    // Lfo1 at -0.5 through curve 1 is -0.25, and times 0.5 and the Drive scale of 24 gives -3.
    // Slot 8 routes Velocity 0.5 at amount -1 to Pitch, giving -24.
    EXPECT_FLOAT_EQ (offsets[Dst::Drive], 0.5f * -0.25f * 24.0f);
    EXPECT_FLOAT_EQ (offsets[Dst::Pitch], -0.5f * 48.0f);
    EXPECT_FLOAT_EQ (matrix.getLiveAmount (7), -0.5f);
}

TEST (ModulationMatrixSnapshot, FollowsTheParametersOnlyWhenTaken)
{
    FakeRawParameters parameters;
    parameters.set ("mod2Source", 1.0f);
    parameters.set ("mod2Dest", 14.0f);
    parameters.set ("mod2Amount", 1.0f);

    ModulationMatrix matrix;
    matrix.bind (parameters.lookup());
    matrix.snapshot();
    parameters.set ("mod2Amount", 0.25f);

    ModulationSourceValues sources;
    sources[Src::Velocity] = 1.0f;
    // The changed amount is not seen until the next snapshot, so Resonance gets 1.0 first and 0.25
    // only after snapshot is called again.
    EXPECT_FLOAT_EQ (matrix.evaluate (sources)[Dst::Resonance], 1.0f);
    matrix.snapshot();
    EXPECT_FLOAT_EQ (matrix.evaluate (sources)[Dst::Resonance], 0.25f);
}

// The engine recomputes a setting only where the matrix reports its offset changed: a report
// that misses a change would freeze a modulated setting.
TEST (ModulationMatrixChanges, ReportExactlyTheDestinationsWhoseOffsetMoved)
{
    using kestrix::dsp::destinationSet;

    ModulationMatrix matrix;
    matrix.setSlot (0, slot (Src::ModWheel, Dst::Cutoff, 0.5f));
    matrix.setSlot (1, slot (Src::Lfo1, Dst::Pitch, 0.25f));
    matrix.setSlot (2, slot (Src::AmpEnv, Dst::Amp, 0.5f));

    auto sources = distinctSources();
    (void) matrix.evaluate (sources);
    EXPECT_EQ (matrix.getChangedDestinations(), ~destinationSet ({})) << "new slots change everything";

    (void) matrix.evaluate (sources);
    EXPECT_EQ (matrix.getChangedDestinations(), 0u) << "same sources";

    sources[Src::Key] = 0.1f;
    (void) matrix.evaluate (sources);
    EXPECT_EQ (matrix.getChangedDestinations(), 0u) << "a source no slot reads";

    sources[Src::Lfo1] = 0.75f;
    const auto& offsets = matrix.evaluate (sources);
    // Only Pitch moved. Cutoff keeps its earlier 0.5 × 0.25 × 48 = 6 and is not reported.
    EXPECT_EQ (matrix.getChangedDestinations(), destinationSet ({ Dst::Pitch }));
    EXPECT_FLOAT_EQ (offsets[Dst::Pitch], 0.25f * 0.75f * 48.0f);
    EXPECT_FLOAT_EQ (offsets[Dst::Cutoff], 0.5f * 0.25f * 48.0f);

    sources[Src::AmpEnv] = 0.5f;
    (void) matrix.evaluate (sources);
    EXPECT_EQ (matrix.getChangedDestinations(), destinationSet ({ Dst::Amp })) << "the Amp bit stands for the factor";
    // AmpEnv 0.5 at amount 0.5 gives a factor of 1 - 0.5 × 0.5 = 0.75, reported through the Amp
    // bit.
    EXPECT_FLOAT_EQ (matrix.getOffsets().getAmpFactor(), 0.75f);

    // Changing a slot marks every destination again, and the share that the switched-off slot gave
    // Pitch must be removed.
    matrix.setSlot (1, slot (Src::Off, Dst::Pitch, 0.25f));
    (void) matrix.evaluate (sources);
    EXPECT_EQ (matrix.getChangedDestinations(), ~destinationSet ({}));
    EXPECT_EQ (matrix.getOffsets()[Dst::Pitch], 0.0f) << "a slot switched off leaves no offset behind";
    EXPECT_EQ (matrix.getLiveAmount (1), 0.0f);
}

// Evaluated sample after sample, the matrix applies again only what a moved source reaches; the
// result must still be, bit for bit, what a fresh matrix computes from the same sources, with
// several slots summed on one destination in slot order and two Amp slots multiplied.
TEST (ModulationMatrixChanges, SampleAfterSampleGivesWhatAFreshMatrixGives)
{
    // Cutoff gets two slots, one of them curved, and Amp gets two slots that multiply; the last
    // slot's source lies past the list. Velocity never moves in the loop, so its slots take effect
    // only through the first evaluation.
    const std::array<MatrixSlot, 6> slots { slot (Src::Velocity, Dst::Cutoff, 0.3f),
                                            slot (Src::Lfo1, Dst::Cutoff, -0.7f, 1),
                                            slot (Src::Velocity, Dst::Amp, 0.4f),
                                            slot (Src::AmpEnv, Dst::Amp, -0.6f),
                                            slot (Src::ModWheel, Dst::Drive, 0.9f),
                                            MatrixSlot { numModulationSources + 3, static_cast<int> (Dst::Cutoff), 0.5f, 0 } };

    ModulationMatrix running;
    for (size_t i = 0; i < slots.size(); ++i)
        running.setSlot (static_cast<int> (i), slots[i]);

    auto sources = distinctSources();
    for (int step = 0; step < 24; ++step)
    {
        SCOPED_TRACE (step);
        // Each source moves on its own beat, with steps that round differently.
        if (step % 2 == 0)
            sources[Src::Lfo1] = std::sin (0.37f * static_cast<float> (step));
        if (step % 3 == 0)
            sources[Src::AmpEnv] = 1.0f / (1.0f + 0.1f * static_cast<float> (step));
        if (step % 5 == 0)
            sources[Src::ModWheel] = 0.013f * static_cast<float> (step);

        const auto& offsets = running.evaluate (sources);

        // running keeps its state across steps while fresh is rebuilt each step, so a slot left
        // out of an update shows up as a difference in bits.
        ModulationMatrix fresh;
        for (size_t i = 0; i < slots.size(); ++i)
            fresh.setSlot (static_cast<int> (i), slots[i]);
        const auto& expected = fresh.evaluate (sources);

        for (int d = 0; d < numModulationDestinations; ++d)
        {
            const auto actual = offsets[static_cast<Dst> (d)];
            const auto wanted = expected[static_cast<Dst> (d)];
            // memcmp compares bits, so -0 against +0, or one ulp from a different summing order,
            // fails.
            EXPECT_EQ (std::memcmp (&actual, &wanted, sizeof (float)), 0) << "destination " << d;
        }
        EXPECT_EQ (offsets.getAmpFactor(), expected.getAmpFactor());
        for (int i = 0; i < numMatrixSlots; ++i)
            EXPECT_EQ (running.getLiveAmount (i), fresh.getLiveAmount (i)) << "slot " << i;
    }
}

struct SlotSet
{
    const char* name;
    std::vector<MatrixSlot> slots;
};

std::ostream& operator<< (std::ostream& out, const SlotSet& set)
{
    return out << set.name;
}

class ModulationMatrixSlotSets : public ::testing::TestWithParam<SlotSet>
{
protected:
    static void setSlotsOf (ModulationMatrix& matrix)
    {
        const auto& slots = GetParam().slots;
        for (size_t i = 0; i < slots.size(); ++i)
            matrix.setSlot (static_cast<int> (i), slots[i]);
    }
};

namespace
{
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

// Whichever way the running matrix applies the slots of a moved source, each sample must give
// the offsets, Amp factor and live amounts of a fresh matrix bit for bit, and report exactly the
// destinations whose offset moved.
TEST_P (ModulationMatrixSlotSets, SampleAfterSampleGivesWhatAFreshMatrixGivesAndReportsEachMove)
{
    ModulationMatrix running;
    setSlotsOf (running);
    auto sources = distinctSources();
    // A copy, not a reference, so it keeps the previous step's offsets after running evaluates
    // again.
    ModulationOffsets previous = running.evaluate (sources);

    for (int step = 0; step < 24; ++step)
    {
        SCOPED_TRACE (step);
        if (step % 2 == 0)
            sources[Src::Lfo1] = step % 4 == 0 ? 0.0f : std::sin (0.37f * static_cast<float> (step));
        if (step % 3 == 0)
            sources[Src::AmpEnv] = 1.0f / (1.0f + 0.1f * static_cast<float> (step));
        if (step % 5 == 0)
            sources[Src::ModWheel] = -0.013f * static_cast<float> (step);

        const auto& offsets = running.evaluate (sources);
        ModulationMatrix fresh;
        setSlotsOf (fresh);
        const auto& expected = fresh.evaluate (sources);

        kestrix::dsp::ModulationDestinationSet moved = 0;
        for (int d = 0; d < numModulationDestinations; ++d)
        {
            const auto destination = static_cast<Dst> (d);
            EXPECT_TRUE (sameBits (offsets[destination], expected[destination])) << "destination " << d;
            // The expected report comes from comparing bits with the previous step. Amp's offset
            // is skipped, because its bit stands for the factor, which is compared next.
            if (destination != Dst::Amp && !sameBits (offsets[destination], previous[destination]))
                moved |= kestrix::dsp::ModulationDestinationSet { 1 } << d;
        }
        if (!sameBits (offsets.getAmpFactor(), previous.getAmpFactor()))
            moved |= kestrix::dsp::destinationSet ({ Dst::Amp });

        EXPECT_TRUE (sameBits (offsets.getAmpFactor(), expected.getAmpFactor()));
        EXPECT_EQ (running.getChangedDestinations(), moved);
        for (int i = 0; i < numMatrixSlots; ++i)
            EXPECT_TRUE (sameBits (running.getLiveAmount (i), fresh.getLiveAmount (i))) << "slot " << i;
        previous = offsets;
    }
}

// Each set places slots differently around shared sources and destinations, including source and
// destination indices outside the lists.
INSTANTIATE_TEST_SUITE_P (
    Sets, ModulationMatrixSlotSets,
    ::testing::Values (
        SlotSet { "an offset of its own for each slot", { slot (Src::Lfo1, Dst::Cutoff, -0.2f), slot (Src::AmpEnv, Dst::Drive, 0.7f, 1), slot (Src::ModWheel, Dst::Pitch, -1.0f) } },
        SlotSet { "own offsets beside Amp slots and slots on no destination",
                  { slot (Src::Velocity, Dst::Amp, 0.5f), slot (Src::Lfo1, Dst::Cutoff, 0.3f, 1), MatrixSlot { numModulationSources + 3, static_cast<int> (Dst::Resonance), 0.5f, 0 },
                    MatrixSlot { static_cast<int> (Src::ModWheel), numModulationDestinations + 2, 0.8f, 0 }, slot (Src::AmpEnv, Dst::Amp, -0.6f) } },
        SlotSet { "two slots on one offset beside one of its own", { slot (Src::Lfo1, Dst::Cutoff, 0.3f), slot (Src::ModWheel, Dst::Cutoff, -0.4f, 1), slot (Src::AmpEnv, Dst::Osc1Dcw, 0.9f) } },
        SlotSet { "one source on two offsets of their own", { slot (Src::Lfo1, Dst::Cutoff, 0.3f), slot (Src::Lfo1, Dst::Drive, -0.5f, 1), slot (Src::ModWheel, Dst::Pitch, 0.2f) } },
        SlotSet { "a source read alone beside one read by an Amp slot too",
                  { slot (Src::AmpEnv, Dst::Amp, 0.4f), slot (Src::Lfo1, Dst::Cutoff, -0.7f, 1), slot (Src::AmpEnv, Dst::Drive, 0.6f) } }));

// Held sources are the caller's promise that they stand still: the matrix does not look at
// them, and takes them up again as soon as they are no longer held.
TEST_F (ModulationMatrixTest, HeldSourcesAreNotComparedUntilTheyAreReleased)
{
    matrix.setSlot (0, slot (Src::Velocity, Dst::Cutoff, 0.5f));
    matrix.setSlot (1, slot (Src::Lfo1, Dst::Drive, 0.5f));
    (void) matrix.evaluate (sources);

    // The second argument of evaluate is a mask with one bit per source index, and Velocity's bit
    // tells the matrix not to compare it.
    const auto velocityBit = 1u << static_cast<int> (Src::Velocity);
    sources[Src::Velocity] = 0.1f;
    sources[Src::Lfo1] = 0.2f;
    const auto& offsets = matrix.evaluate (sources, velocityBit);
    EXPECT_EQ (matrix.getChangedDestinations(), kestrix::dsp::destinationSet ({ Dst::Drive }));
    // Cutoff still shows the Velocity of 0.8 it last took, while the unheld Lfo1 moves Drive to
    // 0.5 × 0.2 × 24.
    EXPECT_FLOAT_EQ (offsets[Dst::Cutoff], 0.5f * 0.8f * 48.0f);
    EXPECT_FLOAT_EQ (offsets[Dst::Drive], 0.5f * 0.2f * 24.0f);

    (void) matrix.evaluate (sources);
    // Without the mask, Velocity's move is seen: only Cutoff is reported, now at 0.5 × 0.1 × 48.
    EXPECT_EQ (matrix.getChangedDestinations(), kestrix::dsp::destinationSet ({ Dst::Cutoff }));
    EXPECT_FLOAT_EQ (matrix.getOffsets()[Dst::Cutoff], 0.5f * 0.1f * 48.0f);
}
