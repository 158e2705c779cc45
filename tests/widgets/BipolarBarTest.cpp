/*
 * Tests BipolarBar, a control whose value runs from -1 to +1 across its bar width rather than
 * across the whole component. A fixture wires the three callbacks into one event list and switches
 * interaction on. The table test can then check, for each input, which callbacks fired, in what
 * order, and where the value ended. Other tests cover the display-only default, clamping in the
 * setters, the percent text, the inactive state, and a saved image of each painted state.
 */
#include "WidgetTestSupport.h"

#include "widgets/BipolarBar.h"

using dovrel::widgets::BipolarBar;

class BipolarBarTest : public ::testing::Test
{
public:
    // Each callback appends a string, so one gesture reads as "start", then any "value …" entries,
    // then "end". setInteractive (true) is needed because a bar starts display-only.
    BipolarBarTest()
    {
        bar.onDragStart = [this]
        { events.push_back ("start"); };
        bar.onValueChange = [this] (float value)
        { events.push_back ("value " + widgettest::HostRecorder::formatValue (value)); };
        bar.onDragEnd = [this]
        { events.push_back ("end"); };
        bar.setInteractive (true);
    }

    // Builds a left-button event at x along the bar; y is fixed at 22, half of the default 44 px
    // height, and flags are passed on to leftButton.
    juce::MouseEvent at (float x, int flags = 0) { return widgettest::mouseAt (bar, { x, 22.0f }, widgettest::leftButton (flags)); }

    BipolarBar bar;
    std::vector<std::string> events;
};

TEST (BipolarBar, StartsDisplayOnly)
{
    BipolarBar bar;
    EXPECT_EQ (bar.getWidth(), 304);
    EXPECT_EQ (bar.getHeight(), 44);
    EXPECT_EQ (bar.getBarWidth(), 252);
    EXPECT_EQ (bar.getTitle(), "Bipolar amount");
    EXPECT_EQ (bar.getTooltip(), "Adjust signed amount.");
    EXPECT_FALSE (bar.isInteractive());
    EXPECT_FALSE (bar.getWantsKeyboardFocus());
}

// valueAtX maps 0..barWidth linearly onto -1..+1 and clamps outside that range. On the default 252
// px bar, 126 is the middle (0) and 189 is three quarters of the way along (+0.5). 300 and -40
// clamp to the two ends.
TEST (BipolarBar, PointerMapsAcrossTheBarWidthNotTheComponent)
{
    BipolarBar bar;
    struct Row
    {
        float x, value;
    };
    const Row rows[] = { { 126.0f, 0.0f }, { 189.0f, 0.5f }, { 0.0f, -1.0f }, { 252.0f, 1.0f }, { 300.0f, 1.0f }, { -40.0f, -1.0f } };
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ (bar.valueAtX (row.x), row.value) << "x = " << row.x;

    // A bar width of zero is raised to a minimum of 1.
    bar.setBarWidth (0);
    EXPECT_EQ (bar.getBarWidth(), 1);
}

// Multiplies by 100 and rounds to a whole number, adding "+" only when the rounded result is
// positive. So 0.006 becomes 0.6, which rounds to "+1 %", while ±0.004 both round to 0 and show an
// unsigned "0 %".
TEST (BipolarBar, PercentTextIsSignedAndRounded)
{
    struct Row
    {
        float value;
        const char* text;
    };
    const Row rows[] = { { 0.004f, "0 %" }, { -0.004f, "0 %" }, { 0.5f, "+50 %" }, { -0.25f, "-25 %" }, { 1.0f, "+100 %" }, { 0.006f, "+1 %" } };
    for (const auto& row : rows)
        EXPECT_EQ (BipolarBar::percentText (row.value), row.text) << row.value;
}

// setValue clamps (3 becomes 1) and reads NaN as 0, and neither call fires onValueChange.
// setValueNotifying reports only when the clamped value differs from the current one beyond a
// tolerance. -0.5 is reported, but -0.5 + 1e-8 counts as equal. -infinity clamps to -1 and is
// reported, while -2 also clamps to -1 and so adds nothing.
TEST (BipolarBar, SettersClampAndOnlyTheNotifyingOneReports)
{
    BipolarBar bar;
    std::vector<float> reported;
    bar.onValueChange = [&] (float value)
    { reported.push_back (value); };

    bar.setValue (3.0f);
    EXPECT_FLOAT_EQ (bar.getValue(), 1.0f);
    bar.setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (bar.getValue(), 0.0f) << "NaN reads as 0";
    EXPECT_TRUE (reported.empty());

    bar.setValueNotifying (-0.5f);
    bar.setValueNotifying (-0.5f + 1.0e-8f); // approximately equal, including below zero
    bar.setValueNotifying (-std::numeric_limits<float>::infinity());
    bar.setValueNotifying (-2.0f);
    EXPECT_EQ (reported, (std::vector<float>{ -0.5f, -1.0f }));
}

// The steps run in order on one bar, each starting from the value the step before it left behind.
TEST_F (BipolarBarTest, InputTable)
{
    using Action = std::function<void (BipolarBarTest&)>;
    struct Step
    {
        const char* name;
        Action act;
        std::vector<std::string> events;
        float value;
    };

    // A mouse call at a point along the bar.
    const auto mouse = [] (void (BipolarBar::*call) (const juce::MouseEvent&), float x) -> Action
    {
        return [=] (auto& t)
        { (t.bar.*call) (t.at (x)); };
    };
    // Sends a vertical wheel delta with the reversed flag; in this table 0.5 upward moves the
    // value by +0.05, and the same delta reversed moves it back.
    const auto wheel = [] (float deltaY, bool reversed) -> Action
    {
        return [=] (auto& t)
        { t.bar.mouseWheelMove (t.at (0.0f), { 0.0f, deltaY, reversed, false, false }); };
    };
    // A key press, and whether the bar takes it.
    const auto key = [] (int code, bool taken = true, int modifiers = 0) -> Action
    {
        // Each key step also asserts keyPressed's return value, which says whether the bar
        // consumed the key.
        return [=] (auto& t)
        { EXPECT_EQ (t.bar.keyPressed (juce::KeyPress (code, juce::ModifierKeys (modifiers), 0)), taken); };
    };

    // A press at 189 starts a drag and jumps straight to 0.5. Dragging past the end stays clamped
    // at +1, so nothing is reported, and drags after the release are ignored. A double click, a
    // wheel step or an accepted key each form a complete start/value/end gesture. Arrows move by
    // 0.02, left and down downward, up and right upward, and return resets to 0. Space at 0 still
    // brackets start and end but reports no value, because the value did not change.
    const std::vector<Step> steps = {
        { "press at 189", mouse (&BipolarBar::mouseDown, 189.0f), { "start", "value 0.5000" }, 0.5f },
        { "drag to 252", mouse (&BipolarBar::mouseDrag, 252.0f), { "value 1.0000" }, 1.0f },
        { "drag past the end", mouse (&BipolarBar::mouseDrag, 300.0f), {}, 1.0f },
        { "release", mouse (&BipolarBar::mouseUp, 300.0f), { "end" }, 1.0f },
        { "drag after release", mouse (&BipolarBar::mouseDrag, 126.0f), {}, 1.0f },
        { "double click", mouse (&BipolarBar::mouseDoubleClick, 10.0f), { "start", "value 0.0000", "end" }, 0.0f },
        { "wheel up", wheel (0.5f, false), { "start", "value 0.0500", "end" }, 0.05f },
        { "reversed wheel", wheel (0.5f, true), { "start", "value 0.0000", "end" }, 0.0f },
        { "left", key (juce::KeyPress::leftKey), { "start", "value -0.0200", "end" }, -0.02f },
        { "down", key (juce::KeyPress::downKey), { "start", "value -0.0400", "end" }, -0.04f },
        { "up", key (juce::KeyPress::upKey), { "start", "value -0.0200", "end" }, -0.02f },
        { "right", key (juce::KeyPress::rightKey), { "start", "value 0.0000", "end" }, 0.0f },
        { "right again", key (juce::KeyPress::rightKey), { "start", "value 0.0200", "end" }, 0.02f },
        { "return", key (juce::KeyPress::returnKey), { "start", "value 0.0000", "end" }, 0.0f },
        { "space at 0 changes nothing", key (juce::KeyPress::spaceKey), { "start", "end" }, 0.0f },
        { "shift right is not ours", key (juce::KeyPress::rightKey, false, juce::ModifierKeys::shiftModifier), {}, 0.0f },
        { "other keys are not ours", key ('a', false), {}, 0.0f },
    };

    // The events are cleared before each step so that it checks only its own callbacks, and
    // EXPECT_NEAR absorbs float error left by repeated 0.02 steps.
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        events.clear();
        step.act (*this);
        EXPECT_EQ (events, step.events);
        EXPECT_NEAR (bar.getValue(), step.value, 1.0e-6f);
    }
}

// With interaction off, every mouse and key handler is inert: no callbacks fire and hover is never
// set. The value stays at 0, the cursor is the normal one, and keyPressed returns false.
TEST_F (BipolarBarTest, IgnoresEverythingWhileNotInteractive)
{
    bar.setInteractive (false);
    EXPECT_FALSE (bar.getWantsKeyboardFocus());
    EXPECT_EQ (bar.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    bar.mouseEnter (at (100.0f));
    bar.mouseDown (at (189.0f));
    bar.mouseDrag (at (252.0f));
    bar.mouseUp (at (252.0f));
    bar.mouseDoubleClick (at (10.0f));
    bar.mouseWheelMove (at (0.0f), { 0.0f, 1.0f, false, false, false });
    EXPECT_FALSE (bar.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)));

    EXPECT_TRUE (events.empty());
    EXPECT_FALSE (bar.isHovered());
    EXPECT_FLOAT_EQ (bar.getValue(), 0.0f);
}

// mouseExit clears the hover and also leaves the bar not dragging, even though mouseDown had
// started a drag.
TEST_F (BipolarBarTest, InteractiveBarTakesFocusAndTheResizeCursor)
{
    EXPECT_TRUE (bar.getWantsKeyboardFocus());
    EXPECT_EQ (bar.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));

    bar.mouseEnter (at (100.0f));
    EXPECT_TRUE (bar.isHovered());
    bar.mouseDown (at (100.0f));
    bar.mouseExit (at (100.0f));
    EXPECT_FALSE (bar.isHovered());
    EXPECT_FALSE (bar.isDragging());
}

// In the -0.25 image, x 100 lies between the value's position (94.5, by valueAtX's mapping on 252
// px) and the centre at 126, so it is painted in accentPrimary. x 140 lies on the unfilled
// positive side and shows borderSubtle.
TEST (BipolarBar, PaintsEachState)
{
    BipolarBar bar;
    widgettest::paintAndSave (bar, "bipolar_bar_zero");
    bar.setValue (0.5f);
    widgettest::paintAndSave (bar, "bipolar_bar_plus_50");
    bar.setValue (-0.25f);
    const auto negative = widgettest::paintAndSave (bar, "bipolar_bar_minus_25");
    EXPECT_EQ (negative.getPixelAt (100, 22), dovrel::Theme::current().colour (dovrel::ColourToken::accentPrimary));
    EXPECT_EQ (negative.getPixelAt (140, 22), dovrel::Theme::current().colour (dovrel::ColourToken::borderSubtle));

    bar.setInteractive (true);
    bar.mouseEnter (widgettest::mouseAt (bar, { 10.0f, 10.0f }));
    widgettest::paintAndSave (bar, "bipolar_bar_hovered");

    // The final image drops the value text and narrows the bar to 180 px.
    bar.setShowValueText (false);
    bar.setBarWidth (180);
    widgettest::paintAndSave (bar, "bipolar_bar_narrow_no_text");
}
