/*
 * Tests ValueChip, a vertical velocity-mode slider bound to the "gain" parameter of a
 * widgettest::ParameterHost. The at helper builds mouse events at the chip's horizontal centre
 * with a chosen y, and the tests call the mouse handlers directly. They cover the setup, that one
 * drag is a single begin, set, end gesture on the parameter, the hover and drag flags, the value
 * formatter, and saved renders of each look.
 */
#include "WidgetTestSupport.h"

#include "widgets/ValueChip.h"

using dovrel::widgets::ValueChip;

class ValueChipTest : public ::testing::Test
{
protected:
    juce::MouseEvent at (float y) { return widgettest::mouseAt (chip, { 48.0f, y }); }

    widgettest::ParameterHost host;
    // "gain" spans -24 to 24 and starts at 0, as the first test reads back.
    ValueChip chip{ host.state, "gain", "Semi" };
};

TEST_F (ValueChipTest, IsAVerticalVelocityDragBoundToItsParameter)
{
    EXPECT_EQ (chip.getWidth(), 96);
    EXPECT_EQ (chip.getHeight(), 44);
    EXPECT_EQ (chip.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (chip.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_TRUE (chip.getVelocityBasedMode());
    EXPECT_DOUBLE_EQ (chip.getVelocitySensitivity(), 0.25);
    EXPECT_EQ (chip.getVelocityThreshold(), 1);
    EXPECT_DOUBLE_EQ (chip.getVelocityOffset(), 0.0);
    EXPECT_FALSE (chip.getVelocityModeIsSwappable());
    EXPECT_TRUE (chip.getWantsKeyboardFocus());
    EXPECT_EQ (chip.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
    EXPECT_EQ (chip.getTitle(), "Semi");
    EXPECT_DOUBLE_EQ (chip.getMinimum(), -24.0);
    EXPECT_DOUBLE_EQ (chip.getMaximum(), 24.0);
    EXPECT_EQ (chip.getValueText(), "0.00");
}

TEST_F (ValueChipTest, DragIsOneGestureAndUpRaisesTheValue)
{
    widgettest::HostRecorder recorder (host.parameter ("gain"));

    // y 22 is the vertical centre of the 44-high chip.
    chip.mouseDown (at (22.0f));
    EXPECT_TRUE (chip.isDragging());
    EXPECT_EQ (recorder.events, (std::vector<std::string>{ "begin" }));

    // Screen y grows downward, so moving from 22 to 2 drags 20 px up and raises the value.
    chip.mouseDrag (at (2.0f));
    const auto afterSmallMove = chip.getValue();
    EXPECT_GT (afterSmallMove, 0.0);
    // A 120 px jump in one step; in velocity mode the second move must add more than the whole
    // first move did.
    chip.mouseDrag (at (-118.0f));
    const auto afterLargeMove = chip.getValue();
    EXPECT_GT (afterLargeMove - afterSmallMove, afterSmallMove) << "faster movement moves further";

    chip.mouseUp (at (-118.0f));
    EXPECT_FALSE (chip.isDragging());
    ASSERT_GE (recorder.events.size(), 4u);
    EXPECT_EQ (recorder.events.front(), "begin");
    EXPECT_EQ (recorder.events.back(), "end");
    // Every event between "begin" and "end" must start with "set "; rfind with position 0 tests
    // only the prefix.
    for (size_t i = 1; i + 1 < recorder.events.size(); ++i)
        EXPECT_EQ (recorder.events[i].rfind ("set ", 0), 0u) << recorder.events[i];
    // The parameter holds a 0 to 1 value; convertFrom0to1 maps it back to the -24 to 24 range for
    // comparison with the chip's value.
    EXPECT_NEAR (host.parameter ("gain").convertFrom0to1 (host.parameter ("gain").getValue()), afterLargeMove, 1.0e-4);

    recorder.events.clear();
    chip.mouseDown (at (22.0f));
    // Dragging 38 px down must lower the value and again form one begin-to-end gesture.
    chip.mouseDrag (at (60.0f));
    chip.mouseUp (at (60.0f));
    EXPECT_LT (chip.getValue(), afterLargeMove) << "down lowers it";
    EXPECT_EQ (recorder.events.front(), "begin");
    EXPECT_EQ (recorder.events.back(), "end");
}

TEST_F (ValueChipTest, HoverAndDragFlagsFollowTheMouse)
{
    chip.mouseEnter (at (22.0f));
    EXPECT_TRUE (chip.isHovered());
    chip.mouseDown (at (22.0f));
    // Leaving while the button is still down clears both flags; the mouseUp afterwards still runs.
    chip.mouseExit (at (22.0f));
    EXPECT_FALSE (chip.isHovered());
    EXPECT_FALSE (chip.isDragging());
    chip.mouseUp (at (22.0f));
}

TEST_F (ValueChipTest, FormatterAndItsDefault)
{
    chip.setValue (7.0);
    chip.setValueFormatter ([] (double v)
                            { return "+" + juce::String (juce::roundToInt (v)) + " st"; });
    EXPECT_EQ (chip.getValueText(), "+7 st");
    // Passing nullptr restores the default two-decimal text, so 7 reads "7.00".
    chip.setValueFormatter (nullptr);
    EXPECT_EQ (chip.getValueText(), "7.00");
}

TEST_F (ValueChipTest, PaintsEachState)
{
    chip.setValue (-12.0);
    widgettest::paintAndSave (chip, "value_chip_rest");
    chip.mouseEnter (at (22.0f));
    widgettest::paintAndSave (chip, "value_chip_hovered");
    chip.mouseExit (at (22.0f));
    chip.setShowArrows (false);
    widgettest::paintAndSave (chip, "value_chip_no_arrows");
    chip.setEnabled (false);
    widgettest::paintAndSave (chip, "value_chip_disabled");

    // An empty title on a second parameter renders the chip with no caption.
    ValueChip uncaptioned (host.state, "level", "");
    widgettest::paintAndSave (uncaptioned, "value_chip_no_caption");
}
