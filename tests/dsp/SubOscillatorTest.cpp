#include "dsp/SubOscillator.h"

#include "VoiceBlockMeasurements.h"
#include "dsp/PdWaveform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kestrix::dsp
{
namespace
{
using namespace blocktest;

constexpr double sampleRate = 88200.0;
constexpr float twoPi = 6.28318531f;

std::vector<float> render (SubOscillator& sub, size_t numSamples)
{
    std::vector<float> out (numSamples);
    for (auto& sample : out)
        sample = sub.tick();
    return out;
}

class SubOscillatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sub.prepare (sampleRate);
        sub.setFrequency (55.0f);
    }

    SubOscillator sub;
};

TEST_F (SubOscillatorTest, SineModePlaysASineAtItsFrequency)
{
    const auto out = render (sub, 20000);
    const auto increment = 55.0f / (float) sampleRate;
    auto phase = 0.0f;
    for (size_t i = 0; i < out.size(); ++i)
    {
        ASSERT_NEAR (out[i], std::sin (twoPi * phase), 1.0e-4f) << "sample " << i;
        phase += increment;
        phase -= std::floor (phase);
    }
}

TEST_F (SubOscillatorTest, PhaseDistortionModePlaysTheShapeAtItsDcwAndGain)
{
    for (const auto wave : { sawWave, resPulseWave, pwmWave })
    {
        SubOscillator pd;
        pd.prepare (sampleRate);
        pd.setMode (SubOscillator::phaseDistortionMode);
        pd.setWave (wave);
        pd.setDcw (0.6f);
        pd.setFrequency (110.0f);

        for (int i = 0; i < 5000; ++i)
        {
            const auto phase = pd.getPhase();
            ASSERT_NEAR (pd.tick(), pdWaveform (wave, phase, 0.6f, voiceResonanceFactor) * waveGain (wave), 1.0e-6f)
                << "wave " << wave << " sample " << i;
        }
    }
}

TEST_F (SubOscillatorTest, PhaseResetFadesFromTheOldPhase)
{
    (void) render (sub, 400); // phase about 0.25: the sine's peak
    SubOscillator untouched;
    untouched.prepare (sampleRate);
    untouched.setFrequency (55.0f);
    (void) render (untouched, 400);

    sub.resetPhase();
    const auto out = render (sub, 441);
    EXPECT_NEAR (out[0], untouched.tick(), 1.0e-6f) << "the fade starts where the old phase was";
    EXPECT_LE (largestStep (out, 1, out.size()), 0.01);

    // After 5 ms it plays from phase 0 alone.
    SubOscillator fromZero;
    fromZero.prepare (sampleRate);
    fromZero.setFrequency (55.0f);
    (void) render (fromZero, 441);
    for (int i = 0; i < 1000; ++i)
        ASSERT_NEAR (sub.tick(), fromZero.tick(), 1.0e-5f) << "sample " << i;
}

TEST_F (SubOscillatorTest, NegativeFrequenciesWrapDownwards)
{
    sub.setMode (SubOscillator::phaseDistortionMode);
    sub.setWave (resSawWave);
    sub.setDcw (1.0f);
    sub.setFrequency (-41.0f);
    const auto out = render (sub, 10 * (size_t) sampleRate);
    EXPECT_LE (peakMagnitude (out, 0, out.size()), waveGain (resSawWave) * 1.0001f);
    EXPECT_TRUE (sub.getPhase() >= 0.0f && sub.getPhase() < 1.0f);
}

TEST_F (SubOscillatorTest, PrepareRestartsFromPhaseZero)
{
    (void) render (sub, 1234);
    sub.prepare (sampleRate);
    EXPECT_EQ (sub.getPhase(), 0.0f);
    EXPECT_EQ (sub.tick(), 0.0f) << "nothing plays until a frequency is set again";
}
} // namespace
} // namespace kestrix::dsp
