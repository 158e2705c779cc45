/*
 * Tests SmoothedDestinations, which converts bound raw parameters and the voice control inputs
 * into targets held to their ranges, and ramps each destination's current value toward its target
 * over a ramp length fixed by the rate. prepare reads the targets and jumps the current values to
 * them; updateTargets rereads the parameters and controls and starts a ramp wherever a target
 * changed; next advances only the destination it reads by one sample. Linear values move in equal
 * steps and frequencies in equal ratios. Further tests cover the conversions and clamps, the
 * defaults for unset parameters, snapForNoteStart, and advancing the filter envelope values a
 * chunk at a time.
 */
#include "FakeRawParameters.h"

#include <dsp/SmoothedDestinations.h>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <ostream>

using kestrix::dsp::numSmoothedDestinations;
using kestrix::dsp::SmoothedDestination;
using kestrix::dsp::SmoothedDestinations;
using kestrix::dsp::VoiceControlInputs;
using Sd = SmoothedDestination;

namespace
{
// Reads a value the given number of times, advancing it as the render loop does.
void advance (SmoothedDestinations& values, Sd destination, int samples)
{
    // The value next returns is discarded; only the advance of the ramp matters here.
    for (int i = 0; i < samples; ++i)
        static_cast<void> (values.next (destination));
}

// Advances a value until it stops ramping; returns the number of samples taken.
int samplesToArrive (SmoothedDestinations& values, Sd destination)
{
    int samples = 0;
    // The million-sample cap turns a ramp that never ends into a wrong count rather than a hung
    // test.
    while (values.isRamping (destination) && samples < 1'000'000)
    {
        advance (values, destination, 1);
        ++samples;
    }
    return samples;
}
} // namespace

class SmoothedDestinationsTest : public ::testing::Test
{
protected:
    void prepare (double rate = 44100.0)
    {
        // The fake parameters must be bound before prepare, since prepare reads them to set
        // targets and jumps straight to them.
        values.bind (parameters.lookup());
        values.prepare (rate, controls);
    }

    struct Move
    {
        const char* id;
        float from, to;
    };

    // Prepares with each parameter at its first value, then takes the second values as the new
    // targets: every value that changes starts to ramp.
    void prepareThenMove (std::initializer_list<Move> moves)
    {
        // The starting values must be set before prepare so that the current values begin there;
        // the new targets only take effect at updateTargets.
        for (const auto& move : moves)
            parameters.set (move.id, move.from);
        prepare();
        for (const auto& move : moves)
            parameters.set (move.id, move.to);
        values.updateTargets (controls);
    }

    FakeRawParameters parameters;
    VoiceControlInputs controls;
    SmoothedDestinations values;
};

struct RampLengthCase
{
    double rate;
    int samples;
};

class SmoothedDestinationsRampLength : public SmoothedDestinationsTest, public ::testing::WithParamInterface<RampLengthCase>
{
};

// floor(0.005 x rate) host samples for every value, linear or multiplicative.
TEST_P (SmoothedDestinationsRampLength, IsFiveMillisecondsRoundedDown)
{
    parameters.set ("drive", 0.0f);
    parameters.set ("filterCutoff", 100.0f);
    prepare (GetParam().rate);
    // For example, 44390 x 0.005 = 221.95 floors to 221, and 199 x 0.005 = 0.995 floors to 0,
    // which means no ramp: samplesToArrive returns 0 and the value is already at its target.
    EXPECT_EQ (values.getRampLengthSamples(), GetParam().samples);

    parameters.set ("drive", 12.0f);
    parameters.set ("filterCutoff", 10000.0f);
    values.updateTargets (controls);
    EXPECT_EQ (samplesToArrive (values, Sd::Drive), GetParam().samples);
    EXPECT_EQ (samplesToArrive (values, Sd::FilterCutoff), GetParam().samples);
    // Exact equality: the last step of a ramp lands on the target itself, not merely near it.
    EXPECT_EQ (values.current (Sd::Drive), 12.0f);
    EXPECT_EQ (values.current (Sd::FilterCutoff), 10000.0f);
}

INSTANTIATE_TEST_SUITE_P (Rates, SmoothedDestinationsRampLength,
                          ::testing::Values (RampLengthCase{ 44100.0, 220 }, RampLengthCase{ 48000.0, 240 },
                                             RampLengthCase{ 88200.0, 441 }, RampLengthCase{ 96000.0, 480 },
                                             RampLengthCase{ 22050.0, 110 }, RampLengthCase{ 11025.0, 55 },
                                             RampLengthCase{ 44390.0, 221 }, RampLengthCase{ 199.0, 0 }));

TEST_F (SmoothedDestinationsTest, LinearValuesMoveInEqualSteps)
{
    prepareThenMove ({ { "osc2Detune", 0.0f, 22.0f } });

    // A move of 22 over 220 samples is 0.1 per sample, and the first read already takes the first
    // step.
    for (int i = 1; i <= 220; ++i)
        ASSERT_NEAR (values.next (Sd::Osc2Detune), 0.1f * static_cast<float> (i), 1.0e-4f) << "sample " << i;
    // Once the ramp has ended, next returns exactly the target.
    EXPECT_EQ (values.next (Sd::Osc2Detune), 22.0f);
}

class SmoothedDestinationsGeometric : public SmoothedDestinationsTest, public ::testing::WithParamInterface<std::pair<const char*, Sd>>
{
};

// A jump from 100 Hz to 10 kHz passes 1 kHz half way, as the ear expects.
TEST_P (SmoothedDestinationsGeometric, FrequenciesMoveInEqualRatios)
{
    const auto [id, destination] = GetParam();
    prepareThenMove ({ { id, 100.0f, 10000.0f } });
    // The start and end are read back instead of assumed, because conversion may clamp them; for
    // instance, mbdLowCross holds 10000 down to 600.
    const auto start = values.current (destination);
    const auto end = values.target (destination);

    // 110 samples is half of the 220-sample ramp at 44100 Hz, where the value must sit at the
    // geometric midpoint; from 100 to 10000, that is 1000.
    advance (values, destination, 110);
    EXPECT_NEAR (values.current (destination), std::sqrt (start * end), std::sqrt (start * end) * 1.0e-4f);
    EXPECT_EQ (samplesToArrive (values, destination), 110);
    EXPECT_EQ (values.current (destination), end);
}

INSTANTIATE_TEST_SUITE_P (Frequencies, SmoothedDestinationsGeometric,
                          ::testing::Values (std::pair{ "filterCutoff", Sd::FilterCutoff }, std::pair{ "mbdLowCross", Sd::MbdLowCross },
                                             std::pair{ "mbdHighCross", Sd::MbdHighCross },
                                             std::pair{ "postEqNotchHz", Sd::PostEqNotchHz }));

struct TargetCase
{
    const char* id;
    float raw;
    Sd destination;
    float target;
};

std::ostream& operator<< (std::ostream& out, const TargetCase& c)
{
    return out << c.id << " = " << c.raw;
}

class SmoothedDestinationsTarget : public SmoothedDestinationsTest, public ::testing::WithParamInterface<TargetCase>
{
};

TEST_P (SmoothedDestinationsTarget, IsTheParameterConvertedAndHeldToItsRange)
{
    const auto& c = GetParam();
    parameters.set (c.id, c.raw);
    prepare();
    // The tolerance is relative, so a target of 0 must match exactly. The cases show dB levels
    // converting to gain (-6 dB gives 0.501), -90 dB muting every level except the sub, whose
    // floor lies below -100 dB, and filterEnabled switching on only above 0.5.
    EXPECT_NEAR (values.target (c.destination), c.target, std::abs (c.target) * 1.0e-6f) << c.id;
    // After prepare, current and target are equal; no ramp runs from an earlier state.
    EXPECT_EQ (values.current (c.destination), values.target (c.destination)) << "prepare jumps to the target";
}

INSTANTIATE_TEST_SUITE_P (
    Parameters, SmoothedDestinationsTarget,
    ::testing::Values (
        TargetCase{ "osc1Level", -6.0f, Sd::Osc1Level, 0.50118723f }, TargetCase{ "osc1Level", 6.0f, Sd::Osc1Level, 1.9952623f },
        TargetCase{ "osc2Level", -90.0f, Sd::Osc2Level, 0.0f }, TargetCase{ "osc2Level", -60.0f, Sd::Osc2Level, 0.001f },
        TargetCase{ "subLevel", -100.0f, Sd::SubLevel, 1.0e-5f }, // the sub reaches below -90 dB
        TargetCase{ "subLevel", -110.0f, Sd::SubLevel, 0.0f }, TargetCase{ "outputGain", -6.0f, Sd::OutputGain, 0.50118723f },
        TargetCase{ "noiseLevel", -90.0f, Sd::NoiseLevel, 0.0f }, TargetCase{ "driveGain", 24.0f, Sd::DriveGain, 15.848932f },
        TargetCase{ "drive", 30.0f, Sd::Drive, 30.0f }, TargetCase{ "osc2Detune", -100.0f, Sd::Osc2Detune, -100.0f },
        TargetCase{ "osc2DetuneHz", 15.0f, Sd::Osc2DetuneHz, 15.0f },
        TargetCase{ "filterEnvAmount", -48.0f, Sd::FilterEnvAmount, -48.0f },
        TargetCase{ "stereoWidth", 1.5f, Sd::StereoWidth, 1.0f }, TargetCase{ "osc1DcwDepth", -0.5f, Sd::Osc1DcwDepth, 0.0f },
        TargetCase{ "oscDrift", 0.3f, Sd::OscDrift, 0.3f }, TargetCase{ "filterCutoff", 5.0f, Sd::FilterCutoff, 20.0f },
        TargetCase{ "filterCutoff", 25000.0f, Sd::FilterCutoff, 20000.0f }, TargetCase{ "lfo1Rate", 0.01f, Sd::Lfo1Rate, 0.05f },
        TargetCase{ "lfo1Rate", 25.0f, Sd::Lfo1Rate, 20.0f }, TargetCase{ "lfo1Phase", -200.0f, Sd::Lfo1Phase, -180.0f },
        TargetCase{ "osc1PulseWidth", 0.01f, Sd::Osc1PulseWidth, 0.05f },
        TargetCase{ "osc2PulseWidth", 0.99f, Sd::Osc2PulseWidth, 0.95f }, TargetCase{ "filterEnabled", 0.6f, Sd::FilterEnabled, 1.0f },
        TargetCase{ "filterEnabled", 0.5f, Sd::FilterEnabled, 0.0f }, TargetCase{ "monoLowEnabled", 0.0f, Sd::MonoLowEnabled, 0.0f },
        TargetCase{ "monoLowFreq", 20.0f, Sd::MonoLowFreq, 40.0f }, TargetCase{ "reeseBeat", 25.0f, Sd::ReeseBeat, 20.0f },
        TargetCase{ "feedbackTone", 20000.0f, Sd::FeedbackTone, 12000.0f },
        TargetCase{ "mbdLowAmount", 30.0f, Sd::MbdLowAmount, 24.0f }, TargetCase{ "mbdLowCross", 1000.0f, Sd::MbdLowCross, 600.0f },
        TargetCase{ "mbdHighCross", 100.0f, Sd::MbdHighCross, 800.0f }, TargetCase{ "modFxRate", 10.0f, Sd::ModFxRate, 8.0f },
        TargetCase{ "modFxFeedback", 1.0f, Sd::ModFxFeedback, 0.95f }, TargetCase{ "postEqTilt", -20.0f, Sd::PostEqTilt, -12.0f },
        TargetCase{ "postEqNotchHz", 9000.0f, Sd::PostEqNotchHz, 8000.0f },
        TargetCase{ "filterAttack", 5.0f, Sd::FilterAttack, 4.0f }, TargetCase{ "filterSustain", 1.2f, Sd::FilterSustain, 1.0f },
        TargetCase{ "filterRelease", 0.7f, Sd::FilterRelease, 0.7f }));

TEST_F (SmoothedDestinationsTest, OscillatorPitchIsSemitonesPlusCents)
{
    parameters.set ("osc1Semitone", 7.0f);
    parameters.set ("osc1Fine", -30.0f);
    parameters.set ("osc2Semitone", -12.0f);
    prepare();
    // 7 semitones plus -30 cents gives 6.7 semitones.
    EXPECT_FLOAT_EQ (values.target (Sd::Osc1Pitch), 6.7f);
    EXPECT_FLOAT_EQ (values.target (Sd::Osc2Pitch), -12.0f);
}

TEST_F (SmoothedDestinationsTest, ControlInputsAreSmoothedLikeParameters)
{
    prepare();
    // The three control inputs set, in order, the ModWheel, Aftertouch and PitchBend targets, as
    // the checks below show.
    controls = { 0.5f, 0.25f, -2.0f };
    values.updateTargets (controls);
    EXPECT_EQ (values.target (Sd::ModWheel), 0.5f);
    EXPECT_EQ (values.target (Sd::Aftertouch), 0.25f);
    EXPECT_EQ (values.target (Sd::PitchBend), -2.0f);
    // The control inputs ramp over the same 220 samples as the parameters do at 44100 Hz.
    EXPECT_EQ (samplesToArrive (values, Sd::PitchBend), 220);
}

struct MissingCase
{
    Sd destination;
    float target;
};

std::ostream& operator<< (std::ostream& out, const MissingCase& c)
{
    return out << "smoothed value " << static_cast<int> (c.destination);
}

class SmoothedDestinationsMissing : public SmoothedDestinationsTest, public ::testing::WithParamInterface<MissingCase>
{
};

TEST_P (SmoothedDestinationsMissing, ReadsTheDefaultTheVoiceNeeds)
{
    prepare();
    // An unset parameter takes the default given in these cases; the others read 0 and then
    // convert, so 0 dB gives a level of 1 and a cutoff of 0 is held to 20 Hz.
    EXPECT_FLOAT_EQ (values.target (GetParam().destination), GetParam().target);
}

INSTANTIATE_TEST_SUITE_P (
    Defaults, SmoothedDestinationsMissing,
    ::testing::Values (MissingCase{ Sd::SubDriveSend, 1.0f }, MissingCase{ Sd::MonoLowEnabled, 1.0f },
                       MissingCase{ Sd::MonoLowFreq, 120.0f }, MissingCase{ Sd::PhaseMix, 0.5f }, MissingCase{ Sd::PhaseNotch, 1.0f },
                       MissingCase{ Sd::FeedbackTone, 2500.0f }, MissingCase{ Sd::MbdMix, 1.0f },
                       MissingCase{ Sd::MbdLowCross, 200.0f }, MissingCase{ Sd::MbdHighCross, 2200.0f },
                       MissingCase{ Sd::ModFxRate, 0.6f }, MissingCase{ Sd::ModFxDepth, 0.5f }, MissingCase{ Sd::ModFxMix, 0.5f },
                       MissingCase{ Sd::PostEqNotchHz, 800.0f }, MissingCase{ Sd::FilterAttack, 0.005f },
                       MissingCase{ Sd::FilterDecay, 0.5f }, MissingCase{ Sd::FilterSustain, 0.6f },
                       MissingCase{ Sd::FilterRelease, 0.3f },
                       // Everything else reads 0, then converts.
                       MissingCase{ Sd::Drive, 0.0f }, MissingCase{ Sd::DriveMix, 0.0f }, MissingCase{ Sd::FilterEnabled, 0.0f },
                       MissingCase{ Sd::Osc1Level, 1.0f }, MissingCase{ Sd::FilterCutoff, 20.0f },
                       MissingCase{ Sd::Lfo1Rate, 0.05f }, MissingCase{ Sd::Osc1PulseWidth, 0.05f },
                       MissingCase{ Sd::Osc2Pitch, 0.0f }));

TEST_F (SmoothedDestinationsTest, AnUnchangedTargetLeavesItsRampRunning)
{
    prepareThenMove ({ { "reeseSpread", 0.0f, 1.0f } });
    advance (values, Sd::ReeseSpread, 100);

    // Rereading an unchanged target does not restart the ramp: 100 of its 220 samples are used, so
    // 120 remain.
    values.updateTargets (controls);
    EXPECT_EQ (samplesToArrive (values, Sd::ReeseSpread), 120);
}

TEST_F (SmoothedDestinationsTest, ANewTargetRampsFromWhereTheValueIs)
{
    prepareThenMove ({ { "pdMorphAmount", 0.0f, 1.0f } });
    advance (values, Sd::PdMorphAmount, 110);

    parameters.set ("pdMorphAmount", 0.0f);
    values.updateTargets (controls);
    // The value is 0.5 at the halfway point; the new ramp back to 0 takes 220 steps of 0.5/220
    // starting from there, and this read is the first of them, leaving 219.
    EXPECT_NEAR (values.next (Sd::PdMorphAmount), 0.5f - 0.5f / 220.0f, 1.0e-5f);
    EXPECT_EQ (samplesToArrive (values, Sd::PdMorphAmount), 219);
}

TEST_F (SmoothedDestinationsTest, AValueAdvancesOnlyWhereItIsRead)
{
    prepareThenMove ({ { "osc1DcwDepth", 0.0f, 1.0f }, { "osc2DcwDepth", 0.0f, 1.0f } });

    // Only Osc1DcwDepth is read, so Osc2DcwDepth remains at 0 with its full ramp still ahead.
    advance (values, Sd::Osc1DcwDepth, 220);
    EXPECT_EQ (values.current (Sd::Osc1DcwDepth), 1.0f);
    EXPECT_EQ (values.current (Sd::Osc2DcwDepth), 0.0f);
    EXPECT_EQ (samplesToArrive (values, Sd::Osc2DcwDepth), 220);
}

TEST_F (SmoothedDestinationsTest, ANoteFromSilenceSnapsAllButTheCrossoversAndTheNotch)
{
    prepareThenMove ({ { "filterCutoff", 200.0f, 8000.0f },
                       { "mbdLowCross", 100.0f, 400.0f },
                       { "mbdHighCross", 1000.0f, 4000.0f },
                       { "postEqNotchHz", 100.0f, 4000.0f },
                       { "outputGain", -60.0f, 0.0f } });
    // Every destination jumps to its target except the two crossovers and the notch, which keep
    // ramping; outputGain's target of 0 dB reads as a gain of 1.
    values.snapForNoteStart();

    EXPECT_EQ (values.current (Sd::FilterCutoff), 8000.0f);
    EXPECT_EQ (values.current (Sd::OutputGain), 1.0f);
    for (int d = 0; d < numSmoothedDestinations; ++d)
    {
        const auto destination = static_cast<Sd> (d);
        const auto keepsRamping = destination == Sd::MbdLowCross || destination == Sd::MbdHighCross || destination == Sd::PostEqNotchHz;
        EXPECT_EQ (values.isRamping (destination), keepsRamping) << "value " << d;
    }
}

TEST_F (SmoothedDestinationsTest, TheFilterEnvelopeAdvancesAChunkAtATime)
{
    prepareThenMove ({ { "filterAttack", 0.0f, 2.2f },
                       { "filterDecay", 0.0f, 4.0f },
                       { "filterSustain", 0.0f, 1.0f },
                       { "filterRelease", 0.0f, 1.1f },
                       { "drive", 0.0f, 22.0f } });

    // 110 of the 220 samples brings each filter envelope value halfway, for example an attack from
    // 0 to 2.2 reaches 1.1, while drive, which is not advanced, stays at 0.
    values.advanceFilterEnvelope (110);
    EXPECT_NEAR (values.current (Sd::FilterAttack), 1.1f, 1.0e-5f);
    EXPECT_NEAR (values.current (Sd::FilterDecay), 2.0f, 1.0e-5f);
    EXPECT_NEAR (values.current (Sd::FilterSustain), 0.5f, 1.0e-5f);
    EXPECT_NEAR (values.current (Sd::FilterRelease), 0.55f, 1.0e-5f);
    EXPECT_EQ (values.current (Sd::Drive), 0.0f) << "only the filter envelope moves";

    // 200 samples exceeds the 110 left in the ramp, so the values stop exactly on their targets
    // and the ramps end.
    values.advanceFilterEnvelope (200);
    EXPECT_EQ (values.current (Sd::FilterAttack), 2.2f);
    EXPECT_FALSE (values.isRamping (Sd::FilterRelease));
}

TEST_F (SmoothedDestinationsTest, PreparingAgainJumpsToTheCurrentTargets)
{
    prepareThenMove ({ { "noiseRouting", 0.0f, 0.75f } });
    advance (values, Sd::NoiseRouting, 1);

    // Preparing again at 48000 Hz jumps to the current target mid-ramp and recomputes the ramp
    // length as floor(0.005 x 48000) = 240.
    values.prepare (48000.0, controls);
    EXPECT_EQ (values.current (Sd::NoiseRouting), 0.75f);
    EXPECT_FALSE (values.isRamping (Sd::NoiseRouting));
    EXPECT_EQ (values.getRampLengthSamples(), 240);
}
