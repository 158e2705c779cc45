/*
 * Implements three vertical performance controls on one base, where presses, drags and arrow keys
 * all go through applyValue, which clamps, drops near-repeats, repaints and calls onValueChange.
 * Each subclass supplies valueForY, mapping a pointer's height to its range, and paintBody, which
 * paint draws between the shared frame and the two text rows. A gesture runs from mouseDown, which
 * sets dragging and calls onGestureStart, through mouseDrag to mouseUp, where a spring-back
 * control is first set to 0 and onGestureEnd then fires.
 */
#include "widgets/PerformanceControls.h"

#include "widgets/TextRoles.h"
#include "widgets/ValueRules.h"

#include <cmath>

namespace dovrel::widgets
{
namespace
{
constexpr float kTextRowHeight = 22.0f;
// One arrow press moves the value 0.05, which the built-in text shows as 5 on every control.
constexpr float kKeyStep = 0.05f;
constexpr float kCornerRadius = 2.0f;

// The vertical room left for a track or pad once the value row and its gap are taken,
// less what the caption row needs at the bottom.
float roomBetweenRows (float available)
{
    // Negative room counts as 0 and the result never drops below 0, so a tiny control gets an
    // empty track.
    const auto room = juce::jmax (available, 0.0f);
    return room - juce::jmin (room, kTextRowHeight);
}

// The slider's and wheel's track: 11 px in from each side, 4 px below the value row.
juce::Rectangle<float> trackArea (juce::Rectangle<float> bounds, float rowHeight)
{
    // At the default 96 px height: 96 - 22 - 8 = 66, less 22 leaves a 44 px track from y 26 to 70,
    // 4 px clear of the caption row at 74; a 44 px wide control gives a 22 px wide track.
    const auto trackHeight = roomBetweenRows (bounds.getHeight() - rowHeight - 8.0f);
    return { bounds.getX() + 11.0f, bounds.getY() + rowHeight + 4.0f,
             juce::jmax (bounds.getWidth() - 22.0f, 0.0f), trackHeight };
}

void fillTrack (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> track)
{
    g.setColour (theme.colour (ColourToken::borderSubtle).withAlpha (0.45f));
    g.fillRoundedRectangle (track, kCornerRadius);
}

// The bounds inset by half a pixel so that a 1 px line lands on whole pixels.
juce::Rectangle<float> outlineArea (juce::Rectangle<float> bounds, float inset)
{
    return { bounds.getX() + inset, bounds.getY() + inset,
             juce::jmax (bounds.getWidth() - 2.0f * inset, 0.0f),
             juce::jmax (bounds.getHeight() - 2.0f * inset, 0.0f) };
}

// 0 to 1 for a pointer y pixels below the top of a control h pixels high.
float unipolarValueForY (int y, int height, float current)
{
    // A control 0 or 1 px high has no span to divide by, so the value stays as it is.
    if (height <= 1)
        return current;

    // The top pixel row gives 1 and the bottom one 0; for a 96 px control, y 19 gives 1 - 19/95 =
    // 0.8. Pointers above or below the control clamp to the ends.
    return juce::jlimit (0.0f, 1.0f, 1.0f - (float) y / (float) (height - 1));
}
} // namespace

PerformanceControl::PerformanceControl (const juce::String& initialCaption, const juce::String& accessibilityTitle,
                                        float minimumValue, float maximumValue, bool returnsToZeroOnRelease)
    : caption (initialCaption), minimum (minimumValue), maximum (maximumValue), returnsToZero (returnsToZeroOnRelease)
{
    setWantsKeyboardFocus (true);
    setTitle (accessibilityTitle);
}

void PerformanceControl::setCaption (const juce::String& newCaption)
{
    caption = newCaption;
    setTitle (newCaption);
    setHelpText (newCaption);
    repaint();
}

void PerformanceControl::setValueFormatter (std::function<juce::String (float)> formatter)
{
    valueFormatter = std::move (formatter);
    repaint();
}

void PerformanceControl::setValue (float newValue, bool notify)
{
    // NaN and infinities are dropped here, before they reach the clamp.
    if (std::isfinite (newValue))
        applyValue (newValue, notify);
}

void PerformanceControl::applyValue (float newValue, bool notify)
{
    const auto clamped = juce::jlimit (minimum, maximum, newValue);
    // Skipping near-equal values means a drag that stays on one pixel row neither repaints nor
    // calls onValueChange again, and a spring-back release already at 0 reports nothing.
    if (approximatelyEqual (clamped, value))
        return;

    value = clamped;
    repaint();

    if (notify && onValueChange)
        onValueChange (value);
}

juce::String PerformanceControl::getValueText() const
{
    if (valueFormatter)
        return valueFormatter (value);

    // std::lround rounds halves away from zero.
    return builtInText ((int) std::lround (value * 100.0f));
}

juce::String PerformanceControl::builtInText (int percent) const
{
    return juce::String (percent);
}

float PerformanceControl::textRowHeight() const noexcept
{
    // On a control shorter than 22 px both rows span its whole height and overlap.
    return juce::jmin ((float) getHeight(), kTextRowHeight);
}

void PerformanceControl::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PerformanceControl::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void PerformanceControl::mouseDown (const juce::MouseEvent& event)
{
    if (isShowing())
        grabKeyboardFocus();
    // dragging is set before onGestureStart and the first value, so the owner hears the start
    // before any change and the value row paints bright from the first frame.
    dragging = true;

    if (onGestureStart)
        onGestureStart();

    applyValue (valueForY (event.y), true);
}

void PerformanceControl::mouseDrag (const juce::MouseEvent& event)
{
    if (dragging)
        applyValue (valueForY (event.y), true);
}

void PerformanceControl::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    // The spring-back to 0 is reported before onGestureEnd, so the owner receives the final value
    // inside the gesture.
    if (returnsToZero)
        applyValue (0.0f, true);

    dragging = false;

    if (onGestureEnd)
        onGestureEnd();

    repaint();
}

bool PerformanceControl::keyPressed (const juce::KeyPress& key)
{
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    const auto code = key.getKeyCode();
    // applyValue clamps, so near the top an up press stops at the maximum: 0.98 + 0.05 is held at
    // 1.
    if (code == juce::KeyPress::upKey)
        applyValue (value + kKeyStep, true);
    else if (code == juce::KeyPress::downKey)
        applyValue (value - kKeyStep, true);
    else if (code == juce::KeyPress::spaceKey || code == juce::KeyPress::returnKey)
        applyValue (0.0f, true);
    else
        return false;

    return true;
}

void PerformanceControl::focusGained (FocusChangeType)
{
    repaint();
}

void PerformanceControl::focusLost (FocusChangeType)
{
    repaint();
}

void PerformanceControl::paint (juce::Graphics& g)
{
    const auto& theme = Theme::current();
    // The frame is filled first, the body draws over it, and the texts go on top.
    paintFrame (g, theme);
    paintBody (g, theme);
    paintTexts (g, theme);
}

void PerformanceControl::paintFrame (juce::Graphics& g, const Theme& theme) const
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (theme.colour (ColourToken::surfacePanel));
    g.fillRoundedRectangle (bounds, kCornerRadius);

    // A focused control gets a 2 px border in the focus colour, otherwise 1 px in the subtle one.
    const auto focused = hasKeyboardFocus (false);
    g.setColour (theme.colour (focused ? ColourToken::borderFocus : ColourToken::borderSubtle));
    g.drawRoundedRectangle (outlineArea (bounds, 0.5f), kCornerRadius, focused ? 2.0f : 1.0f);
}

void PerformanceControl::paintTexts (juce::Graphics& g, const Theme& theme) const
{
    const auto bounds = getLocalBounds();
    const auto rowHeight = (int) textRowHeight();

    // The value row brightens while dragging and the caption row while hovered.
    drawRoleText (g, valueRole, getValueText(), bounds.withHeight (rowHeight),
                  theme.colour (dragging ? ColourToken::textPrimary : ColourToken::textMuted),
                  juce::Justification::centred);
    drawRoleText (g, captionRole, caption, bounds.withTop (bounds.getBottom() - rowHeight),
                  theme.colour (hovered ? ColourToken::textPrimary : ColourToken::textMuted),
                  juce::Justification::centred);
}

//==============================================================================
PerformanceSlider::PerformanceSlider() : PerformanceControl ("MOD", "Performance slider", 0.0f, 1.0f, false)
{
    setSize (44, 96);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

void PerformanceSlider::mouseDoubleClick (const juce::MouseEvent&)
{
    applyValue (0.0f, true);
}

float PerformanceSlider::valueForY (int y) const
{
    return unipolarValueForY (y, getHeight(), getValue());
}

void PerformanceSlider::paintBody (juce::Graphics& g, const Theme& theme)
{
    const auto track = trackArea (getLocalBounds().toFloat(), textRowHeight());
    fillTrack (g, theme, track);

    // The level grows up from the track's bottom: 0.5 on the 44 px track fills its lower 22 px.
    const auto levelHeight = track.getHeight() * getValue();
    const auto level = track.withTop (track.getBottom() - levelHeight);
    g.setColour (isDragging() ? theme.colour (ColourToken::accentLive)
                              : theme.colour (ColourToken::accentPrimary).withAlpha (0.85f));
    g.fillRoundedRectangle (level, kCornerRadius);
}

//==============================================================================
PerformanceWheel::PerformanceWheel() : PerformanceControl ("PITCH", "Performance wheel", -1.0f, 1.0f, true)
{
    setSize (44, 96);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

void PerformanceWheel::mouseDoubleClick (const juce::MouseEvent&)
{
    applyValue (0.0f, true);
}

float PerformanceWheel::valueForY (int y) const
{
    const auto height = getHeight();
    if (height <= 1)
        return 0.0f;

    // y 0 gives +1 and y height - 1 gives -1; for 96 px, y 19 gives 1 - 38/95 = 0.6.
    return juce::jlimit (-1.0f, 1.0f, 1.0f - 2.0f * (float) y / (float) (height - 1));
}

juce::String PerformanceWheel::builtInText (int percent) const
{
    // Positive texts get a plus sign: 0.25 shows +25, -0.25 shows -25 and 0 shows 0.
    return percent >= 1 ? "+" + juce::String (percent) : juce::String (percent);
}

void PerformanceWheel::paintBody (juce::Graphics& g, const Theme& theme)
{
    const auto track = trackArea (getLocalBounds().toFloat(), textRowHeight());
    fillTrack (g, theme, track);

    const auto centreY = track.getCentreY();
    g.setColour (theme.colour (ColourToken::textMuted).withAlpha (0.65f));
    g.fillRect (juce::Rectangle<float> (track.getX() - 4.0f, centreY - 0.5f, track.getWidth() + 8.0f, 1.0f));

    // +1 sits at the track's top, -1 at its bottom.
    const auto valueY = centreY - track.getHeight() * getValue() * 0.5f;
    // The span fills between the centre and the value on either side: 0.5 on a 44 px track puts
    // valueY 11 px above the centre and fills those 11 px.
    const auto span = juce::Rectangle<float> (track.getX(), juce::jmin (centreY, valueY),
                                              track.getWidth(), std::abs (valueY - centreY));
    g.setColour (theme.colour (ColourToken::accentPrimary).withAlpha (isDragging() ? 0.55f : 0.32f));
    g.fillRoundedRectangle (span, kCornerRadius);

    const auto thumb = juce::Rectangle<float> (track.getX() - 6.0f, valueY - 4.0f, track.getWidth() + 12.0f, 8.0f);
    g.setColour (theme.colour (isDragging() ? ColourToken::accentLive : ColourToken::accentPrimary));
    g.fillRoundedRectangle (thumb, kCornerRadius);
}

//==============================================================================
PressurePad::PressurePad() : PerformanceControl ("PRESS", "Pressure pad", 0.0f, 1.0f, true)
{
    setSize (96, 96);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

float PressurePad::valueForY (int y) const
{
    return unipolarValueForY (y, getHeight(), getValue());
}

void PressurePad::paintBody (juce::Graphics& g, const Theme& theme)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto rowHeight = textRowHeight();
    const auto secondary = theme.colour (ColourToken::accentSecondary);

    g.setColour (secondary.withAlpha (0.35f));
    g.drawRoundedRectangle (outlineArea (bounds, 3.5f), kCornerRadius, 1.0f);

    // At 96 px: 96 - 22 - 4 = 70, less 22 gives a 48 px pad from y 24 to 72.
    const auto padHeight = roomBetweenRows (bounds.getHeight() - rowHeight - 4.0f);
    const auto pad = juce::Rectangle<float> (bounds.getX() + 8.0f, bounds.getY() + rowHeight + 2.0f,
                                             juce::jmax (bounds.getWidth() - 16.0f, 0.0f), padHeight);

    g.setColour (theme.colour (ColourToken::borderSubtle).withAlpha (0.35f));
    g.fillRect (pad.withY (pad.getCentreY() - 0.5f).withHeight (1.0f));
    g.fillRect (pad.withX (pad.getCentreX() - 0.5f).withWidth (1.0f));

    const auto pressure = getValue();
    if (pressure > 0.0f)
    {
        // The fill sits 3 px inside the pad: on a 48 px pad the inner height is 42, so pressure
        // 0.5 fills 21 px up from the inner bottom.
        const auto innerHeight = juce::jmax (padHeight - 6.0f, 0.0f);
        const auto innerBottom = pad.getY() + 3.0f + innerHeight;
        const auto levelHeight = innerHeight * pressure;
        const auto level = juce::Rectangle<float> (pad.getX() + 3.0f, innerBottom - levelHeight,
                                                   juce::jmax (pad.getWidth() - 6.0f, 0.0f), levelHeight);
        g.setColour (secondary.withAlpha (isDragging() ? 0.34f : 0.22f));
        g.fillRoundedRectangle (level, kCornerRadius);
    }

    // The dot grows from radius 6 to 22 and its centre rises from the pad's bottom to its top, so
    // at full pressure it reaches past the pad.
    const auto radius = 6.0f + 16.0f * pressure;
    const auto centre = juce::Point<float> (pad.getCentreX(), pad.getBottom() - padHeight * pressure);
    g.setColour (isDragging() ? theme.colour (ColourToken::accentLive) : secondary);
    g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
}

} // namespace dovrel::widgets
