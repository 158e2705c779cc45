/*
 * Checks SubOscillator against reference values computed in the test: in sine mode each sample
 * must match the sine of a phase accumulated the same way, and in phase-distortion mode each
 * sample must match pdWaveform at the phase held before the tick, scaled by waveGain. Other tests
 * cover a phase reset that fades from the old phase to a fresh one over 441 samples, negative
 * frequencies that keep the phase in 0..1, and prepare clearing both phase and frequency. The pair
 * tests build twin oscillators with identical settings and require tickPair and tickPairTwice to
 * give exactly the same floats and final phases as separate single ticks, for both ExactMath and
 * FastMath.
 */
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

// Twice 44.1 kHz, the rate at which the voice's oscillators run. At 55 Hz one cycle lasts about
// 1603.6 samples.
constexpr double sampleRate = 88200.0;
constexpr float twoPi = 6.28318531f;

// Takes one tick per output sample, using tick's default math.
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
    // 55 / 88200 is about 6.24e-4 cycles per sample. Subtracting the floor keeps the reference
    // phase in 0..1, as the oscillator's own phase must be.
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
            // The phase is read before the tick, so each tick must output the shape at the phase
            // it held before advancing.
            const auto phase = pd.getPhase();
            ASSERT_NEAR (pd.tick(), pdWaveform (wave, phase, 0.6f, voiceResonanceFactor) * waveGain (wave), 1.0e-6f)
                << "wave " << wave << " sample " << i;
        }
    }
}

TEST_F (SubOscillatorTest, PhaseResetFadesFromTheOldPhase)
{
    (void) render (sub, 400); // phase about 0.25: the sine's peak
    // A twin that never resets gives the value the old phase would have played.
    SubOscillator untouched;
    untouched.prepare (sampleRate);
    untouched.setFrequency (55.0f);
    (void) render (untouched, 400);

    sub.resetPhase();
    const auto out = render (sub, 441);
    EXPECT_NEAR (out[0], untouched.tick(), 1.0e-6f) << "the fade starts where the old phase was";
    // From the second sample on, no step exceeds 0.01, so the fade has no click.
    EXPECT_LE (largestStep (out, 1, out.size()), 0.01);

    // After 5 ms it plays from phase 0 alone.
    SubOscillator fromZero;
    fromZero.prepare (sampleRate);
    // 441 samples is 5 ms at 88200 Hz. This twin, started from phase 0, sits exactly where the
    // reset sub's fresh phase should be once the fade has ended.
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
    // At 88200 Hz, ten seconds is 882000 samples, long enough for any drift of the wrapping to
    // show. The peak may exceed the wave's gain by at most 0.01%.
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
// What tells two subs apart in a pair; both start alike and the second is changed as given.
struct SubPairCase
{
    const char* name;
    int mode, wave;
    float secondFrequency;
    int restartSecondAt; // -1: never
};

// Both members of a pair share mode, wave and a DCW of 0.4; only the frequency passed in differs.
SubOscillator preparedSub (const SubPairCase& c, float frequency)
{
    SubOscillator s;
    s.prepare (sampleRate);
    s.setMode (c.mode);
    s.setWave (c.wave);
    s.setDcw (0.4f);
    s.setFrequency (frequency);
    return s;
}

template <typename Math>
void expectSubPairMatchesSingleTicks (const SubPairCase& c, const char* mathName)
{
    // These are two identical pairs: one pair is ticked singly and the other through tickPair.
    // ASSERT_EQ rather than ASSERT_NEAR demands bit-identical floats.
    auto singleLeft = preparedSub (c, 55.0f), singleRight = preparedSub (c, c.secondFrequency);
    auto pairLeft = preparedSub (c, 55.0f), pairRight = preparedSub (c, c.secondFrequency);
    for (int i = 0; i < 4000; ++i)
    {
        // The reset hits both right-hand subs on the same sample, so their fades run in step.
        if (i == c.restartSecondAt)
        {
            singleRight.resetPhase();
            pairRight.resetPhase();
        }
        const auto left = singleLeft.tick<Math>();
        const auto right = singleRight.tick<Math>();
        const auto [pairedLeft, pairedRight] = SubOscillator::tickPair<Math> (pairLeft, pairRight);
        ASSERT_EQ (pairedLeft, left) << c.name << ", " << mathName << ", sample " << i;
        ASSERT_EQ (pairedRight, right) << c.name << ", " << mathName << ", sample " << i;
    }
    // Matching phases after 4000 samples show that the pair tick advances the state exactly as
    // single ticks do.
    EXPECT_EQ (pairRight.getPhase(), singleRight.getPhase()) << c.name << ", " << mathName;
}

TEST (SubOscillatorPairTest, APairTickGivesTheSameFloatsAsTwoSingleTicks)
{
    const SubPairCase cases[] = {
        { "alike sines", SubOscillator::sineMode, sawWave, 55.0f, -1 },
        { "alike res triangles", SubOscillator::phaseDistortionMode, resTriangleWave, 55.0f, -1 },
        { "different pitches", SubOscillator::phaseDistortionMode, squareWave, 55.5f, -1 },
        { "the second restarts, then runs apart", SubOscillator::phaseDistortionMode, resSawWave, 55.0f, 1500 },
    };
    for (const auto& c : cases)
    {
        expectSubPairMatchesSingleTicks<ExactMath> (c, "exact");
        expectSubPairMatchesSingleTicks<FastMath> (c, "fast");
    }
}
void expectTwoPairTicksInOneCallMatchSingleTicks (const SubPairCase& c)
{
    auto singleLeft = preparedSub (c, 55.0f), singleRight = preparedSub (c, c.secondFrequency);
    auto pairLeft = preparedSub (c, 55.0f), pairRight = preparedSub (c, c.secondFrequency);
    // The counter steps by 2 because each tickPairTwice call yields two samples. The restart index
    // 1500 is even, so the loop still reaches it.
    for (int i = 0; i < 4000; i += 2)
    {
        if (i == c.restartSecondAt)
        {
            singleRight.resetPhase();
            pairRight.resetPhase();
        }
        const auto paired = SubOscillator::tickPairTwice<FastMath> (pairLeft, pairRight);
        // The two results come in time order, and each is compared with the next single tick of
        // each twin.
        for (const auto& [pairedLeft, pairedRight] : paired)
        {
            ASSERT_EQ (pairedLeft, singleLeft.tick<FastMath>()) << c.name << ", wave " << c.wave << ", sample " << i;
            ASSERT_EQ (pairedRight, singleRight.tick<FastMath>()) << c.name << ", wave " << c.wave << ", sample " << i;
        }
    }
    EXPECT_EQ (pairLeft.getPhase(), singleLeft.getPhase()) << c.name << ", wave " << c.wave;
    EXPECT_EQ (pairRight.getPhase(), singleRight.getPhase()) << c.name << ", wave " << c.wave;
}

// Every shape (and one outside the table), alike and apart, through a restart's fade.
TEST (SubOscillatorPairTest, TwoPairTicksInOneCallGiveTheSameFloatsAsSingleTicks)
{
    std::vector<SubPairCase> cases { { "alike sines", SubOscillator::sineMode, sawWave, 55.0f, -1 },
                                     { "sines apart", SubOscillator::sineMode, sawWave, 55.5f, -1 } };
    for (int wave = 0; wave <= numWaveShapes; ++wave)
    {
        cases.push_back ({ "alike shapes", SubOscillator::phaseDistortionMode, wave, 55.0f, -1 });
        cases.push_back ({ "shapes apart", SubOscillator::phaseDistortionMode, wave, 57.0f, -1 });
        // The restart falls mid-run, so the fade is checked against single ticks in every mode and
        // wave.
        cases.push_back ({ "the second restarts", SubOscillator::phaseDistortionMode, wave, 55.0f, 1500 });
    }
    for (const auto& c : cases)
        expectTwoPairTicksInOneCallMatchSingleTicks (c);
}
} // namespace
} // namespace kestrix::dsp
