/*
 * Checks the single canvas view's eight child cards: their types and order, that all are visible,
 * and where layout puts them. They sit at fixed pixel bounds on a grid with 12 px gutters whatever
 * the canvas size. The one exception is a side narrower than 8 px: then layout does not run and
 * the cards keep their last bounds, which start empty. A further test checks that the ground
 * colour is painted outside the grid.
 */
#include "editor/views/SingleCanvasView.h"
#include "ui/theme/Palette.h"

#include <gtest/gtest.h>

namespace
{

using kestrix::ui::views::SingleCanvasView;

// The cards in the order they are added, with the bounds the fixed grid gives them.
const std::vector<std::pair<const char*, juce::Rectangle<int>>> cardPlaces {
    { "oscillator 1 card", { 0, 0, 420, 312 } },
    { "oscillator 2 card", { 648, 0, 420, 312 } },
    { "oscillator link bar", { 432, 0, 204, 312 } },
    { "sub and noise strip", { 1080, 0, 204, 312 } },
    { "filter card", { 0, 324, 528, 312 } },
    { "amplitude envelope card", { 540, 324, 312, 312 } },
    { "drive card", { 864, 324, 204, 312 } },
    { "LFO card", { 1080, 324, 204, 312 } },
};

// Collects the bounds in child order, so index i lines up with cardPlaces[i].
std::vector<juce::Rectangle<int>> cardBounds (const SingleCanvasView& canvas)
{
    std::vector<juce::Rectangle<int>> bounds;
    for (auto* card : canvas.getChildren())
        bounds.push_back (card->getBounds());
    return bounds;
}

void expectGridPlaces (const SingleCanvasView& canvas, const char* what)
{
    const auto bounds = cardBounds (canvas);
    // The count is checked first so the loop below never reads past cardPlaces.
    ASSERT_EQ (bounds.size(), cardPlaces.size()) << what;

    for (size_t i = 0; i < bounds.size(); ++i)
        EXPECT_EQ (bounds[i], cardPlaces[i].second) << what << ": " << cardPlaces[i].first;
}

// A new processor and canvas for each test. processor is declared first so it is built before the
// canvas that takes it by reference.
class CanvasViewTest : public ::testing::Test
{
protected:
    KestrixAudioProcessor processor;
    SingleCanvasView canvas { processor };
};

} // namespace

TEST_F (CanvasViewTest, EightVisibleCardsInTheirOrder)
{
    // Child order matters: the other tests match bounds to cardPlaces by index.
    ASSERT_EQ (canvas.getNumChildComponents(), 8);

    using namespace kestrix::ui::widgets;
    EXPECT_NE (dynamic_cast<OscCard*> (canvas.getChildComponent (0)), nullptr);
    EXPECT_NE (dynamic_cast<OscCard*> (canvas.getChildComponent (1)), nullptr);
    EXPECT_NE (dynamic_cast<DetuneBar*> (canvas.getChildComponent (2)), nullptr);
    EXPECT_NE (dynamic_cast<SourceUtilityStrip*> (canvas.getChildComponent (3)), nullptr);
    EXPECT_NE (dynamic_cast<VoiceFilterPanel*> (canvas.getChildComponent (4)), nullptr);
    EXPECT_NE (dynamic_cast<AmpEnvelopePanel*> (canvas.getChildComponent (5)), nullptr);
    EXPECT_NE (dynamic_cast<DriveCard*> (canvas.getChildComponent (6)), nullptr);
    EXPECT_NE (dynamic_cast<LfoCard*> (canvas.getChildComponent (7)), nullptr);

    for (auto* card : canvas.getChildren())
        EXPECT_TRUE (card->isVisible());
}

TEST_F (CanvasViewTest, AtItsSizeTheCardsLieOnTheGridWithTwelvePixelGaps)
{
    // 1284 × 636 is exactly the grid's extent: 1080 + 204 wide and 324 + 312 high.
    canvas.setSize (1284, 636);
    expectGridPlaces (canvas, "1284 x 636");

    const auto bounds = cardBounds (canvas);
    for (size_t i = 0; i < bounds.size(); ++i)
    {
        EXPECT_TRUE (canvas.getLocalBounds().contains (bounds[i])) << cardPlaces[i].first;

        for (size_t j = i + 1; j < bounds.size(); ++j)
            EXPECT_FALSE (bounds[i].intersects (bounds[j])) << cardPlaces[i].first << " / " << cardPlaces[j].first;
    }

    // Neighbours along each row, then down each column, are one 12 px gutter apart.
    EXPECT_EQ (bounds[0].getRight() + 12, bounds[2].getX());
    // The top row runs 0, 2, 1, 3 across: the link bar is added third but sits between the two
    // oscillator cards.
    EXPECT_EQ (bounds[2].getRight() + 12, bounds[1].getX());
    EXPECT_EQ (bounds[1].getRight() + 12, bounds[3].getX());
    EXPECT_EQ (bounds[4].getRight() + 12, bounds[5].getX());
    EXPECT_EQ (bounds[5].getRight() + 12, bounds[6].getX());
    EXPECT_EQ (bounds[6].getRight() + 12, bounds[7].getX());
    // Only the outer columns are checked vertically: oscillator 1 above the filter card, and the
    // sub strip above the LFO card.
    EXPECT_EQ (bounds[0].getBottom() + 12, bounds[4].getY());
    EXPECT_EQ (bounds[3].getBottom() + 12, bounds[7].getY());
}

TEST_F (CanvasViewTest, BelowOneLayoutUnitTheCardsStayWhereTheyAre)
{
    // With one side at 7 px nothing is laid out, so the cards keep the empty bounds they start
    // with.
    canvas.setSize (7, 636);
    for (const auto& bounds : cardBounds (canvas))
        EXPECT_TRUE (bounds.isEmpty());

    canvas.setSize (1284, 7);
    for (const auto& bounds : cardBounds (canvas))
        EXPECT_TRUE (bounds.isEmpty());

    canvas.setSize (8, 8);
    expectGridPlaces (canvas, "8 x 8");

    // Once laid out at 8 × 8, shrinking to 7 × 7 or 0 × 0 leaves the cards where they were.
    canvas.setSize (7, 7);
    expectGridPlaces (canvas, "7 x 7 after 8 x 8");

    canvas.setSize (0, 0);
    expectGridPlaces (canvas, "0 x 0");
}

TEST_F (CanvasViewTest, SmallerAndLargerCanvasesKeepTheFixedPlaces)
{
    // The sizes are smaller than the grid, one pixel short on each side, and larger than it.
    for (auto size : { juce::Point<int> (640, 320), juce::Point<int> (1283, 635), juce::Point<int> (1300, 700), juce::Point<int> (2000, 1000) })
    {
        canvas.setSize (size.x, size.y);
        expectGridPlaces (canvas, (juce::String (size.x) + " x " + juce::String (size.y)).toRawUTF8());
    }
}

TEST_F (CanvasViewTest, PaintsTheGroundRightOfAndBelowTheGrid)
{
    // At 1400 × 700 the canvas runs past the grid, so the sampled pixels to the right, below and
    // at the far corner lie outside every card.
    canvas.setSize (1400, 700);
    const auto image = canvas.createComponentSnapshot (canvas.getLocalBounds());
    const auto ground = kestrix::ui::theme::Palette::bgGround;
    EXPECT_TRUE (canvas.isOpaque());
    EXPECT_EQ (image.getPixelAt (1350, 100), ground);
    EXPECT_EQ (image.getPixelAt (100, 680), ground);
    EXPECT_EQ (image.getPixelAt (1399, 699), ground);
}
