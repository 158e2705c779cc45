/*
 * Tests the randomiser. The first tests cover the pure rules that turn raw 32-bit draws into a
 * unit value and into an unbiased choice index. The rest cover the editor's randomiseGroup and
 * randomiseChoice, which write random plain values into fixed sets of parameters. Each written
 * parameter must get one host gesture, and values must stay inside the ranges tabled below. A seed
 * set through seams() must make a run repeatable and match a plain std::mt19937 drawn in the same
 * order.
 */
#include "WorkflowTestSupport.h"

#include "editor/workflow/Randomiser.h"

#include <cmath>
#include <set>

using namespace workflowtest;
using namespace kestrix::ui::workflow;

namespace
{
// The bounds a randomised parameter may take. For a choice only high is checked, as the count of
// indices 0..high-1.
struct Range
{
    const char* id;
    float low;  // inclusive
    float high; // exclusive (a choice: the number of choices)
    bool choice = false;
};

// The 27 parameters a full-patch randomise touches, each with the range its draw must land in. The
// four groups tested below together cover exactly these.
const std::vector<Range> fullPatchRanges {
    { "osc1Wave", 0, 10, true },
    { "osc2Wave", 0, 10, true },
    { "osc1DcwDepth", 0.0f, 0.9f },
    { "osc2DcwDepth", 0.0f, 0.9f },
    { "osc2Detune", -18.0f, 18.0f },
    { "reeseBeat", 0.0f, 8.0f },
    { "reeseSpread", 0.0f, 0.65f },
    { "pdMorphAmount", 0.0f, 0.6f },
    { "filterModel", 0, 4, true },
    { "filterCutoff", 120.0f, 12000.0f },
    { "filterReso", 0.0f, 0.72f },
    { "filterEnvAmount", -18.0f, 32.0f },
    { "driveMode", 0, 3, true },
    { "drive", 0.0f, 18.0f },
    { "driveMix", 0.45f, 1.0f },
    { "feedbackAmount", 0.0f, 0.35f },
    { "feedbackTone", 180.0f, 9000.0f },
    { "lfo1Shape", 0, 4, true },
    { "lfo1Rate", 0.12f, 12.0f },
    { "lfo1Depth", 0.0f, 1.0f },
    { "mod2Amount", -0.5f, 0.5f },
    { "mod3Amount", -0.5f, 0.5f },
    { "mod4Amount", -0.5f, 0.5f },
    { "mod5Amount", -0.5f, 0.5f },
    { "mod6Amount", -0.5f, 0.5f },
    { "mod7Amount", -0.5f, 0.5f },
    { "mod8Amount", -0.5f, 0.5f },
};

// Reads each ranged parameter's plain value, converted from its normalised value and keyed by id.
// Parameters that are not ranged are left out.
std::map<std::string, float> allValues (KestrixAudioProcessor& processor)
{
    std::map<std::string, float> values;
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            values[ranged->getParameterID().toStdString()] = ranged->convertFrom0to1 (ranged->getValue());
    return values;
}
} // namespace

TEST (RandomiserRules, UnitValueOfADraw)
{
    // The expected values show that only the top 24 bits count. 0xFF gives 0, 0x100 gives one step
    // of 2^-24, and the highest draw gives 1 − 2^-24, so the result stays below 1.
    const std::vector<std::pair<uint32_t, float>> draws {
        { 0u, 0.0f },
        { 0xFFu, 0.0f },
        { 0x100u, 1.0f / 16777216.0f },
        { 0x80000000u, 0.5f },
        { 0xC0000000u, 0.75f },
        { 0xFFFFFFFFu, 1.0f - 1.0f / 16777216.0f },
    };
    for (const auto& [draw, expected] : draws)
        EXPECT_EQ (unitFromDraw (draw), expected) << draw;

    EXPECT_LT (unitFromDraw (0xFFFFFFFFu), 1.0f);
}

TEST (RandomiserRules, ChoiceDrawsRejectTheBiasedLowDraws)
{
    struct Case
    {
        int count;
        std::vector<uint32_t> draws;
        int expected;
        size_t drawsUsed;
    };
    // A draw is kept only if it is at least 2^32 mod count, then reduced mod count. For 10
    // choices, 5 is refused, 6 gives 6, and 4294967295 mod 10 gives 5. One or zero choices give 0
    // without drawing.
    const std::vector<Case> cases {
        { 3, { 0u, 7u }, 1, 2 }, // 2^32 mod 3 = 1: draw 0 is drawn again
        { 3, { 1u }, 1, 1 },
        { 4, { 0u }, 0, 1 },      // a power of two has no bias
        { 10, { 5u, 6u }, 6, 2 }, // 2^32 mod 10 = 6
        { 10, { 0xFFFFFFFFu }, 5, 1 },
        { 1, {}, 0, 0 }, // one choice: no draw
        { 0, {}, 0, 0 },
    };

    for (const auto& c : cases)
    {
        size_t used = 0;
        // The lambda hands out the case's draws in order and counts them; at() throws if more are
        // asked for than are listed.
        const auto index = choiceFromDraws (c.count, [&]
                                            { return c.draws.at (used++); });
        EXPECT_EQ (index, c.expected) << c.count;
        EXPECT_EQ (used, c.drawsUsed) << c.count;
    }
}

TEST_F (WorkflowFixture, RandomisedValuesStayInTheirRanges)
{
    seams().nextRandomSeed = 1234u;
    std::map<std::string, std::set<int>> choicesSeen;

    // Runs 300 full randomisations from one seed, after which every index of each choice must have
    // turned up.
    for (int run = 0; run < 300; ++run)
    {
        editor->randomiseGroup ("full");
        for (const auto& range : fullPatchRanges)
        {
            const auto v = value (range.id);
            if (range.choice)
            {
                EXPECT_EQ (v, std::round (v)) << range.id;
                EXPECT_GE (v, 0.0f) << range.id;
                EXPECT_LT (v, range.high) << range.id;
                choicesSeen[range.id].insert ((int) v);
                continue;
            }

            // Continuous values may overshoot by a ten-thousandth of the span, to allow for
            // rounding through the normalised range.
            const auto tolerance = 1.0e-4f * (range.high - range.low);
            EXPECT_GE (v, range.low - tolerance) << range.id;
            EXPECT_LE (v, range.high + tolerance) << range.id;
        }
    }

    // Every choice index turns up.
    for (const auto& range : fullPatchRanges)
        if (range.choice)
            EXPECT_EQ ((int) choicesSeen[range.id].size(), (int) range.high) << range.id;
}

TEST_F (WorkflowFixture, FullPatchTouchesExactlyItsTableEachAsOneGesture)
{
    // mod1Amount is outside the table, so the value set here must survive the randomise.
    setPlain ("mod1Amount", 0.37f);
    const auto before = allValues (processor);

    HostRecorder recorder (processor);
    seams().nextRandomSeed = 99u;
    editor->randomiseGroup ("full");

    std::map<std::string, int> expected;
    for (const auto& range : fullPatchRanges)
        expected[range.id] = 1;
    EXPECT_EQ (recorder.begins(), expected);
    // One end per table entry, matching the single begin each entry got.
    EXPECT_EQ (recorder.count (" end"), 27);

    const auto after = allValues (processor);
    // Every parameter outside the table must keep its exact earlier value.
    for (const auto& [id, v] : after)
        if (expected.count (id) == 0)
            EXPECT_EQ (v, before.at (id)) << id;

    EXPECT_NEAR (value ("mod1Amount"), 0.37f, 1.0e-6f);
}

TEST_F (WorkflowFixture, GroupsTouchTheirOwnParametersAndUnknownIdsNothing)
{
    // Group names are matched exactly, so "Full" with a capital and an empty name both touch
    // nothing.
    const std::vector<std::pair<const char*, std::set<std::string>>> groups {
        { "osc", { "osc1Wave", "osc2Wave", "osc1DcwDepth", "osc2DcwDepth", "osc2Detune", "reeseBeat", "reeseSpread", "pdMorphAmount" } },
        { "filter", { "filterModel", "filterCutoff", "filterReso", "filterEnvAmount" } },
        { "drive", { "driveMode", "drive", "driveMix", "feedbackAmount", "feedbackTone" } },
        { "movement", { "lfo1Shape", "lfo1Rate", "lfo1Depth", "mod2Amount", "mod3Amount", "mod4Amount", "mod5Amount", "mod6Amount", "mod7Amount", "mod8Amount" } },
        { "Full", {} },
        { "", {} },
    };

    for (const auto& [group, ids] : groups)
    {
        HostRecorder recorder (processor);
        editor->randomiseGroup (group);
        std::set<std::string> touched;
        for (const auto& [id, n] : recorder.begins())
            touched.insert (id);
        EXPECT_EQ (touched, ids) << group;
    }
}

TEST_F (WorkflowFixture, ASeededRandomiserRepeatsAndDrawsChoicesUnbiased)
{
    seams().nextRandomSeed = 42u;
    editor->randomiseGroup ("osc");
    const auto first = allValues (processor);

    // An mt19937 seeded the same way and drawn in the same order reproduces the osc group. It
    // gives two choices out of 10 waves, then osc1DcwDepth as 0.9 times a unit draw.
    std::mt19937 reference (42u);
    EXPECT_EQ ((int) first.at ("osc1Wave"), choiceDraw (reference, 10));
    EXPECT_EQ ((int) first.at ("osc2Wave"), choiceDraw (reference, 10));
    EXPECT_NEAR (first.at ("osc1DcwDepth"), 0.9f * unitDraw (reference), 1.0e-5f);

    // The second run moves the values again, and reseeding with 42 must then bring back exactly
    // the first run's values.
    editor->randomiseGroup ("osc");
    seams().nextRandomSeed = 42u;
    editor->randomiseGroup ("osc");
    EXPECT_EQ (allValues (processor), first);

    // randomiseChoice draws for a choice only.
    HostRecorder recorder (processor);
    // Drive is not a choice and noSuchParameter does not exist, so neither call may produce a host
    // call.
    editor->randomiseChoice ("drive");
    editor->randomiseChoice ("noSuchParameter");
    EXPECT_TRUE (recorder.calls.empty());
    editor->randomiseChoice ("filterModel");
    EXPECT_EQ (recorder.begins(), (std::map<std::string, int> { { "filterModel", 1 } }));
}
