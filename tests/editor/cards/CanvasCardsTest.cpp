/*
 * Builds the whole single-canvas view on a real processor and checks that it holds eight cards on
 * a fixed grid, that parameter changes made off the message thread reach the cards only through
 * the message loop, and that each card tolerates a tree lacking any one of its parameters. Cards
 * are found among the canvas's direct children by dynamic type. The two picture tests save images
 * through the shared support code.
 */
#include "CardTestSupport.h"

#include "editor/views/SingleCanvasView.h"

#include <thread>

using namespace cardtest;
using namespace kestrix::ui::widgets;

namespace
{
// Collects the canvas's direct children of one card type, in child order.
template <typename Card>
std::vector<Card*> cardsOf (juce::Component& canvas)
{
    std::vector<Card*> found;
    for (auto* child : canvas.getChildren())
        if (auto* card = dynamic_cast<Card*> (child))
            found.push_back (card);
    return found;
}

// The eight cards in the order the canvas builds them.
std::vector<juce::Component*> cardsInOrder (juce::Component& canvas)
{
    // The at() calls throw if a card type is absent or there are too few oscillator cards, which
    // fails the test instead of reading past the end.
    return { cardsOf<OscCard> (canvas).at (0), cardsOf<OscCard> (canvas).at (1), cardsOf<DetuneBar> (canvas).at (0),
             cardsOf<SourceUtilityStrip> (canvas).at (0), cardsOf<VoiceFilterPanel> (canvas).at (0),
             cardsOf<AmpEnvelopePanel> (canvas).at (0), cardsOf<DriveCard> (canvas).at (0), cardsOf<LfoCard> (canvas).at (0) };
}

// A grid with 12 px gaps: the top row's x positions are 0, 420 + 12 = 432, 432 + 204 + 12 = 648
// and 648 + 420 + 12 = 1080. The second row starts at 312 + 12 = 324. The far edges are 1284 and
// 636, the canvas size used below.
const juce::Rectangle<int> expectedBounds[] { { 0, 0, 420, 312 }, { 648, 0, 420, 312 }, { 432, 0, 204, 312 }, { 1080, 0, 204, 312 }, { 0, 324, 528, 312 }, { 540, 324, 312, 312 }, { 864, 324, 204, 312 }, { 1080, 324, 204, 312 } };

class CanvasCardsTest : public CardFixture
{
};
} // namespace

TEST_F (CanvasCardsTest, EightRealCardsAtTheirGridPlaces)
{
    kestrix::ui::views::SingleCanvasView canvas (processor);
    // Exactly the eight cards, and no other child components.
    EXPECT_EQ (canvas.getNumChildComponents(), 8);
    canvas.setBounds (0, 0, 1284, 636);
    const auto cards = cardsInOrder (canvas);
    for (size_t i = 0; i < cards.size(); ++i)
    {
        EXPECT_EQ (cards[i]->getBounds(), expectedBounds[i]) << i;
        EXPECT_TRUE (cards[i]->isVisible());
    }
    EXPECT_EQ (cardsOf<OscCard> (canvas)[0]->getTitle().getTitle(), "OSC 1");
    EXPECT_EQ (cardsOf<OscCard> (canvas)[1]->getTitle().getTitle(), "OSC 2");

    // Larger: the same fixed places. Below 8 px either way: nothing moves.
    canvas.setBounds (0, 0, 1500, 900);
    // A larger canvas keeps the same fixed places.
    for (size_t i = 0; i < cards.size(); ++i)
        EXPECT_EQ (cards[i]->getBounds(), expectedBounds[i]) << i;
    // A marker position that a layout pass would overwrite.
    cards[0]->setBounds (1, 2, 3, 4);
    // A width or height under 8 px skips layout, so the marker must survive both narrow cases. At
    // 8 x 8 layout runs again.
    canvas.setBounds (0, 0, 7, 636);
    EXPECT_EQ (cards[0]->getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
    canvas.setBounds (0, 0, 1284, 7);
    EXPECT_EQ (cards[0]->getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
    canvas.setBounds (0, 0, 8, 8);
    EXPECT_EQ (cards[0]->getBounds(), expectedBounds[0]);
}

TEST_F (CanvasCardsTest, PictureOfTheWholeCanvas)
{
    kestrix::ui::views::SingleCanvasView canvas (processor);
    canvas.setBounds (0, 0, 1284, 636);
    // Values are in each parameter's own units, chosen so the picture shows non-default states.
    setValue (tree, "osc1Wave", 5.0f);
    setValue (tree, "osc1DcwDepth", 0.6f);
    setValue (tree, "osc2Wave", 8.0f);
    setValue (tree, "osc2PulseWidth", 0.3f);
    setValue (tree, "lfo1Depth", 0.6f);
    setValue (tree, "drive", 9.0f);
    setValue (tree, "filterReso", 0.5f);
    // Lets posted updates and any timers run before painting.
    runMessageLoop (150);
    saveImage (canvas, "canvas");
}

TEST_F (CanvasCardsTest, ChangesFromAnotherThreadArriveOnlyThroughTheMessageLoop)
{
    // Held by pointer so it can be destroyed while updates for its cards are still queued.
    auto canvas = std::make_unique<kestrix::ui::views::SingleCanvasView> (processor);
    canvas->setBounds (0, 0, 1284, 636);
    auto* bar = cardsOf<DetuneBar> (*canvas).at (0);
    auto* strip = cardsOf<SourceUtilityStrip> (*canvas).at (0);
    auto* osc = cardsOf<OscCard> (*canvas).at (0);

    // The thread is joined before any check, so every change has been made but only queued for the
    // message thread.
    std::thread ([this]
                 {
        setValue (tree, "detuneMode", 1.0f);
        setValue (tree, "subLevel", -120.0f);
        setValue (tree, "noiseRouting", 1.0f);
        setValue (tree, "osc1Wave", 3.0f);
        setValue (tree, "subMode", 1.0f);
        setValue (tree, "subWave", 4.0f);
        setValue (tree, "drive", 20.0f);
        setValue (tree, "filterCutoff", 300.0f);
        setValue (tree, "lfo1Sync", 1.0f); })
        .join();

    // Before the loop runs, every card still shows the old state.
    EXPECT_EQ (bar->getBoundDetuneId(), "osc2Detune");
    EXPECT_FALSE (strip->isSubDimmed());
    EXPECT_EQ (strip->getNoiseRoutingControl()->getShownEndpoint(), 0);
    EXPECT_TRUE (osc->getWaveCell (0).getToggleState());

    // After the loop, each card reflects the changes: the detune bar rebinds to the hertz
    // parameter, the sub is dimmed, and the routing, wave and sub-wave controls follow.
    runMessageLoop();
    EXPECT_EQ (bar->getBoundDetuneId(), "osc2DetuneHz");
    EXPECT_TRUE (strip->isSubDimmed());
    EXPECT_EQ (strip->getNoiseRoutingControl()->getShownEndpoint(), 1);
    EXPECT_TRUE (osc->getWaveCell (3).getToggleState());
    EXPECT_EQ (strip->getSubWaveChoice().getSelectedId(), 6);

    // Posted calls whose cards are gone do nothing.
    std::thread ([this]
                 {
        // A second batch of changes, queued while the canvas still exists.
        setValue (tree, "detuneMode", 0.0f);
        setValue (tree, "subLevel", -20.0f);
        setValue (tree, "noiseRouting", 0.0f);
        setValue (tree, "osc1Wave", 1.0f);
        setValue (tree, "subWave", 2.0f);
        setValue (tree, "drive", 2.0f);
        setValue (tree, "filterCutoff", 900.0f);
        setValue (tree, "lfo1Sync", 0.0f); })
        .join();
    // Destroying the canvas before running the loop means the queued calls find their cards gone
    // and must do nothing.
    canvas.reset();
    runMessageLoop();
}

TEST_F (CanvasCardsTest, TreesMissingEachIdInTurn)
{
    // Every id that the five parameter-driven cards read; each pass leaves one of them out.
    const char* ids[] { "ampAttack", "ampDecay", "ampSustain", "ampRelease", "detuneMode", "osc2Detune", "osc2DetuneHz",
                        "osc2PhaseOffset", "phaseMode", "oscDrift", "stereoWidth", "filterEnabled", "filterModel",
                        "filterCutoff", "filterReso", "filterEnvAmount", "phaseMix", "phaseNotch", "filterAttack",
                        "filterDecay", "filterSustain", "filterRelease", "drive", "driveMode", "lfo1Rate", "lfo1Depth",
                        "lfo1Shape", "lfo1Sync", "lfoSyncBpm" };
    for (const auto* missing : ids)
    {
        // A separate host holds a tree lacking the one id, so the activity counter below watches
        // that host and not the fixture's processor.
        TreeWithout without (missing);
        auto& missingTree = without.tree();
        HostActivity activity (without.host);

        std::vector<std::unique_ptr<juce::Component>> cards;
        cards.push_back (std::make_unique<AmpEnvelopePanel> (missingTree));
        cards.push_back (std::make_unique<DetuneBar> (missingTree));
        // The filter, drive and LFO cards also take the fixture's full processor, so only their
        // tree lacks the id.
        cards.push_back (std::make_unique<VoiceFilterPanel> (missingTree, processor));
        cards.push_back (std::make_unique<DriveCard> (missingTree, processor));
        cards.push_back (std::make_unique<LfoCard> (missingTree, processor));
        // Same sizes as these cards get on the canvas grid.
        const juce::Rectangle<int> sizes[] { { 312, 312 }, { 204, 312 }, { 528, 312 }, { 204, 312 }, { 204, 312 } };

        for (size_t i = 0; i < cards.size(); ++i)
        {
            cards[i]->setBounds (sizes[i]);
            juce::Image image (juce::Image::ARGB, sizes[i].getWidth(), sizes[i].getHeight(), true);
            juce::Graphics g (image);
            // Painting every card at its real size must not fail when a parameter is missing.
            cards[i]->paintEntireComponent (g, false);
        }

        // Press and drag at (0, 0) and at every handle of every drawing.
        std::vector<std::pair<juce::Component*, juce::Point<float>>> presses;
        // The casts rely on the push order above.
        auto& amp = static_cast<AmpEnvelopePanel&> (*cards[0]);
        for (const auto& point : amp.getEditor().getGraphRow().envelopePoints())
            presses.push_back ({ &amp.getEditor().getGraphRow(), point });
        auto& filter = static_cast<VoiceFilterPanel&> (*cards[2]);
        // Presses are gathered at each draggable spot: every envelope point, the filter's cutoff
        // handle, and a point inside the drive thumbnail and the LFO preview. The card corners are
        // added as well.
        presses.push_back ({ &filter.getResponseStrip(), filter.getResponseStrip().cutoffHandlePosition() });
        for (const auto& point : filter.getEnvelopeEditor().getGraphRow().envelopePoints())
            presses.push_back ({ &filter.getEnvelopeEditor().getGraphRow(), point });
        presses.push_back ({ &static_cast<DriveCard&> (*cards[3]).getThumbnail(), { 20, 20 } });
        presses.push_back ({ &static_cast<LfoCard&> (*cards[4]).getPreview(), { 20, 20 } });
        for (auto& card : cards)
            presses.push_back ({ card.get(), { 0, 0 } });
        for (auto [component, point] : presses)
        {
            // Each spot gets a drag from the spot itself and another from the corner, so both hit
            // and miss paths run.
            pressAndDrag (*component, point, { point.translated (15, -25) });
            pressAndDrag (*component, { 0, 0 }, { { 5, 5 } });
        }

        // Gestures must pair up even for controls whose parameter is missing.
        EXPECT_TRUE (activity.gesturesBalanced()) << missing;
        runMessageLoop (20);
    }
}
