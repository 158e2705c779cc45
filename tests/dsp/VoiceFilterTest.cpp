/*
 * Tests the voice filter's four models by building fresh filters from a settings record and either
 * measuring steady gain at chosen frequencies or comparing sample streams against a reference
 * filter. makeFilter applies every setting in a fixed order after prepare. gainInDecibels builds a
 * new filter for each measurement, so no state carries from one frequency to the next. The stream
 * comparisons use exact float equality. They show that clamping, model switches and crossfades
 * give the same floats as a filter set up directly. Further tests cover resonance peaks, the phase
 * model's notch and feedback, crossfade length and recovery from NaN.
 */
#include "dsp/VoiceFilter.h"

#include "SignalTestSupport.h"
#include "VoiceBlockMeasurements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kestrix::dsp
{
namespace
{
using namespace blocktest;
using namespace signaltest;

constexpr double sampleRate = 88200.0; // the voice filters run at twice 44.1 kHz
// Default cutoff for every settings record, and the frequency where levels are measured; slopes
// are taken between 4 and 8 times it, that is 4 kHz and 8 kHz.
constexpr float cutoff = 1000.0f;

// One filter's settings. The defaults are the ladder model at 1 kHz with no resonance, full phase
// mix and notch, and no spread.
struct FilterSettings
{
    int model = VoiceFilter::ladderModel;
    float cutoffHz = cutoff, resonance = 0.0f, mix = 1.0f, notch = 1.0f, spread = 0.0f;
};

// prepare comes first, then the model without a crossfade so it plays from the first sample, then
// the phase settings, cutoff and resonance. Each call returns a filter at rest.
VoiceFilter makeFilter (const FilterSettings& s)
{
    VoiceFilter filter;
    filter.prepare (sampleRate);
    filter.setModelWithoutCrossfade (s.model);
    filter.setPhaseMix (s.mix);
    filter.setPhaseNotch (s.notch);
    filter.setPhaseSpread (s.spread);
    filter.setCutoff (s.cutoffHz);
    filter.setResonance (s.resonance);
    return filter;
}

// Wraps a fresh filter's process as a per-sample function for gainAt, so two measurements never
// share filter state.
double gainInDecibels (const FilterSettings& s, double frequency)
{
    auto filter = makeFilter (s);
    return decibels (gainAt ([&] (float x)
                             { return filter.process (x); },
                             frequency, sampleRate));
}

// Every noise input uses this seed, so filters that are compared see the same samples.
constexpr unsigned noiseSeed = 12345u;

TEST (VoiceFilter, EachModelHasItsLevelAtTheCutoffAndItsSlope)
{
    struct ResponseCase
    {
        // atCutoff is the level in dB at the cutoff; octaveSlope is the drop in dB from 4 kHz to 8
        // kHz.
        int model;
        double atCutoff, octaveSlope;
        const char* what;
    };
    // Four -3 dB one-poles make -12 dB at the cutoff and 24 dB per octave above it; the
    // diode and state ladders scale their output by 0.95 and 0.85.
    const ResponseCase cases[] = {
        { VoiceFilter::ladderModel, -12.04, 24.0, "ladder" },
        { VoiceFilter::diodeModel, -12.49, 24.0, "diode" },
        { VoiceFilter::stateModel, -13.45, 24.0, "state" },
        { VoiceFilter::phaseModel, 0.0, 0.0, "phase (mix and notch 1: the all-pass chain)" },
    };

    for (const auto& c : cases)
    {
        FilterSettings s;
        s.model = c.model;
        // The scale factors in the comment above give the expected values: 20·log10(0.95) ≈ -0.45
        // dB, so -12.04 becomes -12.49, and 20·log10(0.85) ≈ -1.41 dB gives -13.45.
        EXPECT_NEAR (gainInDecibels (s, cutoff), c.atCutoff, 0.3) << c.what;
        // The slope is the gain at four times the cutoff minus the gain at eight times, so one
        // octave. For the all-pass chain both gains are 0 dB and the slope is 0.
        EXPECT_NEAR (gainInDecibels (s, 4.0 * cutoff) - gainInDecibels (s, 8.0 * cutoff), c.octaveSlope, 1.0) << c.what;
    }
}

TEST (VoiceFilter, ResonanceRaisesTheCutoffAgainstThePassband)
{
    struct ResonanceCase
    {
        int model;
        // The peak is measured as the gain at the cutoff minus the gain at cutoff / 8 (125 Hz).
        double lowestPeak, highestPeak; // at resonance 0.9, against the passband three octaves down
        const char* what;
    };
    const ResonanceCase cases[] = {
        { VoiceFilter::ladderModel, 15.0, 25.0, "ladder: a strong peak" },
        { VoiceFilter::diodeModel, 20.0, 32.0, "diode: the sharpest peak" },
        { VoiceFilter::stateModel, -6.0, -3.0, "state: gentle, never above the passband" },
    };

    for (const auto& c : cases)
    {
        // Starts far below any real value, so the first resonance step passes the rising check.
        auto peak = -100.0;
        for (const auto resonance : { 0.0f, 0.4f, 0.7f, 0.9f })
        {
            FilterSettings s;
            s.model = c.model;
            s.resonance = resonance;
            const auto raised = gainInDecibels (s, cutoff) - gainInDecibels (s, cutoff / 8.0);
            // Each higher resonance must raise the cutoff over the passband by more than 1 dB
            // compared with the step before.
            EXPECT_GT (raised, peak + 1.0) << c.what << ", resonance " << resonance;
            peak = raised;
        }
        // Only the value at resonance 0.9, the last step, is checked against the model's range.
        EXPECT_GT (peak, c.lowestPeak) << c.what;
        EXPECT_LT (peak, c.highestPeak) << c.what;
    }
}

TEST (VoiceFilter, PhaseModelNotchesAndResonatesAtTheCutoff)
{
    // The six all-pass stages sit symmetrically around the cutoff: there the chain turns
    // the phase by 540 degrees, so an equal mix with the dry signal cancels.
    FilterSettings notchSettings;
    notchSettings.model = VoiceFilter::phaseModel;
    notchSettings.mix = 0.5f;
    // With mix 0.5 the dry and all-pass signals cancel at the cutoff. Four octaves away on either
    // side the level stays within 1 dB.
    EXPECT_LT (gainInDecibels (notchSettings, cutoff), -30.0);
    EXPECT_GT (gainInDecibels (notchSettings, cutoff / 16.0), -1.0);
    EXPECT_GT (gainInDecibels (notchSettings, cutoff * 16.0), -1.0);

    // Feedback around the chain peaks where the chain inverts (at most 1 / (1 - 0.95), less
    // the turn of its one-sample delay) and damps the rest.
    FilterSettings resonant;
    resonant.model = VoiceFilter::phaseModel;
    resonant.resonance = 1.0f;
    EXPECT_GT (gainInDecibels (resonant, cutoff), 20.0);
    // 1 / (1 - 0.95) = 20, or about 26.02 dB, so 26.1 is just above the largest gain the feedback
    // can give.
    EXPECT_LT (gainInDecibels (resonant, cutoff), 26.1);
    EXPECT_LT (gainInDecibels (resonant, cutoff / 16.0), -3.0);

    // Spread moves the whole bank by an octave either way.
    for (const auto& [spread, notchAt] : { std::pair{ -1.0f, cutoff / 2.0f }, std::pair{ 1.0f, cutoff * 2.0f } })
    {
        // A copy of the notch settings with spread at -1 or +1, which should move the notch to 500
        // Hz or 2 kHz. The cutoff itself must then no longer be notched.
        auto spreadSettings = notchSettings;
        spreadSettings.spread = spread;
        EXPECT_LT (gainInDecibels (spreadSettings, notchAt), -30.0) << "spread " << spread;
        EXPECT_GT (gainInDecibels (spreadSettings, cutoff), -10.0) << "spread " << spread;
    }
}

TEST (VoiceFilter, PhaseModelWithoutMixOrNotchPassesTheInput)
{
    for (const auto& [mix, notch] : { std::pair{ 0.0f, 1.0f }, std::pair{ 1.0f, 0.0f } })
    {
        FilterSettings s;
        s.model = VoiceFilter::phaseModel;
        s.mix = mix;
        s.notch = notch;
        // Resonance 0.8 is set so that feedback would show in the output if mix 0 or notch 0 still
        // let the chain run.
        s.resonance = 0.8f;
        auto filter = makeFilter (s);
        for (const auto x : congruentialNoise (5000, noiseSeed))
            ASSERT_EQ (filter.process (x), x) << "mix " << mix << " notch " << notch;
    }
}

TEST (VoiceFilter, HoldsTheCutoffWithinItsRange)
{
    struct ClampCase
    {
        float asked, held;
    };
    // 0.45 × 88200 = 39690 Hz is the highest cutoff held; 5 Hz and -300 Hz both act as 20 Hz.
    const ClampCase cases[] = { { 1.0e6f, (float) (0.45 * sampleRate) }, { 5.0f, 20.0f }, { -300.0f, 20.0f } };

    for (int model = 0; model < VoiceFilter::numModels; ++model)
    {
        for (const auto& c : cases)
        {
            FilterSettings asked, held;
            asked.model = held.model = model;
            asked.cutoffHz = c.asked;
            held.cutoffHz = c.held;
            // Both filters use mix 0.5, so the phase model's output goes through its mixed path as
            // well.
            asked.mix = held.mix = 0.5f;
            auto a = makeFilter (asked), b = makeFilter (held);
            for (const auto x : congruentialNoise (3000, noiseSeed))
                ASSERT_EQ (a.process (x), b.process (x)) << "model " << model << " cutoff " << c.asked;
        }
    }
}

// A slow sine through the ladder, switched to the phase model (a very different output)
// halfway through.
std::vector<float> renderModelSwitch (bool crossfade)
{
    FilterSettings s;
    // A 300 Hz cutoff with mix 0.5; the input is a 150 Hz sine at amplitude 0.5 over 20000
    // samples.
    s.cutoffHz = 300.0f;
    s.mix = 0.5f;
    auto filter = makeFilter (s);

    std::vector<float> out (20000);
    for (size_t i = 0; i < out.size(); ++i)
    {
        // The switch happens at sample 10000, the middle of the render.
        if (i == 10000)
        {
            if (crossfade)
                filter.setModel (VoiceFilter::phaseModel);
            else
                filter.setModelWithoutCrossfade (VoiceFilter::phaseModel);
        }
        out[i] = filter.process (0.5f * (float) std::sin (2.0 * 3.141592653589793 * 150.0 * (double) i / sampleRate));
    }
    return out;
}

TEST (VoiceFilter, ModelChangeCrossfadesWithoutAClick)
{
    const auto faded = renderModelSwitch (true);
    // The steady level is the larger largestStep value over the two ranges that stay well clear of
    // the switch.
    const auto steady = std::max (largestStep (faded, 1000, 10000), largestStep (faded, 11000, 20000));
    // Around the switch (9990 to 10500), the crossfaded render may step at most 1.5 times the
    // steady level. The instant switch must step more than 5 times that level.
    EXPECT_LE (largestStep (faded, 9990, 10500), 1.5 * steady);

    const auto switched = renderModelSwitch (false);
    EXPECT_GT (largestStep (switched, 9990, 10500), 5.0 * steady) << "switching at once does click";
}

TEST (VoiceFilter, ModelCrossfadeLastsFiveMillisecondsWithBothModelsRunning)
{
    const auto input = congruentialNoise (3000, noiseSeed);
    // Default ladder filter. newModelAlone starts at rest on the state model and only sees input
    // from sample 1000 on.
    auto filter = makeFilter ({});
    FilterSettings stateSettings;
    stateSettings.model = VoiceFilter::stateModel;
    auto newModelAlone = makeFilter (stateSettings);

    for (size_t i = 0; i < 1000; ++i)
        (void) filter.process (input[i]);
    filter.setModel (VoiceFilter::stateModel);
    // getModel reports the new model as soon as setModel is called, while the fade has only begun.
    EXPECT_EQ (filter.getModel(), VoiceFilter::stateModel);

    constexpr size_t fadeLength = 441; // 5 ms at 88.2 kHz
    for (size_t i = 1000; i < input.size(); ++i)
    {
        const auto y = filter.process (input[i]);
        const auto alone = newModelAlone.process (input[i]);
        // From sample 1441 on, the output equals a state filter started from rest at sample 1000.
        // This shows the state model ran through the whole fade from rest, in step with the
        // reference.
        if (i >= 1000 + fadeLength)
        {
            ASSERT_EQ (y, alone) << "sample " << i;
        }
        else if (i > 1000 && i < 1000 + fadeLength - 5)
        {
            ASSERT_NE (y, alone) << "sample " << i;
        }
    }
}

TEST (VoiceFilter, ResetRecoversFromANonFiniteState)
{
    for (int model = 0; model < VoiceFilter::numModels; ++model)
    {
        FilterSettings s;
        s.model = model;
        // Full resonance on every model, then one NaN input, so that non-finite state is reached.
        s.resonance = 1.0f;
        auto filter = makeFilter (s);
        EXPECT_TRUE (filter.hasFiniteState());

        (void) filter.process (std::numeric_limits<float>::quiet_NaN());
        EXPECT_FALSE (filter.hasFiniteState()) << "model " << model;

        filter.reset();
        EXPECT_TRUE (filter.hasFiniteState()) << "model " << model;
        // After reset, silence in must give exact zeros for 100 samples, with no NaN left in any
        // state.
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ (filter.process (0.0f), 0.0f) << "model " << model;
    }
}

TEST (VoiceFilter, ModelsKeepTheirStateWhileAnotherPlays)
{
    const auto input = congruentialNoise (4000, noiseSeed);
    auto switching = makeFilter ({});
    auto ladderOnly = makeFilter ({});

    for (size_t i = 0; i < 2000; ++i)
        ASSERT_EQ (switching.process (input[i]), ladderOnly.process (input[i]));

    switching.setModelWithoutCrossfade (VoiceFilter::diodeModel);
    // These 1000 samples go only to the diode model; ladderOnly never sees them.
    for (size_t i = 2000; i < 3000; ++i)
        (void) switching.process (input[i]);
    switching.setModelWithoutCrossfade (VoiceFilter::ladderModel);

    // The ladder resumes from its own state, as if the thousand samples had not happened.
    for (size_t i = 3000; i < 4000; ++i)
        ASSERT_EQ (switching.process (input[i]), ladderOnly.process (input[i]));
}

// A model that does not play while the cutoff moves still plays at the cutoff last set once it
// takes over, with or without a crossfade: the same floats as a filter on that model all along.
TEST (VoiceFilter, AModelTakesOverAtTheCutoffSetWhileItWasNotPlaying)
{
    const auto input = congruentialNoise (3000, noiseSeed);
    constexpr size_t fadeLength = 441; // 5 ms at 88.2 kHz
    for (int model = 0; model < VoiceFilter::numModels; ++model)
        for (const bool crossfade : { true, false })
        {
            FilterSettings s;
            s.resonance = 0.6f;
            s.spread = 0.5f;
            // The filter starts on the next model in turn and wraps around, so for the last model
            // it starts on model 0.
            s.model = (model + 1) % VoiceFilter::numModels;
            auto switching = makeFilter (s);
            s.model = model;
            // alongAll is on the target model from the start, so it is the reference for the
            // floats after the switch.
            auto alongAll = makeFilter (s);

            // The cutoff moves while the model waits; the filter that has it runs meanwhile (on
            // silence, so that both start from rest at the change).
            for (size_t i = 0; i < 1000; ++i)
            {
                // The cutoff rises 3 Hz per sample, from 1000 Hz up to 3997 Hz, while the target
                // model waits. alongAll is fed silence, so both it and the waiting model are at
                // rest when the switch comes.
                const auto hz = cutoff + 3.0f * (float) i;
                switching.setCutoff (hz);
                alongAll.setCutoff (hz);
                (void) switching.process (input[i]);
                (void) alongAll.process (0.0f);
            }

            // With a crossfade, or switched at once.
            crossfade ? switching.setModel (model) : switching.setModelWithoutCrossfade (model);
            for (size_t i = 1000; i < input.size(); ++i)
            {
                // At samples 1500 and 2500 the cutoff jumps to that many hertz on both filters, to
                // check that later changes also track.
                if (i % 1000 == 500)
                {
                    switching.setCutoff ((float) i);
                    alongAll.setCutoff ((float) i);
                }
                const auto y = switching.process (input[i]);
                const auto alone = alongAll.process (input[i]);
                // Without a crossfade every sample must match; with one, only samples from the end
                // of the 441-sample fade on.
                if (!crossfade || i >= 1000 + fadeLength)
                    ASSERT_EQ (y, alone) << "model " << model << (crossfade ? " after a crossfade" : " switched at once") << ", sample " << i;
            }
        }
}

} // namespace
} // namespace kestrix::dsp
