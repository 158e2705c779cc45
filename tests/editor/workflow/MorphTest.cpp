/*
 * Checks morphParameters, which blends two saved parameter trees into the processor's live values,
 * and the editor's A/B snapshot morph built on it. Continuous parameters are interpolated. A
 * choice or switch takes A's value below a fraction of 0.5 and B's value from 0.5 on. Fractions
 * outside 0..1 are clamped.
 */
#include "WorkflowTestSupport.h"

#include "editor/workflow/Morph.h"

#include <limits>

using namespace workflowtest;

namespace
{
// Builds a PARAMS tree with one PARAM child per pair, holding the id and the plain value as
// properties.
juce::ValueTree state (std::initializer_list<std::pair<const char*, float>> values)
{
    juce::ValueTree tree ("PARAMS");
    for (const auto& [id, v] : values)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", id, nullptr);
        child.setProperty ("value", v, nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}
} // namespace

TEST_F (WorkflowFixture, MorphAtEachMenuFraction)
{
    // noSuchParameter shows that ids the processor lacks are skipped. filterCutoff only in A and
    // reeseBeat only in B show that a parameter must be in both trees to move.
    auto a = state ({ { "drive", 0.0f }, { "osc1Wave", 1.0f }, { "syncOsc1", 0.0f }, { "filterCutoff", 1000.0f }, { "noSuchParameter", 1.0f } });
    auto b = state ({ { "drive", 10.0f }, { "osc1Wave", 5.0f }, { "syncOsc1", 1.0f }, { "reeseBeat", 3.0f }, { "noSuchParameter", 2.0f } });
    // An entry in A with an id but no value, paired with a valued entry in B, so feedbackAmount
    // must be left alone.
    juce::ValueTree noValue ("PARAM");
    noValue.setProperty ("id", "feedbackAmount", nullptr);
    a.appendChild (noValue.createCopy(), nullptr);
    b.appendChild (state ({ { "feedbackAmount", 0.5f } }).getChild (0).createCopy(), nullptr);

    setPlain ("filterCutoff", 2500.0f);
    setPlain ("reeseBeat", 1.0f);
    setPlain ("feedbackAmount", 0.2f);

    struct Case
    {
        float fraction;
        float drive;
        float wave;
        float sync;
    };
    // Drive is linear, so 0.25 gives 0 + 0.25 × 10 = 2.5. At 0.49 the choice and switch still hold
    // A, and at 0.5 they flip to B. A fraction of -3 clamps to A and 7 clamps to B.
    const std::vector<Case> cases {
        { 0.25f, 2.5f, 1.0f, 0.0f },
        { 0.5f, 5.0f, 5.0f, 1.0f },
        { 0.75f, 7.5f, 5.0f, 1.0f },
        { 0.49f, 4.9f, 1.0f, 0.0f },
        { -3.0f, 0.0f, 1.0f, 0.0f },
        { 7.0f, 10.0f, 5.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        kestrix::ui::workflow::morphParameters (processor, a, b, c.fraction);
        EXPECT_NEAR (value ("drive"), c.drive, 1.0e-3f) << c.fraction;
        EXPECT_EQ (value ("osc1Wave"), c.wave) << c.fraction;
        EXPECT_EQ (value ("syncOsc1"), c.sync) << c.fraction;

        // Missing from B, only in B, or without a value in A: left alone.
        EXPECT_NEAR (value ("filterCutoff"), 2500.0f, 0.5f);
        EXPECT_NEAR (value ("reeseBeat"), 1.0f, 1.0e-4f);
        EXPECT_NEAR (value ("feedbackAmount"), 0.2f, 1.0e-4f);
    }
}

TEST_F (WorkflowFixture, MorphBetweenSnapshotsIsOneGesturePerParameterAndIgnoresNaN)
{
    setPlain ("drive", 0.0f);
    editor->captureSnapshot (Editor::Snapshot::A);
    setPlain ("drive", 10.0f);
    editor->captureSnapshot (Editor::Snapshot::B);

    HostRecorder recorder (processor);
    // A NaN fraction is refused before any gesture opens, so drive keeps B's 10.
    editor->morphSnapshots (std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (recorder.calls.empty());
    EXPECT_NEAR (value ("drive"), 10.0f, 1.0e-3f);

    editor->morphSnapshots (0.5f);
    EXPECT_NEAR (value ("drive"), 5.0f, 1.0e-3f);
    EXPECT_EQ (recorder.begins().at ("drive"), 1);
    EXPECT_EQ (recorder.count (" begin"), recorder.count (" end"));
    // There are as many begins as the processor has parameters, each matched by an end, whether or
    // not a value differs between the snapshots.
    EXPECT_EQ (recorder.count (" begin"), (int) processor.getParameters().size());
}
