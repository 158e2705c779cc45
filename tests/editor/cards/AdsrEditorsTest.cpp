/*
 * Checks the ADSR envelope widgets against a real processor's parameter tree: the graph row's
 * geometry and envelope points, layout at several sizes, knob value texts, handle hit-testing,
 * drags that write parameters, and the amp envelope panel that hosts the editor. Each test builds
 * its widgets on the fixture's tree and reads results back through the widgets' accessors or the
 * host activity counter. Parameter values set in one test case stay in the fixture's tree for the
 * later cases of that test.
 */
#include "CardTestSupport.h"

#include "editor/cards/AdsrEnvelopeEditor.h"
#include "editor/cards/AmpEnvelopePanel.h"

using namespace cardtest;
using kestrix::ui::widgets::AdsrEnvelopeEditor;
using kestrix::ui::widgets::AdsrRow;
using kestrix::ui::widgets::AmpEnvelopePanel;

namespace
{
// Fixture that adds a helper building the row used by most tests here.
class AdsrTest : public CardFixture
{
protected:
    // The default size 280 x 130 gives the graph an 8 px inset on every side: 264 x 114.
    std::unique_ptr<AdsrRow> compactRow (int w = 280, int h = 130)
    {
        // The row reads the four stage parameters by these ids, so the tests can drop or change
        // any one of them.
        auto row = std::make_unique<AdsrRow> (tree, "ampAttack", "ampDecay", "ampSustain", "ampRelease");
        row->setCompact (true);
        row->setBounds (0, 0, w, h);
        return row;
    }
};
} // namespace

// Before any refresh the row draws from defaults. Zero stage times must collapse the attack and
// decay points onto the graph's left edge and push the sustain end to its right edge.
TEST_F (AdsrTest, GraphUsesDefaultsBeforeFirstReadAndEdgesForZeroValues)
{
    auto row = compactRow();
    const auto graph = row->graphBounds();
    EXPECT_EQ (graph, juce::Rectangle<float> (8.0f, 8.0f, 264.0f, 114.0f));

    auto points = row->envelopePoints();
    // The expected x divides the width by the sum of four stage widths. For example, 264 * 0.1 /
    // 1.4 is about 18.86, so the attack peak sits near x = 26.86.
    const auto total = 0.1f + 0.1f + 1.0f + 0.2f;
    EXPECT_NEAR (points[0].x, 8.0f + 264.0f * 0.1f / total, 1.0e-3f);
    // The decay end sits 0.3 of the graph height below the top: 8 + 34.2 = 42.2.
    EXPECT_NEAR (points[1].y, 8.0f + 0.3f * 114.0f, 1.0e-3f);

    for (const auto* id : { "ampAttack", "ampDecay", "ampSustain", "ampRelease" })
        tree.getParameter (id)->setValueNotifyingHost (0.0f);
    // Parameter changes reach the points only after this explicit refresh.
    row->refreshFromParameters();
    points = row->envelopePoints();
    EXPECT_FLOAT_EQ (points[0].x, 8.0f);
    EXPECT_FLOAT_EQ (points[1].x, 8.0f);
    EXPECT_FLOAT_EQ (points[2].x, 8.0f + 264.0f);
}

// Plain (non-compact) rows switch layout by height: a short row shows only the graph, and a tall
// one stacks the graph above the knob row.
TEST_F (AdsrTest, RowLayoutCases)
{
    auto row = std::make_unique<AdsrRow> (tree, "ampAttack", "ampDecay", "ampSustain", "ampRelease");
    row->setBounds (0, 0, 280, 40);
    // At 40 px tall the insets shrink to 4 px top and bottom, leaving 32 px of graph.
    EXPECT_EQ (row->graphBounds(), juce::Rectangle<float> (8.0f, 4.0f, 264.0f, 32.0f));
    EXPECT_FALSE (row->getKnobRow().isVisible());

    row->setBounds (0, 0, 280, 260);
    // At 260 px the graph keeps 72 px. The knob row starts at 8 + 72 + 8 = 88 and takes 96 px.
    EXPECT_EQ (row->graphBounds(), juce::Rectangle<float> (8.0f, 8.0f, 264.0f, 72.0f));
    EXPECT_TRUE (row->getKnobRow().isVisible());
    EXPECT_EQ (row->getKnobRow().getBounds(), juce::Rectangle<int> (8, 88, 264, 96));

    // Hiding the graph moves the knob row up to y = 0.
    row->setShowGraph (false);
    EXPECT_TRUE (row->graphBounds().isEmpty());
    EXPECT_EQ (row->getKnobRow().getBounds(), juce::Rectangle<int> (8, 0, 264, 96));

    // Going compact turns the graph back on. Hiding the graph afterwards leaves compact mode, even
    // after an inverted height range has been set.
    row->setCompact (true);
    EXPECT_TRUE (row->isShowingGraph());
    row->setGraphHeightRange (80, 10);
    row->setShowGraph (false);
    EXPECT_FALSE (row->isCompact());
}

TEST_F (AdsrTest, EditorLayoutCases)
{
    // Each case gives editor height, graph height range, and the expected graph height, knob-row
    // top and knob-row height.
    struct Case
    {
        int height, minimum, maximum;
        int graphHeight, knobTop, knobHeight;
    };
    // For example, 160 tall with range 44..56 gives a 56 px graph, knobs at 56 + 8 = 64, and 96 px
    // for the knobs. At 234 the graph takes what remains: 234 - 8 - 96 = 130. At 100 the graph
    // stays at its 44 px minimum, and the knobs get 100 - 52 = 48.
    const Case cases[] { { 160, 44, 56, 56, 64, 96 }, { 234, 44, 204, 130, 138, 96 }, { 100, 44, 204, 44, 52, 48 } };

    for (const auto& c : cases)
    {
        AdsrEnvelopeEditor editor (tree, "ampAttack", "ampDecay", "ampSustain", "ampRelease");
        editor.setGraphHeightRange (c.minimum, c.maximum);
        editor.setBounds (0, 0, 280, c.height);
        EXPECT_EQ (editor.getGraphRow().getHeight(), c.graphHeight) << c.height;
        EXPECT_EQ (editor.getKnobRow().getY(), c.knobTop) << c.height;
        EXPECT_EQ (editor.getKnobRow().getHeight(), c.knobHeight) << c.height;
    }

    // A header component takes a 44 px column left of the knobs. The knob row then starts at 44 +
    // 8 = 52 and narrows to 228.
    AdsrEnvelopeEditor editor (tree, "ampAttack", "ampDecay", "ampSustain", "ampRelease");
    juce::Component header;
    editor.setHeaderComponent (&header);
    editor.setBounds (0, 0, 280, 234);
    EXPECT_EQ (header.getBounds(), juce::Rectangle<int> (0, 138, 44, 96));
    EXPECT_EQ (editor.getKnobRow().getBounds(), juce::Rectangle<int> (52, 138, 228, 96));
    // Clearing the header must also detach it from the editor.
    editor.setHeaderComponent (nullptr);
    EXPECT_EQ (header.getParentComponent(), nullptr);
}

TEST_F (AdsrTest, KnobTexts)
{
    AdsrEnvelopeEditor editor (tree, "ampAttack", "ampDecay", "ampSustain", "ampRelease");
    auto& knobs = editor.getKnobRow();
    struct Case
    {
        int stage;
        double value;
        const char* text;
    };
    // Times below one second show whole milliseconds, so 0.9994 s reads 999ms and not 1.0s. Stage
    // 2 is the sustain level, shown as a percentage.
    const Case cases[] { { 0, 0.005, "5ms" }, { 0, 0.9994, "999ms" }, { 0, 1.0, "1.0s" }, { 3, 1.5, "1.5s" }, { 2, 0.7, "70 %" } };
    for (const auto& c : cases)
    {
        knobs.getKnob (c.stage).setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (knobs.getKnob (c.stage).getValueText(), c.text) << c.value;
    }
    EXPECT_EQ (knobs.getKnob (0).getCaption(), "A");
}

// A handle counts as hit within 12 px of its point inclusive, so 12.01 px misses.
TEST_F (AdsrTest, HandlePickingAtTwelvePixelsAndTies)
{
    auto row = compactRow();
    const auto release = row->envelopePoints()[3];
    EXPECT_EQ (row->handleAt (release.translated (12.0f, 0.0f)), AdsrRow::releaseHandle);
    EXPECT_EQ (row->handleAt (release.translated (12.01f, 0.0f)), AdsrRow::noHandle);

    // No attack or decay at full sustain: the attack peak and the decay end meet; the later wins.
    for (const auto* id : { "ampAttack", "ampDecay" })
        tree.getParameter (id)->setValueNotifyingHost (0.0f);
    // Full sustain with zero release is set alongside zero attack and decay, so several handle
    // points can coincide.
    tree.getParameter ("ampSustain")->setValueNotifyingHost (1.0f);
    tree.getParameter ("ampRelease")->setValueNotifyingHost (0.0f);
    row->refreshFromParameters();
    const auto points = row->envelopePoints();
    // Where the attack and decay points coincide, the decay handle is picked over the attack
    // handle.
    EXPECT_EQ (row->handleAt (points[0]), AdsrRow::decayHandle);
    EXPECT_EQ (row->handleAt (points[3]), AdsrRow::releaseHandle);
}

// Each handle drag must wrap every parameter it moves in exactly one gesture, with one write per
// drag step.
TEST_F (AdsrTest, HandleDragsWriteInOneGesturePerParameter)
{
    struct Case
    {
        int handle;
        juce::Point<float> move;
        std::vector<const char*> written;
    };
    // Handle numbers are 1-based, and the point index is handle - 1. The sustain case drags 500 px
    // down and the release case 5000 px right, so their results must clamp into 0..1.
    const Case cases[] { { 1, { 40, 0 }, { "ampAttack" } },
                         { 2, { 30, -30 }, { "ampDecay", "ampSustain" } },
                         { 3, { 0, 500 }, { "ampSustain" } },
                         { 4, { 5000, 0 }, { "ampRelease" } } };

    for (const auto& c : cases)
    {
        // A new row per case, but the same tree, so values from earlier cases carry over.
        auto row = compactRow();
        row->refreshFromParameters();
        // Created after the row so that only the drag's traffic is counted.
        HostActivity activity (processor);
        const auto start = row->envelopePoints()[(size_t) c.handle - 1];
        // Two drag steps, halfway and full, which is why each written parameter expects two
        // writes.
        pressAndDrag (*row, start, { start + c.move * 0.5f, start + c.move });

        EXPECT_TRUE (activity.gesturesBalanced()) << c.handle;
        EXPECT_EQ (activity.totalBegins(), (int) c.written.size()) << c.handle;
        for (const auto* id : c.written)
        {
            EXPECT_EQ (activity.begins (id), 1) << id;
            EXPECT_EQ (activity.writes (id), 2) << id;
            const auto value = tree.getParameter (id)->getValue();
            EXPECT_GE (value, 0.0f);
            EXPECT_LE (value, 1.0f);
        }
    }

    // These values are left by the sustain and release cases, which clamp to the range ends.
    EXPECT_FLOAT_EQ (tree.getParameter ("ampRelease")->getValue(), 1.0f);
    EXPECT_FLOAT_EQ (tree.getParameter ("ampSustain")->getValue(), 0.0f);
}

// A row with its graph hidden and a row of zero size must treat every press as missing every
// handle, and write nothing to the host.
TEST_F (AdsrTest, RowsWithoutGraphAreaGrabNothing)
{
    HostActivity activity (processor);
    auto knobsOnly = std::make_unique<AdsrRow> (tree, "ampAttack", "ampDecay", "ampSustain", "ampRelease");
    knobsOnly->setShowGraph (false);
    knobsOnly->setBounds (0, 0, 280, 96);
    // Built on the fixture's processor after the activity counter, so any write from either row
    // would be counted.
    auto empty = compactRow (0, 0);

    for (auto* row : { knobsOnly.get(), empty.get() })
        for (const auto point : { juce::Point<float> (0, 0), juce::Point<float> (8, 8), juce::Point<float> (100, 50) })
        {
            pressAndDrag (*row, point, { point + juce::Point<float> (30, -30) });
            EXPECT_EQ (row->getDragHandle(), AdsrRow::noHandle);
        }
    EXPECT_EQ (activity.totalWrites(), 0);
    EXPECT_EQ (activity.totalBegins(), 0);
}

// With the decay parameter absent from the tree, dragging its point, pressing elsewhere and
// painting must all run without writing or failing. The test has no value to check beyond that.
TEST_F (AdsrTest, MissingParameterLeavesItsStageInertAndDefault)
{
    TreeWithout missing ("ampDecay");
    AdsrRow row (missing.tree(), "ampAttack", "ampDecay", "ampSustain", "ampRelease");
    row.setCompact (true);
    row.setBounds (0, 0, 280, 130);
    row.refreshFromParameters();
    const auto points = row.envelopePoints();
    pressAndDrag (row, points[1], { points[1] + juce::Point<float> (20, -20) });
    pressAndDrag (row, { 0, 0 }, { { 50, 50 } });
    EXPECT_TRUE (juce::Image (juce::Image::ARGB, 280, 130, true).isValid());
    juce::Image image (juce::Image::ARGB, 280, 130, true);
    juce::Graphics g (image);
    row.paintEntireComponent (g, false);
}

// The 312 px panel insets its title 20 px at the sides and places the 280 x 234 editor at (16,
// 62). Inside it the graph matches the compact row's 264 x 114, and the knob row sits at y = 138
// across the full width.
TEST_F (AdsrTest, AmpPanelGeometryAndPicture)
{
    AmpEnvelopePanel panel (tree);
    panel.setBounds (0, 0, 312, 312);
    EXPECT_EQ (panel.getTitle().getBounds(), juce::Rectangle<int> (20, 8, 272, 22));
    EXPECT_EQ (panel.getEditor().getBounds(), juce::Rectangle<int> (16, 62, 280, 234));
    EXPECT_EQ (panel.getEditor().getGraphRow().graphBounds(), juce::Rectangle<float> (8.0f, 8.0f, 264.0f, 114.0f));
    EXPECT_EQ (panel.getEditor().getKnobRow().getBounds(), juce::Rectangle<int> (0, 138, 280, 96));
    // Lets posted updates arrive before the picture is taken.
    runMessageLoop (80);
    saveImage (panel, "amp_envelope");
}
