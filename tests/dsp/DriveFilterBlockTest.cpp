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

// Both sub-samples of host sample n through the block (drive mix 0.9, output gain 0.7, filter mix
// 0.8): each side gives, to the bit, what its own drive and filter give.
void expectEachSideMatchesItsOwnStages (DriveFilterBlock& block, std::array<DriveStage, 2>& drives, std::array<VoiceFilter, 2>& filters, int n,
                                        const char* what)
{
    constexpr float outputGain = 0.7f, driveMix = 0.9f, filterMix = 0.8f;
    for (int subSample = 0; subSample < 2; ++subSample)
    {
        const std::array<float, 2> in { input (2 * n + subSample), 0.6f * input (3 * n + subSample) };
        const auto out = block.process<FastMath> ({ in[0], in[1] }, filterMix);
        for (size_t side = 0; side < 2; ++side)
        {
            const auto driven = in[side] + driveMix * (drives[side].process<FastMath> (in[side]) * outputGain - in[side]);
            const auto expected = driven + filterMix * (filters[side].process<FastMath> (driven) - driven);
            ASSERT_EQ (side == 0 ? out.left : out.right, expected) << what << ", sample " << n << ", side " << side;
        }
    }
}

// One host sample's drive and filter settings, for the block and for each side's own stages; the
// left side takes the phase spread negated, as the block gives it.
void setEverywhere (DriveFilterBlock& block, std::array<DriveStage, 2>& drives, std::array<VoiceFilter, 2>& filters,
                    const DriveFilterBlock::FilterSettings& settings, float driveGain, float outputGain, float driveMix)
{
    block.setDrive (driveGain, outputGain, driveMix);
    block.setFilter (settings);
    for (size_t side = 0; side < 2; ++side)
    {
        drives[side].setGain (driveGain);
        filters[side].setResonance (settings.resonance);
        filters[side].setPhaseMix (settings.phaseMix);
        filters[side].setPhaseNotch (settings.phaseNotch);
        filters[side].setPhaseSpread (side == 0 ? -settings.phaseSpread : settings.phaseSpread);
        filters[side].setCutoff (settings.cutoffHz);
    }
}

// A block playing the driven diode into the phase models, beside each side's own drive and filter
// set up the same way, for the tests that compare the two to the bit.
struct DiodeIntoPhaseModels
{
    DriveFilterBlock block;
    std::array<DriveStage, 2> drives;
    std::array<VoiceFilter, 2> filters;

    DiodeIntoPhaseModels()
    {
        block.prepare (oversampledRate);
        block.setDriveMode (DriveStage::diodeMode, false);
        block.setFilterModel (VoiceFilter::phaseModel, false);
        block.setPosition (DriveFilterBlock::driveBeforeFilter);
        for (size_t side = 0; side < 2; ++side)
        {
            drives[side].prepare (oversampledRate);
            drives[side].setModeWithoutCrossfade (DriveStage::diodeMode);
            filters[side].prepare (oversampledRate);
            filters[side].setModelWithoutCrossfade (VoiceFilter::phaseModel);
        }
    }

    // One host sample's drive gain and cutoff, for the block and for each side's own stages.
    void set (float driveGain, float outputGain, float driveMix, float cutoffHz)
    {
        DriveFilterBlock::FilterSettings settings;
        settings.cutoffHz = cutoffHz;
        settings.resonance = 0.5f;
        settings.phaseMix = 1.0f;
        settings.phaseNotch = 0.7f;
        setEverywhere (block, drives, filters, settings, driveGain, outputGain, driveMix);
    }
};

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

// A NaN input spoils a drive's state; an infinite output gain spoils only the filters' states. Also
// behind the driven diode, where the phase models run from states the block holds.
TEST (DriveFilterBlock, ResetRecoversFromANonFiniteState)
{
    auto diodeIntoPhaseModels = makeDrivenBlock (DriveFilterBlock::driveBeforeFilter);
    diodeIntoPhaseModels.setDriveMode (DriveStage::diodeMode, false);
    diodeIntoPhaseModels.setFilterModel (VoiceFilter::phaseModel, false);
    for (const auto infiniteGain : { false, true })
        for (auto block : { makeDrivenBlock (DriveFilterBlock::driveBeforeFilter), diodeIntoPhaseModels })
        {
            for (int n = 0; n < 100; ++n)
                (void) block.process<FastMath> ({ input (n), input (n) }, 1.0f);
            if (infiniteGain)
                block.setDrive (8.0f, std::numeric_limits<float>::infinity(), 1.0f);
            const auto spoiler = infiniteGain ? 0.5f : std::numeric_limits<float>::quiet_NaN();
            (void) block.process<FastMath> ({ spoiler, 0.0f }, 1.0f);
            EXPECT_FALSE (block.hasFiniteState()) << (infiniteGain ? "infinite output gain" : "NaN input");

            block.reset();
            block.setDrive (8.0f, 1.0f, 1.0f);
            EXPECT_TRUE (block.hasFiniteState());
            EXPECT_TRUE (std::isfinite (block.process<FastMath> ({ 0.5f, 0.5f }, 1.0f).left));
        }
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

        constexpr float outputGain = 0.7f, driveMix = 0.9f;
        for (int n = 0; n < 2000; ++n)
        {
            DriveFilterBlock::FilterSettings settings;
            settings.cutoffHz = 200.0f * std::exp2 ((float) n / 400.0f);
            settings.resonance = 0.5f;
            settings.phaseMix = 1.0f;
            settings.phaseNotch = 0.7f;
            settings.phaseSpread = c.spread;
            setEverywhere (block, drives, filters, settings, c.driveGain, outputGain, driveMix);

            expectEachSideMatchesItsOwnStages (block, drives, filters, n, c.what);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

// A setting that moves alone, with the cutoff standing or sweeping, reaches both sides' filters at
// once, undriven and behind the driven diode (whose phase models run from states the block holds):
// each side still matches its own drive and filter given every setting, to the bit.
TEST (DriveFilterBlock, EachSettingThatMovesAloneReachesTheFilters)
{
    using Settings = DriveFilterBlock::FilterSettings;
    struct MoveCase
    {
        float Settings::*setting;
        float to;
        bool cutoffSweeps;
        const char* what;
    };
    const MoveCase cases[] = {
        { &Settings::resonance, 0.9f, false, "resonance" },
        { &Settings::phaseMix, 0.3f, true, "phase mix" },
        { &Settings::phaseNotch, 0.2f, false, "phase notch" },
        { &Settings::phaseSpread, 0.4f, true, "phase spread" },
        { &Settings::resonance, -0.0f, true, "resonance to -0" },
    };
    struct DriveCase
    {
        int mode;
        float gain;
    };
    const DriveCase drivesToTry[] = { { DriveStage::softMode, 1.0f }, { DriveStage::diodeMode, 4.0f } };

    for (const auto& d : drivesToTry)
        for (const auto& c : cases)
        {
            DriveFilterBlock block;
            block.prepare (oversampledRate);
            block.setDriveMode (d.mode, false);
            block.setFilterModel (VoiceFilter::phaseModel, false);
            block.setPosition (DriveFilterBlock::driveBeforeFilter);

            std::array<DriveStage, 2> drives;
            std::array<VoiceFilter, 2> filters;
            for (size_t side = 0; side < 2; ++side)
            {
                drives[side].prepare (oversampledRate);
                drives[side].setModeWithoutCrossfade (d.mode);
                filters[side].prepare (oversampledRate);
                filters[side].setModelWithoutCrossfade (VoiceFilter::phaseModel);
            }

            Settings settings;
            settings.resonance = 0.5f;
            settings.phaseMix = 1.0f;
            settings.phaseNotch = 0.7f;
            settings.phaseSpread = 0.1f;
            for (int n = 0; n < 600; ++n)
            {
                settings.cutoffHz = c.cutoffSweeps ? 300.0f * std::exp2 ((float) n / 200.0f) : 800.0f;
                if (n == 300)
                    settings.*c.setting = c.to;
                setEverywhere (block, drives, filters, settings, d.gain, 0.7f, 0.9f);

                expectEachSideMatchesItsOwnStages (block, drives, filters, n, c.what);
                if (::testing::Test::HasFatalFailure())
                    return;
            }
        }
}

// Once the driven diode into the phase model has run, a change of drive mode, filter model or
// drive gain half-way must take effect at once: each side still matches its own drive and filter,
// to the bit, through the crossfade that follows.
TEST (DriveFilterBlock, EachSideFollowsAChangeThatEndsTheDiodeIntoThePhaseModel)
{
    enum class Change
    {
        driveModeFade,
        driveModeAtOnce,
        filterModelFade,
        unityGain
    };
    struct ChangeCase
    {
        Change change;
        const char* what;
    };
    const ChangeCase cases[] = {
        { Change::driveModeFade, "drive mode, crossfaded" },
        { Change::driveModeAtOnce, "drive mode, at once" },
        { Change::filterModelFade, "filter model, crossfaded" },
        { Change::unityGain, "drive gain to unity" },
    };

    for (const auto& c : cases)
    {
        DiodeIntoPhaseModels stages;
        auto& [block, drives, filters] = stages;

        constexpr float outputGain = 0.7f, driveMix = 0.9f;
        constexpr int changeAt = 300;
        for (int n = 0; n < 1500; ++n)
        {
            const auto driveGain = c.change == Change::unityGain && n >= changeAt ? 1.0f : 4.0f;
            if (n == changeAt)
            {
                const auto fade = c.change != Change::driveModeAtOnce;
                if (c.change == Change::filterModelFade)
                    block.setFilterModel (VoiceFilter::ladderModel, true);
                else if (c.change != Change::unityGain)
                    block.setDriveMode (DriveStage::softMode, fade);
                for (size_t side = 0; side < 2; ++side)
                {
                    if (c.change == Change::filterModelFade)
                        filters[side].setModel (VoiceFilter::ladderModel);
                    else if (c.change == Change::driveModeFade)
                        drives[side].setMode (DriveStage::softMode);
                    else if (c.change == Change::driveModeAtOnce)
                        drives[side].setModeWithoutCrossfade (DriveStage::softMode);
                }
            }

            stages.set (driveGain, outputGain, driveMix, 300.0f * std::exp2 ((float) n / 500.0f));

            expectEachSideMatchesItsOwnStages (block, drives, filters, n, c.what);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
}

// Behind the driven diode the block holds the phase models' states; every other way to run the
// filters takes up from where that left them: the left side alone, the exact functions, or the
// left side copied to the right. Each side still matches its own drive and filter, to the bit,
// also when nothing is set from the change on, so that the models play on with the coefficients
// the block renewed last.
TEST (DriveFilterBlock, EveryOtherPathTakesUpTheStatesTheDiodeIntoThePhaseModelLeaves)
{
    enum class Path
    {
        leftSideAlone,
        exactMath,
        leftCopiedToRight
    };
    struct PathCase
    {
        Path path;
        const char* what;
    };
    const PathCase cases[] = {
        { Path::leftSideAlone, "the left side alone" },
        { Path::exactMath, "the exact functions" },
        { Path::leftCopiedToRight, "the left side copied to the right" },
    };

    constexpr float outputGain = 0.7f, driveMix = 0.9f, filterMix = 0.8f;
    for (const auto& c : cases)
        for (const bool cutoffStands : { false, true })
        {
            DiodeIntoPhaseModels stages;
            auto& [block, drives, filters] = stages;

            constexpr int changeAt = 300;
            for (int n = 0; n < 600; ++n)
            {
                if (n == changeAt && c.path == Path::leftCopiedToRight)
                {
                    block.copyLeftSideToRight();
                    drives[1] = drives[0];
                    filters[1] = filters[0];
                }

                if (!cutoffStands || n < changeAt)
                    stages.set (4.0f, outputGain, driveMix, 300.0f * std::exp2 ((float) n / 300.0f));

                const auto path = n < changeAt ? Path::leftCopiedToRight : c.path;
                const auto exact = path == Path::exactMath;
                const auto sides = path == Path::leftSideAlone ? 1u : 2u;
                for (int subSample = 0; subSample < 2; ++subSample)
                {
                    const std::array<float, 2> in { input (2 * n + subSample), 0.6f * input (3 * n + subSample) };
                    std::array<float, 2> out {};
                    if (path == Path::leftSideAlone)
                        out[0] = block.processLeftSide<FastMath> (in[0], filterMix);
                    else
                    {
                        const auto both = exact ? block.process<ExactMath> ({ in[0], in[1] }, filterMix) : block.process<FastMath> ({ in[0], in[1] }, filterMix);
                        out = { both.left, both.right };
                    }

                    for (size_t side = 0; side < sides; ++side)
                    {
                        const auto shaped = exact ? drives[side].process<ExactMath> (in[side]) : drives[side].process<FastMath> (in[side]);
                        const auto driven = in[side] + driveMix * (shaped * outputGain - in[side]);
                        const auto filtered = exact ? filters[side].process<ExactMath> (driven) : filters[side].process<FastMath> (driven);
                        ASSERT_EQ (out[side], driven + filterMix * (filtered - driven)) << c.what << (cutoffStands ? ", nothing set after the change" : "") << ", sample " << n << ", side " << side;
                    }
                }
            }
        }
}

// The left side run alone gives the same floats as the left side of both, on its own shortcut for
// an undriven ladder and off it: while driven, with another model, across a model change.
TEST (DriveFilterBlock, TheLeftSideAloneMatchesTheLeftSideOfBoth)
{
    struct LeftCase
    {
        int model, position;
        float driveGain;
        const char* what;
    };
    const LeftCase cases[] = {
        { VoiceFilter::ladderModel, DriveFilterBlock::driveBeforeFilter, 1.0f, "undriven ladder, drive first" },
        { VoiceFilter::ladderModel, DriveFilterBlock::driveAfterFilter, 1.0f, "undriven ladder, filter first" },
        { VoiceFilter::ladderModel, DriveFilterBlock::driveBeforeFilter, 3.0f, "driven ladder" },
        { VoiceFilter::stateModel, DriveFilterBlock::driveAfterFilter, 1.0f, "undriven state model" },
    };

    for (const auto& c : cases)
    {
        std::array<DriveFilterBlock, 2> blocks; // the left side alone, both sides
        for (auto& block : blocks)
        {
            block.prepare (oversampledRate);
            block.setDriveMode (DriveStage::softMode, false);
            block.setFilterModel (c.model, false);
            block.setPosition (c.position);
        }

        for (int n = 0; n < 1500; ++n)
        {
            const auto model = n < 700 ? c.model : VoiceFilter::diodeModel;
            const auto settings = lowPass (300.0f * std::exp2 ((float) n / 500.0f), 0.6f);
            for (auto& block : blocks)
            {
                block.setFilterModel (model, true);
                block.setDrive (c.driveGain, 0.8f, 0.9f);
                block.setFilter (settings);
            }

            const auto x = input (n);
            const auto alone = blocks[0].processLeftSide<FastMath> (x, 0.7f);
            const auto both = blocks[1].process<FastMath> ({ x, 0.5f * x }, 0.7f);
            ASSERT_EQ (alone, both.left) << c.what << ", sample " << n;
        }
    }
}
