/*
 * Tests SegmentCell and SegmentedControl against a choice parameter named curve, held by a test
 * ParameterHost. Each cell sizes itself from its upper-cased label. The control lays its cells in
 * a row separated by a gap chosen by a spacing step, shares any spare width among them, and lights
 * the cell matching the parameter's index. Clicking an unlit cell writes the parameter inside one
 * host gesture and reports the index through onChange. A change made on another thread reaches the
 * cells only once the message loop runs, and is not reported through onChange.
 */
#include "WidgetTestSupport.h"

#include "widgets/SegmentedControl.h"
#include "widgets/TextRoles.h"

#include <thread>

using dovrel::widgets::SegmentCell;
using dovrel::widgets::SegmentedControl;
namespace widgets = dovrel::widgets;

namespace
{
std::vector<bool> toggleStates (SegmentedControl& control)
{
    std::vector<bool> states;
    for (int i = 0; i < control.getNumCells(); ++i)
        states.push_back (control.getCell (i).getToggleState());
    return states;
}

std::vector<int> cellWidths (SegmentedControl& control)
{
    std::vector<int> widths;
    for (int i = 0; i < control.getNumCells(); ++i)
        widths.push_back (control.getCell (i).getWidth());
    return widths;
}

void setFromAnotherThread (juce::RangedAudioParameter& parameter, float normalised)
{
    // The lambda captures the parameter and value by reference, which holds because join waits for
    // the thread before this function returns. The notification therefore comes from a thread
    // other than the test's own.
    std::thread ([&]
                 { parameter.setValueNotifyingHost (normalised); })
        .join();
}
} // namespace

class SegmentedControlTest : public ::testing::Test
{
protected:
    SegmentedControlTest()
    {
        control.onChange = [this] (int index)
        { changes.push_back (index); };
    }

    // Declaration order matters: host is built first, curve refers into it, and control is built
    // from curve.
    widgettest::ParameterHost host;
    juce::AudioParameterChoice& curve = host.choice ("curve");
    SegmentedControl control{ curve, { "Lin", "Exp", "Log" } };
    std::vector<int> changes;
};

TEST (SegmentCell, PreferredWidthIsTheCapitalisedLabelPlusMarginsAtLeast44)
{
    // The expected width is the heading-role width of the upper-cased label, rounded up, plus 24,
    // never below 44. The empty label gives 0 + 24, which rises to 44.
    for (const juce::String label : { "", "a", "lin", "Very long segment label" })
    {
        SegmentCell cell (label);
        const auto textWidth = (int) std::ceil (widgets::roleFont (widgets::headingRole).getStringWidthFloat (label.toUpperCase()));
        EXPECT_EQ (cell.preferredWidth(), juce::jmax (44, textWidth + 24)) << label;
        EXPECT_EQ (cell.getWidth(), cell.preferredWidth());
        EXPECT_EQ (cell.getHeight(), 44);
        EXPECT_EQ (cell.getTitle(), label);
        EXPECT_TRUE (cell.getWantsKeyboardFocus());
        EXPECT_TRUE (cell.getClickingTogglesState());
    }
}

TEST_F (SegmentedControlTest, StartsAsWideAsItsCellsWithTheCurrentIndexLit)
{
    EXPECT_EQ (control.getNumCells(), 3);
    // With the default spacing the control is exactly the sum of its three cells, so there is no
    // gap.
    const auto sum = control.getCell (0).preferredWidth() + control.getCell (1).preferredWidth() + control.getCell (2).preferredWidth();
    EXPECT_EQ (control.getPreferredWidth(), sum);
    EXPECT_EQ (control.getWidth(), sum);
    EXPECT_EQ (control.getHeight(), 44);
    // The parameter starts at index 0, so only the first cell is lit.
    EXPECT_EQ (toggleStates (control), (std::vector<bool>{ true, false, false }));
}

TEST_F (SegmentedControlTest, EveryControlHasItsOwnRadioGroup)
{
    SegmentedControl other (curve, { "A", "B" });
    EXPECT_GT (control.getRadioGroupId(), 0);
    // Each new control takes the id one above the previous one, and its cells share it, so the two
    // controls' cells sit in separate groups.
    EXPECT_EQ (other.getRadioGroupId(), control.getRadioGroupId() + 1);
    EXPECT_EQ (other.getCell (0).getRadioGroupId(), other.getRadioGroupId());
}

TEST_F (SegmentedControlTest, ClicksWriteTheParameterAsOneGesture)
{
    struct Row
    {
        int cell;
        std::vector<std::string> hostEvents;
        std::vector<int> changes;
    };
    // Rows run in order against one control: cell 0 (already lit), then 2, 2 again, then 1. Only a
    // change of index produces the begin, set, end sequence and a single onChange.
    const Row rows[] = {
        { 0, {}, {} }, // already lit: nothing
        { 2, { "begin", "set 2.0000", "end" }, { 2 } },
        { 2, {}, {} },
        { 1, { "begin", "set 1.0000", "end" }, { 1 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("click on cell " + std::to_string (row.cell));
        // A fresh recorder for each row, so each row sees only its own host events.
        widgettest::HostRecorder recorder (curve);
        changes.clear();

        control.getCell (row.cell).triggerClick();
        // Lets queued messages run before the checks.
        widgettest::runMessageLoop (20);

        EXPECT_EQ (recorder.events, row.hostEvents);
        EXPECT_EQ (changes, row.changes);
        EXPECT_EQ (curve.getIndex(), row.cell);
        EXPECT_TRUE (control.getCell (row.cell).getToggleState());
    }
}

TEST_F (SegmentedControlTest, SpacingSetsGapAndPreferredWidth)
{
    const auto cells = control.getPreferredWidth();
    struct Row
    {
        int step, gap;
    };
    // Each step gives a fixed gap, for example step 5 gives 24 px, while steps 0 and 9 give none.
    // Three cells have two gaps, so step 5 widens the control by 48.
    const Row rows[] = { { 1, 4 }, { 2, 8 }, { 3, 12 }, { 4, 16 }, { 5, 24 }, { 6, 8 }, { 7, 12 }, { 0, 0 }, { 9, 0 } };

    for (const auto& row : rows)
    {
        control.setSpacing (row.step);
        EXPECT_EQ (control.getPreferredWidth(), cells + 2 * row.gap) << "step " << row.step;
        EXPECT_EQ (control.getWidth(), cells + 2 * row.gap) << "step " << row.step;
        EXPECT_EQ (control.getCell (1).getX(), control.getCell (0).getRight() + row.gap) << "step " << row.step;
    }
}

TEST_F (SegmentedControlTest, LayoutSharesTheFreeWidthAndGivesTheRemainderToTheFirstCells)
{
    struct Row
    {
        int width, step;
        std::vector<int> widths;
    };
    // Free width is the width minus two gaps. At 103 with step 1 that is 103 - 8 = 95, or 31 each
    // with 2 left over, so the first two cells get 32. At 100 with no gap, 100 = 3 * 33 + 1 gives
    // 34, 33, 33. At 5 px the 8 px of gaps cannot fit, so every cell is 0.
    const Row rows[] = {
        { 101, 1, { 31, 31, 31 } }, // free 93
        { 103, 1, { 32, 32, 31 } }, // free 95
        { 100, 0, { 34, 33, 33 } },
        { 5, 1, { 0, 0, 0 } },
    };

    for (const auto& row : rows)
    {
        control.setSpacing (row.step);
        control.setSize (row.width, 44);
        EXPECT_EQ (cellWidths (control), row.widths) << row.width << " px";
    }

    control.setSpacing (1);
    control.setSize (103, 30);
    // Cell 1 starts after cell 0's 32 px and a 4 px gap, at 36. Cell 2 starts at 36 + 32 + 4 = 72.
    // Cells take the control's height, 30.
    EXPECT_EQ (control.getCell (1).getBounds(), juce::Rectangle<int> (36, 0, 32, 30));
    EXPECT_EQ (control.getCell (2).getBounds(), juce::Rectangle<int> (72, 0, 31, 30));
}

TEST_F (SegmentedControlTest, ParameterChangedOnAnotherThreadShowsOnlyAfterTheMessageLoopRuns)
{
    // convertTo0to1 maps index 2 to the normalised value that setValueNotifyingHost takes.
    setFromAnotherThread (curve, curve.convertTo0to1 (2.0f));
    // The notification came from another thread, so the cells still show the old index here.
    EXPECT_EQ (toggleStates (control), (std::vector<bool>{ true, false, false }));

    widgettest::runMessageLoop();
    EXPECT_EQ (toggleStates (control), (std::vector<bool>{ false, false, true }));
    EXPECT_TRUE (changes.empty()) << "changes from elsewhere are not reported as clicks";
}

TEST (SegmentedControl, ControlDestroyedBeforeThePostedRefreshIsNotTouched)
{
    widgettest::ParameterHost host;
    auto& curve = host.choice ("curve");
    // A local host and control rather than the fixture, so the control can be destroyed while its
    // refresh is still pending.
    auto control = std::make_unique<SegmentedControl> (curve, juce::StringArray{ "Lin", "Exp" });

    setFromAnotherThread (curve, curve.convertTo0to1 (1.0f));
    // The control goes after the off-thread change but before the message loop runs the refresh
    // that change caused.
    control.reset();
    widgettest::runMessageLoop();

    // The listener went with the control: later changes post nothing.
    curve.setValueNotifyingHost (0.0f);
    widgettest::runMessageLoop();
    // Reaching this line without a crash is the pass condition.
    SUCCEED();
}

TEST_F (SegmentedControlTest, PaintsEachState)
{
    control.setSize (180, 44);
    widgettest::paintAndSave (control, "segmented_first_lit");

    curve.setValueNotifyingHost (curve.convertTo0to1 (1.0f));
    widgettest::runMessageLoop();
    widgettest::paintAndSave (control, "segmented_middle_lit");

    // setState forces the hover and pressed looks without real mouse input.
    control.getCell (2).setState (juce::Button::buttonOver);
    widgettest::paintAndSave (control, "segmented_hover_last");
    control.getCell (2).setState (juce::Button::buttonDown);
    widgettest::paintAndSave (control, "segmented_pressed_last");

    // The last image shows the whole control disabled.
    control.setEnabled (false);
    widgettest::paintAndSave (control, "segmented_disabled");
}
