#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

using namespace kestrix::test;

namespace
{

// The voice's 2x half-band IIR oversampler, whose latency the engine reports truncated.
int oversamplerLatency()
{
    juce::dsp::Oversampling<float> oversampler (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    return (int) oversampler.getLatencyInSamples();
}

} // namespace

TEST (EngineOutput, EverySupportedRateRendersTheNoteInTuneAndReportsTheLatency)
{
    for (const auto rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        EngineRig rig (rate);
        rig.noteOn (69, 127);
        rig.renderSeconds (0.5);

        EXPECT_TRUE (allFinite (rig.left) && allFinite (rig.right));
        const auto from = (size_t) rig.samples (0.1);
        EXPECT_NEAR (centsBetween (measureFrequency (rig.left, from, rig.position(), rate), 440.0), 0.0, 0.5);
        EXPECT_NEAR (peakOf (rig.left, from, rig.position()), 0.501f, 0.01f); // -6 dB output, full velocity
        EXPECT_EQ (rig.processor.getLatencySamples(), oversamplerLatency());
        EXPECT_EQ (rig.processor.engine.getLatencySamples(), oversamplerLatency());
    }
}

// A stereo voice (reese spread, mono-low on) on a one-channel bus.
TEST (EngineOutput, MonoBusGetsTheSumOfBothSidesTimesPointSevenOhSeven)
{
    auto play = [] (int channels)
    {
        EngineRig rig (48000.0, 512, channels);
        rig.set ("osc2Level", 0.0f);
        rig.set ("reeseSpread", 1.0f);
        rig.set ("osc2Detune", 20.0f);
        rig.set ("noiseLevel", -30.0f);
        rig.set ("noiseRouting", 0.5f);
        rig.noteOn (40);
        rig.renderSeconds (0.5);
        return std::make_pair (rig.left, rig.right);
    };

    const auto [left, right] = play (2);
    const auto mono = play (1).first;
    ASSERT_GT (rmsOf (left, 0, left.size()), 0.01);

    double sideEnergy = 0.0;
    for (size_t i = 0; i < left.size(); ++i)
    {
        sideEnergy += std::abs (left[i] - right[i]);
        ASSERT_EQ (mono[i], (left[i] + right[i]) * 0.7071068f) << "at sample " << i;
    }
    EXPECT_GT (sideEnergy, 1.0) << "the voice must be stereo for the test to mean anything";
}

TEST (EngineOutput, IdleEngineLeavesTheBufferUntouched)
{
    EngineRig rig;
    auto& engine = rig.processor.engine;
    juce::AudioBuffer<float> buffer (2, 256);

    auto renderIntoMarkedBuffer = [&]
    {
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.25f, 256);
        engine.render (buffer, 0, 256);
        return buffer.findMinMax (0, 0, 256) == juce::Range<float> (0.25f, 0.25f) && buffer.findMinMax (1, 0, 256) == juce::Range<float> (0.25f, 0.25f);
    };

    EXPECT_TRUE (renderIntoMarkedBuffer()) << "right after prepare";

    rig.noteOn (60);
    rig.renderSeconds (0.1);
    rig.noteOff (60);
    rig.renderSeconds (0.5);
    EXPECT_FALSE (engine.isSounding());
    EXPECT_TRUE (renderIntoMarkedBuffer()) << "after the note's release";
}

TEST (EngineOutput, ReleaseEndsInExactSilence)
{
    EngineRig rig;
    rig.noteOn (60);
    rig.renderSeconds (0.3);
    rig.noteOff (60);
    rig.renderSeconds (0.18); // the init preset's release
    const auto releaseEnd = rig.position();
    rig.renderSeconds (0.5);

    EXPECT_GT (peakOf (rig.left, releaseEnd - (size_t) rig.samples (0.1), releaseEnd), 0.0f);
    EXPECT_EQ (peakOf (rig.left, releaseEnd + 2, rig.position()), 0.0f);
    EXPECT_EQ (peakOf (rig.right, releaseEnd + 2, rig.position()), 0.0f);
}

// The first 3 ms of a note from silence rise along a smoothstep, below the amplitude envelope's
// own (1 ms) attack.
TEST (EngineOutput, NoteFromSilenceFadesInOverThreeMilliseconds)
{
    EngineRig rig;
    rig.set ("ampAttack", 0.001f);
    rig.noteOn (69, 127);
    rig.renderSeconds (0.1);

    EXPECT_EQ (rig.left[0], 0.0f);
    const auto steady = peakOf (rig.left, (size_t) rig.samples (0.05), rig.position());
    const auto fadeLength = rig.samples (0.003);
    for (int i = 1; i < fadeLength; i += 8)
    {
        const auto t = std::min (1.0f, (float) (i + 4) / (float) fadeLength); // the oversampler delays by a few samples
        EXPECT_LE (std::abs (rig.left[(size_t) i]), steady * (3.0f - 2.0f * t) * t * t + 1.0e-3f) << "at sample " << i;
    }
}

TEST (EngineOutput, SmallPreparedBlocksStillRenderInChunksOfSixtyFour)
{
    auto play = [] (int preparedBlock)
    {
        EngineRig rig (48000.0, 64);
        rig.processor.prepareToPlay (48000.0, preparedBlock);
        rig.noteOn (60);
        rig.renderSeconds (0.2);
        return rig.left;
    };

    EXPECT_TRUE (play (16) == play (64));
}

TEST (EngineOutput, LiveModulationShowsEachSlotsAppliedAmount)
{
    EngineRig rig;
    rig.set ("mod2Source", 2.0f); // key
    rig.set ("mod2Dest", 1.0f);   // cutoff
    rig.set ("mod2Amount", -0.5f);
    rig.noteOn (64, 100);
    rig.renderSeconds (0.05);

    const auto& engine = rig.processor.engine;
    EXPECT_FLOAT_EQ (engine.getLiveModulation (0), 0.4f * 100.0f / 127.0f); // the init preset's velocity to amp
    EXPECT_FLOAT_EQ (engine.getLiveModulation (1), -0.5f * 64.0f * 0.007874016f);
    for (int slot = 2; slot < 8; ++slot)
        EXPECT_EQ (engine.getLiveModulation (slot), 0.0f);
    EXPECT_EQ (engine.getLiveModulation (8), 0.0f);
    EXPECT_EQ (engine.getLiveModulation (-1), 0.0f);
}

// The sources that hold for a note are taken again at every note-on, a legato one included.
TEST (EngineOutput, LiveModulationFollowsTheSourcesOfEachNote)
{
    EngineRig rig;
    rig.set ("mod2Source", 2.0f); // key
    rig.set ("mod2Dest", 1.0f);   // cutoff
    rig.set ("mod2Amount", -0.5f);
    rig.set ("mod3Source", 10.0f); // note random
    rig.set ("mod3Dest", 14.0f);   // resonance
    rig.set ("mod3Amount", 1.0f);
    const auto& engine = rig.processor.engine;

    rig.noteOn (64, 100);
    rig.renderSeconds (0.05);
    const auto firstRandom = engine.getLiveModulation (2);

    rig.noteOn (40, 50);
    rig.renderSeconds (0.05);
    EXPECT_FLOAT_EQ (engine.getLiveModulation (0), 0.4f * 50.0f / 127.0f); // the init preset's velocity to amp
    EXPECT_FLOAT_EQ (engine.getLiveModulation (1), -0.5f * 40.0f * 0.007874016f);
    const auto secondRandom = engine.getLiveModulation (2);
    EXPECT_NE (secondRandom, firstRandom);
    EXPECT_LE (std::abs (secondRandom), 1.0f);
}

// With the reese lock on, oscillator 2 plays oscillator 1's wave whatever its own says.
TEST (EngineOutput, ReeseLockMakesOscillatorTwoFollowOscillatorOne)
{
    auto play = [] (float osc2Wave, bool locked)
    {
        EngineRig rig;
        rig.set ("osc2Level", 0.0f);
        rig.set ("osc1DcwDepth", 0.5f);
        rig.set ("osc2DcwDepth", 0.5f);
        rig.set ("osc2Wave", osc2Wave);
        rig.set ("reeseLock", locked ? 1.0f : 0.0f);
        rig.noteOn (50);
        rig.renderSeconds (0.2);
        return rig.left;
    };

    EXPECT_TRUE (play (7.0f, true) == play (0.0f, false));
    EXPECT_FALSE (play (7.0f, false) == play (0.0f, false));
}

// A parameter that arrives as NaN (a host may send one) drives the filter's state out of the
// float range; the voice drops that chunk instead of passing it on and sounds again once the
// value is good.
TEST (EngineOutput, NonFiniteStateIsDroppedAndTheVoiceRecovers)
{
    EngineRig rig;
    auto* resonance = rig.processor.parameters.getRawParameterValue ("filterReso");
    rig.noteOn (48);
    rig.renderSeconds (0.1);
    resonance->store (std::numeric_limits<float>::quiet_NaN());
    rig.renderSeconds (0.2);
    resonance->store (0.0f);
    rig.renderSeconds (0.2);

    EXPECT_TRUE (allFinite (rig.left) && allFinite (rig.right));
    EXPECT_GT (peakOf (rig.left, rig.position() - (size_t) rig.samples (0.1), rig.position()), 0.3f);
}

// Every stage at its extreme: full resonance, full feedback in both positions, full drive with
// make-up, three-band drive at full amount, for a low and a high note.
TEST (EngineOutput, ExtremeSettingsStayFiniteAndBounded)
{
    for (const auto filterModel : { 0.0f, 1.0f, 2.0f, 3.0f })
        for (const auto feedbackPosition : { 0.0f, 1.0f })
        {
            SCOPED_TRACE (juce::String (filterModel) + " " + juce::String (feedbackPosition));
            EngineRig rig;
            for (const auto& [id, value] : std::vector<std::pair<const char*, float>>{
                     { "filterModel", filterModel }, { "filterReso", 1.0f }, { "filterCutoff", 400.0f }, { "feedbackAmount", 1.0f }, { "feedbackPosition", feedbackPosition }, { "drive", 24.0f }, { "driveAutoMakeup", 1.0f }, { "driveGain", 24.0f }, { "driveMode", 2.0f }, { "mbdEnable", 1.0f }, { "mbdLowAmount", 24.0f }, { "mbdMidAmount", 24.0f }, { "mbdHighAmount", 24.0f }, { "outputGain", 6.0f }, { "subLevel", 0.0f }, { "noiseLevel", 0.0f }, { "postEqEnable", 1.0f }, { "postEqTilt", 12.0f } })
                rig.set (id, value);
            rig.noteOn (24);
            rig.renderSeconds (1.0);
            rig.noteOn (96);
            rig.renderSeconds (1.0);

            EXPECT_TRUE (allFinite (rig.left) && allFinite (rig.right));
            EXPECT_LT (peakOf (rig.left, 0, rig.position()), 100.0f);
        }
}

// In ring mode the oscillators multiply: 6 dB off either level takes 6 dB off the product.
TEST (EngineOutput, RingModeMultipliesTheOscillatorLevels)
{
    auto ringLevel = [] (float osc1Level)
    {
        EngineRig rig;
        rig.set ("mode", 1.0f);
        rig.set ("osc1Level", osc1Level);
        rig.set ("osc2Level", 0.0f);
        rig.set ("osc2Semitone", 7.0f);
        rig.noteOn (57);
        rig.renderSeconds (0.5);
        return rmsOf (rig.left, (size_t) rig.samples (0.1), rig.position());
    };

    EXPECT_NEAR (20.0 * std::log10 (ringLevel (-6.0f) / ringLevel (0.0f)), -6.0, 0.05);
}

// Routed after the filter, the whole sub bypasses the drive/filter block whatever its send says.
TEST (EngineOutput, SubRoutedAfterTheFilterIgnoresItsSend)
{
    auto play = [] (float routing, float send)
    {
        EngineRig rig;
        rig.set ("subLevel", 0.0f);
        rig.set ("filterCutoff", 200.0f);
        rig.set ("drive", 12.0f);
        rig.set ("subRouting", routing);
        rig.set ("subDriveSend", send);
        rig.noteOn (45);
        rig.renderSeconds (0.3);
        return rig.left;
    };

    EXPECT_TRUE (play (1.0f, 0.3f) == play (1.0f, 1.0f));
    EXPECT_FALSE (play (0.0f, 0.3f) == play (0.0f, 1.0f));
}
