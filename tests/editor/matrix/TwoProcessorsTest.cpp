#include "MatrixTestSupport.h"

#include "editor/matrix/KnobRegistry.h"
#include "editor/matrix/KnobWiring.h"
#include "editor/matrix/MatrixHooks.h"

using namespace kestrix::ui::matrix;

namespace
{
// Stands in for one plug-in window: it sets its processor's hooks as the editor does and
// counts what reaches it.
struct EditorStandIn : juce::Component
{
    explicit EditorStandIn (KestrixAudioProcessor& p)
        : processor (p)
    {
        setMatrixHooks (
            processor, *this, [this] (int destination)
            { reveals.push_back (destination); },
            [this] (int destination)
            { hovers.push_back (destination); });
    }

    ~EditorStandIn() override { clearMatrixHooks (processor, *this); }

    KestrixAudioProcessor& processor;
    std::vector<int> reveals, hovers;
};

class TwoProcessorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The first processor routes source 5 into destination 1 at 0.5; the second has an empty
        // matrix.
        matrixtest::setSlots (first, { { 5, 1, 0.5f } });
        matrixtest::setSlots (second, {});
        wireKnob (*firstKnob, first, "filterCutoff", 1);
        wireKnob (*secondKnob, second, "filterCutoff", 1);
    }

    KestrixAudioProcessor first, second;
    std::unique_ptr<EditorStandIn> firstEditor = std::make_unique<EditorStandIn> (first);
    std::unique_ptr<EditorStandIn> secondEditor = std::make_unique<EditorStandIn> (second);
    std::unique_ptr<dovrel::widgets::Knob> firstKnob = matrixtest::makeKnob (first, "filterCutoff");
    std::unique_ptr<dovrel::widgets::Knob> secondKnob = matrixtest::makeKnob (second, "filterCutoff");
};
} // namespace

TEST_F (TwoProcessorsTest, EachRefreshTouchesOnlyItsOwnKnobs)
{
    // With a live amount of 0.5 the first knob shows 0.75. The second knob has nothing routed and
    // stays unmodulated at its 0.5 position.
    const LiveModulationAmounts firstLive { 0.5f };
    const LiveModulationAmounts secondLive {};

    // Both orders are run, so a refresh of one processor must not overwrite the other processor's
    // knob.
    for (const bool firstGoesFirst : { true, false })
    {
        SCOPED_TRACE (firstGoesFirst ? "first, then second" : "second, then first");
        if (firstGoesFirst)
        {
            refreshKnobModulation (first, firstLive);
            refreshKnobModulation (second, secondLive);
        }
        else
        {
            refreshKnobModulation (second, secondLive);
            refreshKnobModulation (first, firstLive);
        }

        EXPECT_TRUE (firstKnob->isModulated());
        EXPECT_DOUBLE_EQ (firstKnob->getModulationPosition(), 0.75);
        EXPECT_FALSE (secondKnob->isModulated());
        EXPECT_DOUBLE_EQ (secondKnob->getModulationPosition(), 0.5);
    }
}

TEST_F (TwoProcessorsTest, RowHoverFlashesAndCallsOnlyItsOwnWindow)
{
    relayRowHover (first, 1);
    EXPECT_TRUE (firstKnob->isFlashing());
    EXPECT_FALSE (secondKnob->isFlashing());
    EXPECT_EQ (firstEditor->hovers, (std::vector<int> { 1 }));
    EXPECT_TRUE (secondEditor->hovers.empty());

    relayRowHover (second, 0);
    EXPECT_FALSE (secondKnob->isFlashing()) << "a row without destination flashes nothing";
    EXPECT_TRUE (secondEditor->hovers.empty()) << "and does not call the hook";
}

TEST_F (TwoProcessorsTest, RevealOpensTheKnobsOwnWindow)
{
    // A reveal from a knob calls its own processor's hook with the knob's destination, 1.
    firstKnob->handleMenuResult (dovrel::widgets::Knob::revealItem);
    secondKnob->handleMenuResult (dovrel::widgets::Knob::revealItem);
    secondKnob->handleMenuResult (dovrel::widgets::Knob::revealItem);
    EXPECT_EQ (firstEditor->reveals, (std::vector<int> { 1 }));
    EXPECT_EQ (secondEditor->reveals, (std::vector<int> { 1, 1 }));
}

TEST_F (TwoProcessorsTest, ClosingOneWindowLeavesTheOtherWorking)
{
    firstEditor.reset();

    firstKnob->handleMenuResult (dovrel::widgets::Knob::revealItem);
    relayRowHover (first, 1);
    secondKnob->handleMenuResult (dovrel::widgets::Knob::revealItem);
    relayRowHover (second, 1);

    EXPECT_EQ (secondEditor->reveals, (std::vector<int> { 1 }));
    EXPECT_EQ (secondEditor->hovers, (std::vector<int> { 1 }));
    EXPECT_FALSE (revealInMatrixHook (first)) << "emptied by its own editor";
    EXPECT_TRUE (revealInMatrixHook (second)) << "another window's editor leaves it alone";
}

TEST_F (TwoProcessorsTest, HooksOfAWindowGoneWithoutClearingReachNothing)
{
    int calls = 0;
    auto window = std::make_unique<juce::Component>();
    setMatrixHooks (
        first, *window, [&calls] (int)
        { ++calls; },
        [&calls] (int)
        { ++calls; });
    clearMatrixHooks (first, *firstEditor);
    ASSERT_TRUE (revealInMatrixHook (first)) << "an earlier editor of the processor no longer owns them";

    revealInMatrix (first, 1);
    EXPECT_EQ (calls, 1);

    // The owner is deleted without clearing. The stored hooks then reach nothing, and the next
    // clear drops them even though the owner is not named.
    window.reset();
    revealInMatrix (first, 1);
    callRowHoverHook (first, 1);
    firstKnob->handleMenuResult (dovrel::widgets::Knob::revealItem);
    EXPECT_EQ (calls, 1);

    clearMatrixHooks (first, *firstEditor);
    EXPECT_FALSE (revealInMatrixHook (first)) << "hooks of a window that is gone are dropped";
}
