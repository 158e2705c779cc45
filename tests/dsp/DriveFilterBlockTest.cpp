#include <dsp/DriveFilterBlock.h>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

using namespace kestrix::dsp;

namespace
{

constexpr double oversampledRate = 96000.0;
constexpr int orderFadeSamples = 480; // 5 ms at twice 48 kHz

DriveFilterBlock::FilterSettings lowPass (float cutoff, float resonance)
{
    DriveFilterBlock::FilterSettings settings;
    settings.cutoffHz = cutoff;
    settings.resonance = resonance;
    return settings;
}

// A driven, resonant block: the two orders sound clearly different.
DriveFilterBlock makeDrivenBlock (int position)
{
    DriveFilterBlock block;
    block.prepare (oversampledRate);
    block.setDriveMode (DriveStage::softMode, false);
    block.setFilterModel (VoiceFilter::ladderModel, false);
    block.setPosition (position);
    block.setDrive (8.0f, 1.0f, 1.0f);
    block.setFilter (lowPass (300.0f, 0.8f));
    return block;
}

float largestStep (const std::vector<float>& signal, int from, int to)
{
    float largest = 0.0f;
    for (int i = std::max (from, 1); i < std::min (to, (int) signal.size()); ++i)
        largest = std::max (largest, std::abs (signal[(size_t) i] - signal[(size_t) i - 1]));
    return largest;
}

float input (int i)
{
    return 0.8f * std::sin (2.0f * juce::MathConstants<float>::pi * 110.0f * (float) i / (float) oversampledRate);
}

} // namespace

TEST (DriveFilterBlock, UnityDriveAndNoFilterPassTheInputInEitherOrder)
{
    for (const auto position : { DriveFilterBlock::driveBeforeFilter, DriveFilterBlock::driveAfterFilter })
    {
        DriveFilterBlock block;
        block.prepare (oversampledRate);
        block.setPosition (position);
        block.setDrive (1.0f, 1.0f, 1.0f);
        block.setFilter (lowPass (200.0f, 0.5f));
        for (int i = 0; i < 500; ++i)
        {
            const auto out = block.process ({ input (i), -input (i) }, 0.0f);
            ASSERT_EQ (out.left, input (i));
            ASSERT_EQ (out.right, -input (i));
        }
    }
}

TEST (DriveFilterBlock, OrderChangeRunsFiveMillisecondsAndWaitsForTheNextChange)
{
    auto block = makeDrivenBlock (DriveFilterBlock::driveBeforeFilter);
    block.changePosition (DriveFilterBlock::driveAfterFilter);
    EXPECT_TRUE (block.isChangingOrder());

    block.changePosition (DriveFilterBlock::driveBeforeFilter);
    EXPECT_EQ (block.getPosition(), DriveFilterBlock::driveAfterFilter) << "a change during a change waits";

    for (int i = 0; i < orderFadeSamples - 1; ++i)
        (void) block.process ({ input (i), input (i) }, 1.0f);
    EXPECT_TRUE (block.isChangingOrder());
    (void) block.process ({ 0.0f, 0.0f }, 1.0f);
    EXPECT_FALSE (block.isChangingOrder());

    block.changePosition (DriveFilterBlock::driveBeforeFilter);
    EXPECT_TRUE (block.isChangingOrder());
    block.setPosition (DriveFilterBlock::driveAfterFilter);
    EXPECT_FALSE (block.isChangingOrder()) << "a note-on finishes a running change at once";
}

// Through the fade the output moves from one order's signal to the other's without a step,
// and afterwards the block plays the new order.
TEST (DriveFilterBlock, OrderChangeFadesBetweenTheTwoOrders)
{
    auto changing = makeDrivenBlock (DriveFilterBlock::driveBeforeFilter);
    auto settledNew = makeDrivenBlock (DriveFilterBlock::driveAfterFilter);

    std::vector<float> output, newOrder;
    const int changeAt = 20000;
    for (int i = 0; i < changeAt + 20000; ++i)
    {
        if (i == changeAt)
            changing.changePosition (DriveFilterBlock::driveAfterFilter);
        output.push_back (changing.process ({ input (i), input (i) }, 1.0f).left);
        newOrder.push_back (settledNew.process ({ input (i), input (i) }, 1.0f).left);
    }

    // Room for the 3 dB an equal-power fade adds to signals in phase.
    const auto steady = std::max (largestStep (output, changeAt - 2000, changeAt),
                                  largestStep (newOrder, changeAt, changeAt + 2000));
    EXPECT_LT (largestStep (output, changeAt, changeAt + orderFadeSamples + 2000), 1.5 * steady);

    // Long after the change both blocks run the same order on the same input.
    for (int i = 0; i < 100; ++i)
    {
        const auto n = changeAt + 20000 + i;
        EXPECT_NEAR (changing.process ({ input (n), input (n) }, 1.0f).left, settledNew.process ({ input (n), input (n) }, 1.0f).left, 1.0e-4f);
    }
}

TEST (DriveFilterBlock, ResetRecoversFromANonFiniteState)
{
    auto block = makeDrivenBlock (DriveFilterBlock::driveBeforeFilter);
    (void) block.process ({ std::numeric_limits<float>::quiet_NaN(), 0.0f }, 1.0f);
    EXPECT_FALSE (block.hasFiniteState());

    block.reset();
    EXPECT_TRUE (block.hasFiniteState());
    EXPECT_TRUE (std::isfinite (block.process ({ 0.5f, 0.5f }, 1.0f).left));
}

// Each side of the block is one drive and one filter run alone on that side's input, to the bit,
// while the phase model's cutoff sweeps: whether or not the two sides share their coefficients
// (they may without spread, and must not with it) and whichever path the drive takes.
TEST (DriveFilterBlock, EachSideMatchesItsOwnDriveAndFilterWhileTheCutoffSweeps)
{
    struct SideCase
    {
        int driveMode;
        float driveGain, spread;
        const char* what;
    };
    const SideCase cases[] = {
        { DriveStage::diodeMode, 4.0f, 0.0f, "diode drive, no spread" },
        { DriveStage::diodeMode, 4.0f, 0.5f, "diode drive, half an octave of spread" },
        { DriveStage::softMode, 1.0f, 0.0f, "undriven, no spread" },
        { DriveStage::foldMode, 2.0f, 1.0f, "fold drive, an octave of spread" },
    };

    for (const auto& c : cases)
    {
        DriveFilterBlock block;
        block.prepare (oversampledRate);
        block.setDriveMode (c.driveMode, false);
        block.setFilterModel (VoiceFilter::phaseModel, false);
        block.setPosition (DriveFilterBlock::driveBeforeFilter);

        std::array<DriveStage, 2> drives;
        std::array<VoiceFilter, 2> filters;
        for (size_t side = 0; side < 2; ++side)
        {
            drives[side].prepare (oversampledRate);
            drives[side].setModeWithoutCrossfade (c.driveMode);
            filters[side].prepare (oversampledRate);
            filters[side].setModelWithoutCrossfade (VoiceFilter::phaseModel);
        }

        constexpr float outputGain = 0.7f, driveMix = 0.9f, filterMix = 0.8f;
        for (int n = 0; n < 2000; ++n)
        {
            DriveFilterBlock::FilterSettings settings;
            settings.cutoffHz = 200.0f * std::exp2 ((float) n / 400.0f);
            settings.resonance = 0.5f;
            settings.phaseMix = 1.0f;
            settings.phaseNotch = 0.7f;
            settings.phaseSpread = c.spread;
            block.setDrive (c.driveGain, outputGain, driveMix);
            block.setFilter (settings);

            for (size_t side = 0; side < 2; ++side)
            {
                drives[side].setGain (c.driveGain);
                filters[side].setResonance (settings.resonance);
                filters[side].setPhaseMix (settings.phaseMix);
                filters[side].setPhaseNotch (settings.phaseNotch);
                filters[side].setPhaseSpread (side == 0 ? -c.spread : c.spread);
                filters[side].setCutoff (settings.cutoffHz);
            }

            for (int subSample = 0; subSample < 2; ++subSample)
            {
                const std::array<float, 2> in { input (2 * n + subSample), 0.6f * input (3 * n + subSample) };
                const auto out = block.process<FastMath> ({ in[0], in[1] }, filterMix);
                for (size_t side = 0; side < 2; ++side)
                {
                    const auto driven = in[side] + driveMix * (drives[side].process<FastMath> (in[side]) * outputGain - in[side]);
                    const auto expected = driven + filterMix * (filters[side].process<FastMath> (driven) - driven);
                    ASSERT_EQ (side == 0 ? out.left : out.right, expected) << c.what << ", sample " << n << ", side " << side;
                }
            }
        }
    }
}
