/*
 * Tests for MatrixSlideOut, a panel that holds a title label, a close button and one RoutingRow
 * per matrix slot. The first fixture builds the panel from the FxFixture's processor. Its helpers
 * make knobs wired to matrix destinations and send mouse moves through a row's hover relay, which
 * is how hovering reaches the knobs and the processor's rowHoverHook. The second fixture opens the
 * whole editor, so it can check keyboard traversal and hit testing while a slide-out is showing.
 */
#include "editor/matrix/MatrixSlideOut.h"
#include "editor/EditorTestSupport.h"
#include "editor/fx/FxTestSupport.h"
#include "editor/matrix/KnobWiring.h"
#include "editor/matrix/MatrixHooks.h"

using kestrix::ui::widgets::MatrixSlideOut;
using kestrix::ui::widgets::RoutingRow;
namespace matrix = kestrix::ui::matrix;

namespace
{
class MatrixSlideOutTest : public fxtest::FxFixture
{
protected:
    void TearDown() override
    {
        // Hooks set in the tests capture local vectors by reference. Clearing the hook before the
        // base teardown stops a later hover from calling into a vector that no longer exists.
        matrix::rowHoverHook (processor) = nullptr;
        fxtest::FxFixture::TearDown();
    }

    // The knob is wired to the numbered destination of the given processor. Ownership goes back to
    // the test so it can destroy the knob mid-test, as the hover test does with cutoffB.
    std::unique_ptr<dovrel::widgets::Knob> wiredKnob (KestrixAudioProcessor& owner, const juce::String& id, int destination)
    {
        auto knob = matrixtest::makeKnob (owner, id);
        matrix::wireKnob (*knob, owner, id, destination);
        return knob;
    }

    void hoverRow (int index)
    {
        auto& row = slideOut.getRow (index);
        // The point (30, 30) lies inside the row. The move goes to the hover relay, not the row,
        // because the relay is what reports hovering.
        row.getHoverRelay().mouseMove (matrixtest::mouseAt (row, { 30.0f, 30.0f }));
    }

    // This member is initialised after the FxFixture base, so processor already exists when the
    // panel is built from it.
    MatrixSlideOut slideOut { processor };
};
} // namespace

TEST_F (MatrixSlideOutTest, HoldsItsTitleCloseButtonAndEightRowsInOrder)
{
    // 10 children are one title, one close button and eight rows, in that order, so row i is child
    // i + 2.
    ASSERT_EQ (slideOut.getNumChildComponents(), 10);
    EXPECT_EQ (slideOut.getChildComponent (0), &slideOut.getTitleLabel());
    EXPECT_EQ (slideOut.getChildComponent (1), &slideOut.getCloseButton());
    for (int index = 0; index < MatrixSlideOut::numRows; ++index)
    {
        EXPECT_EQ (slideOut.getChildComponent (index + 2), &slideOut.getRow (index));
        // Slots are one-based: row 0 edits slot 1.
        EXPECT_EQ (slideOut.getRow (index).getSlot(), index + 1);
        EXPECT_TRUE (slideOut.getRow (index).isVisible());
        // Casting to bool checks that the panel has assigned each row's hover callback.
        EXPECT_TRUE ((bool) slideOut.getRow (index).onHover);
    }

    auto& title = slideOut.getTitleLabel();
    EXPECT_EQ (title.getText(), "MODULATION MATRIX");
    EXPECT_EQ (title.findColour (juce::Label::textColourId), kestrix::ui::theme::Palette::textSecondary);
    EXPECT_EQ (title.getProperties()["kestrix.theme.label"].toString(), "text.secondary");

    auto& close = slideOut.getCloseButton();
    EXPECT_EQ (close.getButtonText(), juce::String::fromUTF8 ("\xe2\x9c\x95"));
    EXPECT_EQ (close.getTitle(), "Close modulation matrix");
    EXPECT_EQ (close.getTooltip(), "Close modulation matrix");
    EXPECT_EQ (close.getHelpText(), "Close the modulation matrix.");
    EXPECT_TRUE (close.getWantsKeyboardFocus());

    EXPECT_TRUE (slideOut.isKeyboardFocusContainer());
    bool self = false, children = false;
    slideOut.getInterceptsMouseClicks (self, children);
    // The panel takes clicks for itself as well as its children, so a click between rows stops at
    // the panel.
    EXPECT_TRUE (self && children) << "a click on an empty part must not reach the canvas beneath";
}

TEST_F (MatrixSlideOutTest, LaysOutTwoColumnsOfFourRowsAtTheEditorsBounds)
{
    // Traced with padding 16: close x = 1284 - 16 - 44 = 1224, and the title fills 16..1224, which
    // is 1208 wide. Inner width 1252 minus the 12 px gap gives columns (1252 - 12) / 2 = 620, so
    // the right column starts at 16 + 620 + 12 = 648. Row tops step by 88 + 8 = 96 from 68, and
    // the last row ends at 356 + 88 = 444 = 460 - 16.
    slideOut.setBounds (24, 280, 1284, 460);
    EXPECT_EQ (slideOut.getTitleLabel().getBounds(), juce::Rectangle<int> (16, 16, 1208, 44));
    EXPECT_EQ (slideOut.getCloseButton().getBounds(), juce::Rectangle<int> (1224, 16, 44, 44));
    const int tops[] { 68, 164, 260, 356 };
    for (int index = 0; index < MatrixSlideOut::numRows; ++index)
        EXPECT_EQ (slideOut.getRow (index).getBounds(), juce::Rectangle<int> (index < 4 ? 16 : 648, tops[index % 4], 620, 88)) << index;
}

TEST_F (MatrixSlideOutTest, TinySizesGiveNoChildANegativeSize)
{
    // Inner widths from nothing through the 12 px column gap and a little beyond.
    for (const auto width : { 0, 1, 16, 31, 32, 33, 37, 43, 44, 45, 46, 50, 60, 100 })
        for (const auto height : { 0, 1, 16, 31, 32, 33, 60, 68, 76, 100, 200 })
        {
            SCOPED_TRACE (std::to_string (width) + " x " + std::to_string (height));
            slideOut.setSize (width, height);
            // setSize calls resized only when the size changes, so resized is called by hand to
            // cover the first pass of each loop.
            slideOut.resized(); // also at the size it was born with
            EXPECT_TRUE (fxtest::negativeSizes (slideOut).empty());
            for (int index = 0; index < MatrixSlideOut::numRows; ++index)
                EXPECT_LE (slideOut.getRow (index).getRight(), juce::jmax (16, width - 16));
        }

    // With inner width 37 - 32 = 5, the column width clamps to 0. The right column's x clamps to
    // the inner right edge, 37 - 16 = 21, instead of 16 + 0 + 12 = 28.
    slideOut.setSize (37, 200); // inner width 5, below the column gap
    EXPECT_EQ (slideOut.getRow (0).getBounds(), juce::Rectangle<int> (16, 68, 0, 88));
    EXPECT_EQ (slideOut.getRow (4).getBounds(), juce::Rectangle<int> (21, 68, 0, 88));
}

TEST_F (MatrixSlideOutTest, TheCloseButtonCallsOnCloseWhenSetAndNothingOtherwise)
{
    auto& close = slideOut.getCloseButton();
    // With onClose unset, a click must do nothing. triggerClick delivers asynchronously, so the
    // message loop is run after each click.
    close.triggerClick();
    matrixtest::runMessageLoop();

    auto calls = 0;
    slideOut.onClose = [&calls]
    { ++calls; };
    close.triggerClick();
    matrixtest::runMessageLoop();
    // Return and space each act as a click. With the mouse click, that makes three calls; the
    // click made before onClose was set does not count.
    EXPECT_TRUE (close.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    matrixtest::runMessageLoop();
    EXPECT_TRUE (close.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    matrixtest::runMessageLoop();
    EXPECT_EQ (calls, 3);
}

TEST_F (MatrixSlideOutTest, RowHoverFlashesOnlyThisProcessorsKnobsOfTheDestinationAndCallsItsHook)
{
    // A second processor with its own knob and hook shows that flashing and hook calls stay with
    // the processor the panel was built from.
    KestrixAudioProcessor other;
    auto cutoffA = wiredKnob (processor, "filterCutoff", 1);
    auto cutoffB = wiredKnob (processor, "filterCutoff", 1);
    auto drive = wiredKnob (processor, "drive", 2);
    auto otherCutoff = wiredKnob (other, "filterCutoff", 1);

    std::vector<int> hookCalls, otherHookCalls;
    matrix::rowHoverHook (processor) = [&hookCalls] (int destination)
    { hookCalls.push_back (destination); };
    matrix::rowHoverHook (other) = [&otherHookCalls] (int destination)
    { otherHookCalls.push_back (destination); };

    // Slot 1 routes into cutoff, slot 2 has no destination.
    matrixtest::setSlots (processor, { { 1, 1, 0.5f }, { 2, 0, 0.5f } });

    // Row 1 is slot 2, whose destination is 0.
    hoverRow (1);
    EXPECT_FALSE (cutoffA->isFlashing());
    EXPECT_FALSE (cutoffB->isFlashing());
    EXPECT_TRUE (hookCalls.empty()) << "a row without a destination calls nothing";

    hoverRow (0);
    EXPECT_TRUE (cutoffA->isFlashing());
    EXPECT_TRUE (cutoffB->isFlashing());
    EXPECT_FALSE (drive->isFlashing());
    EXPECT_FALSE (otherCutoff->isFlashing()) << "another processor's knob on the same destination";
    EXPECT_EQ (hookCalls, std::vector<int> { 1 });
    EXPECT_TRUE (otherHookCalls.empty());

    // Direct calls with destination 0 and with a negative destination do not reach the hook.
    slideOut.onRowHover (0);
    slideOut.onRowHover (-3);
    EXPECT_EQ (hookCalls, std::vector<int> { 1 });

    // A knob that is gone is skipped.
    cutoffB.reset();
    // Destination 1 still reaches the hook after cutoffB is destroyed.
    slideOut.onRowHover (1);
    EXPECT_EQ (hookCalls, (std::vector<int> { 1, 1 }));

    // TearDown clears only the fixture processor's hook, so the other processor's hook is cleared
    // here.
    matrix::rowHoverHook (other) = nullptr;
}

TEST_F (MatrixSlideOutTest, RowsFollowAKnobsMenuWithoutBeingReopened)
{
    matrixtest::setSlots (processor, {});
    auto rate = wiredKnob (processor, "modFxRate", 32);
    matrixtest::runMessageLoop();
    ASSERT_EQ (slideOut.getRow (0).getSourceChip().getLabel(), "OFF");

    // The menu item at this offset is LFO 1. Choosing it writes slot 1 through the knob, and the
    // row picks that change up without being rebuilt.
    rate->handleMenuResult (dovrel::widgets::Knob::firstSourceItem + 4); // LFO 1
    matrixtest::runMessageLoop();

    EXPECT_EQ (matrixtest::readSlot (processor, 1).destination, 32);
    EXPECT_EQ (slideOut.getRow (0).getSourceChip().getLabel(), "LFO 1");
    EXPECT_TRUE (slideOut.getRow (0).getAmountBar().isVisible());
    EXPECT_NEAR (slideOut.getRow (0).getAmountBar().getValue(), 0.35f, 1.0e-5f);
    // ComboBox ids are the destination plus one, so destination 32 shows as id 33.
    EXPECT_EQ (slideOut.getRow (0).getDestinationChoice().getSelectedId(), 33);
}

class MatrixSlideOutInEditorTest : public editortest::EditorFixture
{
};

TEST_F (MatrixSlideOutInEditorTest, TabWalksTheRowsOwnControlsOnly)
{
    auto& opened = openEditor();
    opened.showView (kestrix::ui::Editor::View::Matrix);
    auto& panel = opened.getMatrixSlideOut();
    ASSERT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (24, 280, 1284, 460));

    // The panel is a focus container, so the traverser built from the close button lists only
    // components inside the panel.
    auto traverser = panel.getCloseButton().createKeyboardFocusTraverser();
    const auto order = traverser->getAllComponents (&panel);
    auto chips = 0, bars = 0;
    for (auto* component : order)
    {
        EXPECT_TRUE (panel.isParentOf (component));
        chips += dynamic_cast<kestrix::ui::widgets::SourceChip*> (component) != nullptr;
        bars += dynamic_cast<dovrel::widgets::BipolarBar*> (component) != nullptr;
    }
    // There is one source chip per row. Amount bars are counted as at least one because a row with
    // no source hides its bar.
    EXPECT_EQ (chips, 8);
    EXPECT_GE (bars, 1);
    // There is nothing after the last control, so Tab does not leave the panel.
    EXPECT_EQ (traverser->getNextComponent (order.back()), nullptr);
}

TEST_F (MatrixSlideOutInEditorTest, EveryPointOverTheOpenPanelHitsThePanelNotTheCanvas)
{
    auto& opened = openEditor();
    for (const auto view : { kestrix::ui::Editor::View::Matrix, kestrix::ui::Editor::View::Fx })
    {
        opened.showView (view);
        // The static_cast gives both branches of the conditional operator the same type.
        juce::Component& panel = view == kestrix::ui::Editor::View::Matrix ? static_cast<juce::Component&> (opened.getMatrixSlideOut())
                                                                           : opened.getFxSlideOut();
        auto& content = opened.getContent();
        const auto area = panel.getBounds();
        // Points are sampled every 9 px across and 7 px down the whole panel area.
        for (int y = area.getY(); y < area.getBottom(); y += 7)
            for (int x = area.getX(); x < area.getRight(); x += 9)
            {
                auto* hit = content.getComponentAt (x, y);
                ASSERT_TRUE (hit == &panel || panel.isParentOf (hit)) << x << ", " << y << " reaches " << (hit != nullptr ? hit->getName() : "nothing");
            }
    }
}
