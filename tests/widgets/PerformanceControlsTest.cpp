/*
 * Checks the three performance controls (slider, wheel and pressure pad) through their shared
 * PerformanceControl interface: default look and range, how a press maps pointer height to a
 * value, the order of gesture and value hooks, double-click and key handling, setValue filtering,
 * value text and painting. Most tests are tables of cases run in a loop under SCOPED_TRACE. make
 * builds a control by Kind, prepared resizes it and stores a starting value silently, and a
 * HookLog attached afterwards records only the calls made by the action under test and compares
 * them in order. The paint tests install the default theme before drawing so expected colours can
 * be built from its tokens.
 */
#include "WidgetTestSupport.h"

#include "widgets/PerformanceControls.h"
#include "widgets/Theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using dovrel::ColourToken;
using dovrel::widgets::PerformanceControl;
using dovrel::widgets::PerformanceSlider;
using dovrel::widgets::PerformanceWheel;
using dovrel::widgets::PressurePad;
using widgettest::mouseAt;

// Formats a colour with its alpha so that a failed colour comparison prints a readable value.
std::string colourText (juce::Colour colour)
{
    return colour.toDisplayString (true).toStdString();
}

enum class Kind
{
    slider,
    wheel,
    pad
};

// Gives each Kind a label for SCOPED_TRACE; the trailing return is reached only for a value
// outside the three enumerators.
const char* nameOf (Kind kind)
{
    switch (kind)
    {
        case Kind::slider: return "slider";
        case Kind::wheel: return "wheel";
        case Kind::pad: return "pad";
    }
    return "?";
}

// Builds a default-constructed control of the requested kind behind the base pointer, so one table
// can drive all three alike; a value outside the enum yields null.
std::unique_ptr<PerformanceControl> make (Kind kind)
{
    switch (kind)
    {
        case Kind::slider: return std::make_unique<PerformanceSlider>();
        case Kind::wheel: return std::make_unique<PerformanceWheel>();
        case Kind::pad: return std::make_unique<PressurePad>();
    }
    return nullptr;
}

// One hook call: "start", "end", or "value" with the reported value.
struct Call
{
    std::string hook;
    // Meaningful only for "value" calls; start and end carry 0 so the value comparison in
    // HookLog::expect still holds for them.
    float value = 0.0f;
};

Call began() { return { "start", 0.0f }; }
Call ended() { return { "end", 0.0f }; }
Call changed (float v) { return { "value", v }; }

// Joins the calls into one line such as "start value(1.000000) end " for failure messages; an
// empty list reads "(none)".
std::string describe (const std::vector<Call>& calls)
{
    std::string text;
    for (const auto& call : calls)
        text += call.hook == "value" ? "value(" + std::to_string (call.value) + ") " : call.hook + " ";
    return text.empty() ? "(none)" : text;
}

// Records every hook call of one control in order.
struct HookLog
{
    // The lambdas capture this, so the log must stay at one address for as long as the control can
    // call its hooks; it replaces whatever hooks the control had before.
    explicit HookLog (PerformanceControl& control)
    {
        control.onGestureStart = [this] { calls.push_back (began()); };
        control.onValueChange = [this] (float v) { calls.push_back (changed (v)); };
        control.onGestureEnd = [this] { calls.push_back (ended()); };
    }

    void expect (const std::vector<Call>& expected) const
    {
        SCOPED_TRACE ("calls: " + describe (calls) + " expected: " + describe (expected));
        // Sizes are asserted first so the element loop never reads past either list; values are
        // compared within 1e-5 to absorb float arithmetic such as 0.5 + 0.05.
        ASSERT_EQ (calls.size(), expected.size());
        for (size_t i = 0; i < calls.size(); ++i)
        {
            EXPECT_EQ (calls[i].hook, expected[i].hook) << "call " << i;
            EXPECT_NEAR (calls[i].value, expected[i].value, 1.0e-5f) << "call " << i;
        }
    }

    std::vector<Call> calls;
};

// A control of the given height holding a starting value, set without notification.
std::unique_ptr<PerformanceControl> prepared (Kind kind, int height, float initial)
{
    auto control = make (kind);
    // Only the height changes and the width stays at the kind's default, since the tests map only
    // the vertical pointer position. The value is stored with notification off, and every test
    // attaches its HookLog after this returns.
    control->setSize (control->getWidth(), height);
    control->setValue (initial, false);
    return control;
}

//==============================================================================
TEST (PerformanceControls, StartWithTheirCaptionSizeTitleCursorAndRange)
{
    struct Case
    {
        Kind kind;
        const char* caption;
        int width, height;
        const char* title;
        juce::MouseCursor::StandardCursorType cursor;
        float lowest, highest;
    };
    // Each kind starts at 0; setting -5 and then 5 without notification exposes the clamp range,
    // 0..1 for slider and pad and -1..1 for the wheel.
    const Case cases[] = {
        { Kind::slider, "MOD", 44, 96, "Performance slider", juce::MouseCursor::UpDownResizeCursor, 0.0f, 1.0f },
        { Kind::wheel, "PITCH", 44, 96, "Performance wheel", juce::MouseCursor::UpDownResizeCursor, -1.0f, 1.0f },
        { Kind::pad, "PRESS", 96, 96, "Pressure pad", juce::MouseCursor::DraggingHandCursor, 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (nameOf (c.kind));
        auto control = make (c.kind);
        EXPECT_EQ (control->getCaption(), c.caption);
        EXPECT_EQ (control->getWidth(), c.width);
        EXPECT_EQ (control->getHeight(), c.height);
        EXPECT_EQ (control->getTitle(), c.title);
        EXPECT_TRUE (control->getMouseCursor() == c.cursor);
        EXPECT_TRUE (control->getWantsKeyboardFocus());
        EXPECT_FLOAT_EQ (control->getValue(), 0.0f);

        control->setValue (-5.0f, false);
        EXPECT_FLOAT_EQ (control->getValue(), c.lowest);
        control->setValue (5.0f, false);
        EXPECT_FLOAT_EQ (control->getValue(), c.highest);
    }
}

TEST (PerformanceControls, CaptionBecomesTitleAndHelpText)
{
    PerformanceWheel wheel;
    // setCaption also updates the accessible title and the help text.
    wheel.setCaption ("BEND");
    EXPECT_EQ (wheel.getCaption(), "BEND");
    EXPECT_EQ (wheel.getTitle(), "BEND");
    EXPECT_EQ (wheel.getHelpText(), "BEND");
}

TEST (PerformanceControls, PressMapsThePointerOverTheWholeHeight)
{
    struct Case
    {
        Kind kind;
        int height;
        float initial;
        int y;
        float expected;
    };
    // The cases fit value = (height - 1 - y) / (height - 1), clamped to 0..1 and, for the wheel,
    // stretched to -1..1. Slider 96 high at y 38 gives 57 / 95 = 0.6; wheel 97 high at y 48 gives
    // 48 / 96 = 0.5, which is 0 on the wheel; wheel 101 high at y 25 gives 75 / 100 = 0.75, which
    // is 0.5. Height 1 or 0 leaves no travel: slider and pad keep their value and the wheel goes
    // to its centre.
    const Case cases[] = {
        { Kind::slider, 96, 0.5f, 0, 1.0f },
        { Kind::slider, 96, 0.5f, 95, 0.0f },
        { Kind::slider, 96, 0.5f, 190, 0.0f },
        { Kind::slider, 96, 0.5f, -20, 1.0f },
        { Kind::slider, 96, 0.5f, 38, 0.6f },
        { Kind::slider, 2, 0.5f, 1, 0.0f },
        { Kind::slider, 1, 0.3f, 0, 0.3f }, // no travel: the value stays
        { Kind::slider, 0, 0.3f, 7, 0.3f },
        { Kind::wheel, 96, 0.0f, 95, -1.0f },
        { Kind::wheel, 96, 0.0f, 0, 1.0f },
        { Kind::wheel, 96, 0.5f, 190, -1.0f },
        { Kind::wheel, 97, 0.5f, 48, 0.0f },
        { Kind::wheel, 101, 0.0f, 25, 0.5f },
        { Kind::wheel, 1, 0.5f, 0, 0.0f }, // no travel: the centre
        { Kind::wheel, 0, -0.5f, 7, 0.0f },
        { Kind::pad, 96, 0.0f, 0, 1.0f },
        { Kind::pad, 96, 0.2f, 95, 0.0f },
        { Kind::pad, 96, 0.2f, 500, 0.0f },
        { Kind::pad, 1, 0.4f, 0, 0.4f },
        { Kind::pad, 0, 0.4f, 3, 0.4f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (nameOf (c.kind)) + " h=" + std::to_string (c.height) + " y=" + std::to_string (c.y));
        auto control = prepared (c.kind, c.height, c.initial);
        HookLog log (*control);

        // A press alone starts the gesture: isDragging turns true and onGestureStart fires even
        // when the mapped value equals the starting one.
        control->mouseDown (mouseAt (*control, { 10.0f, (float) c.y }));

        EXPECT_NEAR (control->getValue(), c.expected, 1.0e-6f);
        EXPECT_TRUE (control->isDragging());
        // onValueChange fires only when the press moves the value, so a press landing on the
        // current value records the start call alone.
        if (juce::approximatelyEqual (c.expected, c.initial))
            log.expect ({ began() });
        else
            log.expect ({ began(), changed (c.expected) });
    }
}

TEST (PerformanceControls, GestureCallsHooksInOrderAndReleaseSpringsWheelAndPadBack)
{
    struct Case
    {
        const char* name;
        Kind kind;
        int height;
        std::vector<int> pointerYs; // press, then drags
        std::vector<Call> expected;
        float finalValue;
    };
    // Each case starts from 0. Slider 101 high at y 30 gives 70 / 100 = 0.7 and stays there on
    // release, while wheel and pad spring back to 0 and report that return as a value change
    // before onGestureEnd. Where the value is already 0 (pad pressed at its bottom, one pixel
    // high, or wheel without height) no value call appears. The second slider case shows that
    // dragging to the same y again does not repeat a value call.
    const Case cases[] = {
        { "slider stays where it is left", Kind::slider, 101, { 30 }, { began(), changed (0.7f), ended() }, 0.7f },
        { "slider drags, repeats nothing", Kind::slider, 96, { 95, 0, 0 }, { began(), changed (1.0f), ended() }, 1.0f },
        { "wheel reports 0 before the end", Kind::wheel, 96, { 95 }, { began(), changed (-1.0f), changed (0.0f), ended() }, 0.0f },
        { "wheel dragged back to centre", Kind::wheel, 97, { 0, 48 }, { began(), changed (1.0f), changed (0.0f), ended() }, 0.0f },
        { "wheel without height", Kind::wheel, 0, { 5, 50 }, { began(), ended() }, 0.0f },
        { "pad springs back", Kind::pad, 96, { 0 }, { began(), changed (1.0f), changed (0.0f), ended() }, 0.0f },
        { "pad already at 0", Kind::pad, 96, { 95 }, { began(), ended() }, 0.0f },
        { "pad one pixel high", Kind::pad, 1, { 0 }, { began(), ended() }, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto control = prepared (c.kind, c.height, 0.0f);
        HookLog log (*control);

        control->mouseDown (mouseAt (*control, { 10.0f, (float) c.pointerYs.front() }));
        for (size_t i = 1; i < c.pointerYs.size(); ++i)
            control->mouseDrag (mouseAt (*control, { 10.0f, (float) c.pointerYs[i] }));
        control->mouseUp (mouseAt (*control, { 10.0f, (float) c.pointerYs.back() }, {}));

        log.expect (c.expected);
        EXPECT_NEAR (control->getValue(), c.finalValue, 1.0e-6f);
        // After the release no kind is left in the dragging state.
        EXPECT_FALSE (control->isDragging());
    }
}

TEST (PerformanceControls, DragAndReleaseWithoutAPressCallNothing)
{
    for (auto kind : { Kind::slider, Kind::wheel, Kind::pad })
    {
        SCOPED_TRACE (nameOf (kind));
        auto control = prepared (kind, 96, 0.5f);
        HookLog log (*control);

        // With no preceding mouseDown there is no active gesture, so the drag and release leave
        // the value at 0.5 and fire no hook.
        control->mouseDrag (mouseAt (*control, { 10.0f, 0.0f }));
        control->mouseUp (mouseAt (*control, { 10.0f, 0.0f }, {}));

        log.expect ({});
        EXPECT_FLOAT_EQ (control->getValue(), 0.5f);
    }
}

TEST (PerformanceControls, DoubleClickResetsSliderAndWheelWithoutGestureHooks)
{
    struct Case
    {
        Kind kind;
        float initial;
        std::vector<Call> expected;
        float finalValue;
    };
    // Double-click resets slider and wheel to 0 and reports only a value change, never a gesture
    // start or end; a slider already at 0 reports nothing, and the pad keeps its value.
    const Case cases[] = {
        { Kind::slider, 0.6f, { changed (0.0f) }, 0.0f },
        { Kind::slider, 0.0f, {}, 0.0f },
        { Kind::wheel, -0.4f, { changed (0.0f) }, 0.0f },
        { Kind::pad, 0.5f, {}, 0.5f }, // the pad has no double-click reset
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (nameOf (c.kind)) + " from " + std::to_string (c.initial));
        auto control = prepared (c.kind, 96, c.initial);
        HookLog log (*control);

        control->mouseDoubleClick (mouseAt (*control, { 10.0f, 10.0f }, widgettest::leftButton(), 2));

        log.expect (c.expected);
        EXPECT_FLOAT_EQ (control->getValue(), c.finalValue);
    }
}

TEST (PerformanceControls, KeysStepResetOrPassThrough)
{
    struct Case
    {
        Kind kind;
        float initial;
        juce::KeyPress key;
        bool consumed;
        std::vector<Call> expected;
        float finalValue;
    };
    const auto up = juce::KeyPress (juce::KeyPress::upKey);
    const auto down = juce::KeyPress (juce::KeyPress::downKey);
    const auto space = juce::KeyPress (juce::KeyPress::spaceKey);
    const auto enter = juce::KeyPress (juce::KeyPress::returnKey);
    const auto shiftUp = juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0);
    const auto altDown = juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::altModifier, 0);
    const auto left = juce::KeyPress (juce::KeyPress::leftKey);

    // Up and down step by 0.05 and return true; space and return reset slider and wheel to 0. The
    // result is clamped to the range, so slider at 1 stepping up, wheel at -1 stepping down and
    // pad at 0 stepping down change nothing yet still consume the key, and pad at 0.97 stepping up
    // stops at 1.0. Shift- or alt-modified arrows and the left arrow return false so the key is
    // left for other components.
    const Case cases[] = {
        { Kind::slider, 0.5f, up, true, { changed (0.55f) }, 0.55f },
        { Kind::slider, 0.5f, down, true, { changed (0.45f) }, 0.45f },
        { Kind::slider, 0.5f, space, true, { changed (0.0f) }, 0.0f },
        { Kind::slider, 0.5f, enter, true, { changed (0.0f) }, 0.0f },
        { Kind::slider, 1.0f, up, true, {}, 1.0f }, // clamped back onto the stored value
        { Kind::slider, 0.0f, space, true, {}, 0.0f },
        { Kind::slider, 0.5f, shiftUp, false, {}, 0.5f },
        { Kind::slider, 0.5f, altDown, false, {}, 0.5f },
        { Kind::slider, 0.5f, left, false, {}, 0.5f },
        { Kind::wheel, 0.0f, down, true, { changed (-0.05f) }, -0.05f },
        { Kind::wheel, -1.0f, down, true, {}, -1.0f },
        { Kind::wheel, -0.3f, enter, true, { changed (0.0f) }, 0.0f },
        { Kind::pad, 0.0f, down, true, {}, 0.0f },
        { Kind::pad, 0.97f, up, true, { changed (1.0f) }, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (nameOf (c.kind)) + " " + c.key.getTextDescription().toStdString() + " from "
                      + std::to_string (c.initial));
        auto control = prepared (c.kind, 96, c.initial);
        HookLog log (*control);

        EXPECT_EQ (control->keyPressed (c.key), c.consumed);

        log.expect (c.expected);
        EXPECT_NEAR (control->getValue(), c.finalValue, 1.0e-6f);
    }
}

TEST (PerformanceControls, SetValueClampsNotifiesOnRequestAndIgnoresEqualAndNonFiniteValues)
{
    PerformanceWheel wheel;
    HookLog log (wheel);

    // Sequence: silent 0.25; 0.25 + 1e-9 rounds to the same float, so nothing fires; -3 clamps to
    // -1 and notifies; -1 again is equal; NaN and both infinities are dropped, though +infinity
    // would otherwise clamp to 1 and notify; -0.5 notifies; the float one step below -0.5 counts
    // as equal, so exactly two calls are logged.
    wheel.setValue (0.25f, false);
    wheel.setValue (0.25f + 1.0e-9f, true);
    wheel.setValue (-3.0f, true);
    wheel.setValue (-1.0f, true);
    wheel.setValue (std::numeric_limits<float>::quiet_NaN(), true);
    wheel.setValue (std::numeric_limits<float>::infinity(), true);
    wheel.setValue (-std::numeric_limits<float>::infinity(), true);
    wheel.setValue (-0.5f, true);
    wheel.setValue (std::nextafter (-0.5f, -1.0f), true);

    log.expect ({ changed (-1.0f), changed (-0.5f) });
    EXPECT_FLOAT_EQ (wheel.getValue(), -0.5f);
}

TEST (PerformanceControls, ValueTextRoundsHalvesAwayFromZeroUnlessAFormatterIsSet)
{
    struct Case
    {
        Kind kind;
        float value;
        const char* text;
    };
    // The text is value × 100 rounded half away from zero; the wheel prefixes "+" above zero,
    // while 0 and values rounding to 0 show no sign. So 0.125 gives 12.5 and then "+13", -0.125
    // gives "-13", and ±0.004 give "0".
    const Case cases[] = {
        { Kind::wheel, 0.5f, "+50" },   { Kind::wheel, 0.0f, "0" },     { Kind::wheel, -0.5f, "-50" },
        { Kind::wheel, 0.125f, "+13" }, { Kind::wheel, -0.125f, "-13" }, { Kind::wheel, 0.004f, "0" },
        { Kind::wheel, -0.004f, "0" },  { Kind::wheel, 1.0f, "+100" },  { Kind::slider, 0.85f, "85" },
        { Kind::slider, 0.125f, "13" }, { Kind::slider, 0.0f, "0" },    { Kind::pad, 1.0f, "100" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (nameOf (c.kind)) + " at " + std::to_string (c.value));
        auto control = prepared (c.kind, 96, c.value);
        EXPECT_EQ (control->getValueText(), c.text);
    }

    PerformanceSlider slider;
    slider.setValue (0.85f, false);
    // A formatter replaces the default text: 0.85 × 127 = 107.95, which rounds to "108"; setting
    // it back to null restores the default "85".
    slider.setValueFormatter ([] (float v) { return juce::String (juce::roundToInt (v * 127.0f)); });
    EXPECT_EQ (slider.getValueText(), "108");
    slider.setValueFormatter (nullptr);
    EXPECT_EQ (slider.getValueText(), "85");
}

//==============================================================================
// Pixel colour of the slider's level and the wheel's thumb, painted in the default theme.
TEST (PerformanceControls, LevelAndThumbTurnLiveWhileDragging)
{
    // Installs the default theme so the expected colours below come from the same token values the
    // painter reads.
    dovrel::Theme::setCurrent (dovrel::Theme::makeDefault());
    const auto& theme = dovrel::Theme::current();

    PerformanceSlider slider;
    // At height 96, y 0 maps to 1 and the press leaves the slider dragging, so the level covers
    // the whole track.
    slider.mouseDown (mouseAt (slider, { 10.0f, 0.0f })); // value 1, dragging
    auto image = widgettest::paintToImage (slider);
    // Track: x 11..33, y 26..70; its middle is covered by the full level.
    EXPECT_TRUE (widgettest::coloursClose (image.getPixelAt (22, 48), theme.colour (ColourToken::accentLive)))
        << colourText (image.getPixelAt (22, 48));

    slider.mouseUp (mouseAt (slider, { 10.0f, 0.0f }, {}));
    image = widgettest::paintToImage (slider);
    // At rest the full level pixel is the panel surface, overlaid by the subtle border at 0.45
    // alpha and then the primary accent at 0.85 alpha; while dragging the same pixel is the live
    // accent instead.
    const auto resting = theme.colour (ColourToken::surfacePanel)
                             .overlaidWith (theme.colour (ColourToken::borderSubtle).withAlpha (0.45f))
                             .overlaidWith (theme.colour (ColourToken::accentPrimary).withAlpha (0.85f));
    EXPECT_TRUE (widgettest::coloursClose (image.getPixelAt (22, 48), resting))
        << colourText (image.getPixelAt (22, 48));

    PerformanceWheel wheel;
    wheel.mouseDown (mouseAt (wheel, { 10.0f, 95.0f })); // value -1: the thumb sits on the track's bottom
    image = widgettest::paintToImage (wheel);
    // y 70 is the lowest row of the track, which the thumb covers at value -1.
    EXPECT_TRUE (widgettest::coloursClose (image.getPixelAt (22, 70), theme.colour (ColourToken::accentLive)))
        << colourText (image.getPixelAt (22, 70));
}

// Every control in every state it draws differently, saved for a person to look at.
TEST (PerformanceControls, PaintEachStateIntoImages)
{
    struct Case
    {
        Kind kind;
        const char* state;
        float value;
        bool hovered;
        int dragY; // -1: not dragging
        int width, height;
    };
    // hovered sends a mouseEnter after setup, and dragY, when not -1, is the y of a mouseDown that
    // leaves the control dragging; the "short" cases use height 30.
    const Case cases[] = {
        { Kind::slider, "rest", 0.0f, false, -1, 44, 96 },
        { Kind::slider, "value", 0.6f, false, -1, 44, 96 },
        { Kind::slider, "hovered", 0.6f, true, -1, 44, 96 },
        { Kind::slider, "dragging", 0.0f, true, 30, 44, 96 },
        { Kind::slider, "short", 0.5f, false, -1, 44, 30 },
        { Kind::wheel, "rest", 0.0f, false, -1, 44, 96 },
        { Kind::wheel, "up", 0.5f, false, -1, 44, 96 },
        { Kind::wheel, "hovered", -0.5f, true, -1, 44, 96 },
        { Kind::wheel, "dragging", 0.0f, true, 90, 44, 96 },
        { Kind::wheel, "short", 0.5f, false, -1, 44, 30 },
        { Kind::pad, "rest", 0.0f, false, -1, 96, 96 },
        { Kind::pad, "value", 0.4f, false, -1, 96, 96 },
        { Kind::pad, "hovered", 0.4f, true, -1, 96, 96 },
        { Kind::pad, "dragging", 0.0f, true, 20, 96, 96 },
        { Kind::pad, "short", 0.5f, false, -1, 96, 30 },
    };

    dovrel::Theme::setCurrent (dovrel::Theme::makeDefault());
    for (const auto& c : cases)
    {
        // Each image name joins kind and state, such as "PerformanceControls_wheel_dragging".
        const auto name = juce::String ("PerformanceControls_") + nameOf (c.kind) + "_" + c.state;
        SCOPED_TRACE (name.toStdString());
        auto control = make (c.kind);
        control->setSize (c.width, c.height);
        control->setValue (c.value, false);
        if (c.hovered)
            control->mouseEnter (mouseAt (*control, { 10.0f, 10.0f }, {}));
        if (c.dragY >= 0)
            control->mouseDown (mouseAt (*control, { 10.0f, (float) c.dragY }));

        widgettest::paintAndSave (*control, name);
    }
}

} // namespace
