/*
 * Implements a signed bar from -1 to 1 and the input that drives it. Every change clamps through
 * setValue or setValueNotifying; pointer positions map through valueAtX. Wheel, key and
 * double-click changes go through changeAsOneGesture, which wraps one notifying set in onDragStart
 * and onDragEnd. A mouse drag opens with onDragStart in mouseDown and closes in endDragAsItStands,
 * reached from mouseUp, from the next mouseDown, or from the GestureCutOff watcher. paint draws
 * the track, a hover or focus outline, the fill from the centre, the centre mark and the
 * percentage.
 */
#include "widgets/BipolarBar.h"

#include "widgets/Hooks.h"
#include "widgets/TextRoles.h"
#include "widgets/ValueRules.h"

#include <cmath>

namespace dovrel::widgets
{
namespace
{
// One key press moves the value by 0.02. A wheel deltaY of 1 moves it by 0.02 * 5 = 0.1.
constexpr float kKeyStep = 0.02f;
constexpr float kWheelStepsPerDelta = 5.0f;
constexpr float kTrackHeight = 8.0f;
constexpr float kCentreMarkHeight = 22.0f;
constexpr int kTextGap = 8;
constexpr int kTextWidth = 44;
} // namespace

BipolarBar::BipolarBar()
{
    setSize (304, 44);
    setTitle ("Bipolar amount");
    setTooltip ("Adjust signed amount.");
}

BipolarBar::~BipolarBar() = default;

void BipolarBar::setValue (float newValue)
{
    const auto clamped = clampToRange (newValue, -1.0f, 1.0f);
    // A value equal to the stored one by approximatelyEqual changes nothing and triggers no
    // repaint.
    if (approximatelyEqual (clamped, value))
        return;

    value = clamped;
    repaint();
}

void BipolarBar::setValueNotifying (float newValue)
{
    const auto clamped = clampToRange (newValue, -1.0f, 1.0f);
    if (approximatelyEqual (clamped, value))
        return;

    value = clamped;
    repaint();
    // The hook receives the clamped value, so a drag past the end reports 1 or -1, never the raw
    // input.
    callIfSet (onValueChange, value);
}

void BipolarBar::setBarWidth (int newBarWidth)
{
    // The width is kept at least 1, so the half width used by valueAtX stays positive.
    barWidth = juce::jmax (1, newBarWidth);
    repaint();
}

void BipolarBar::setShowValueText (bool shouldShow)
{
    showValueText = shouldShow;
    repaint();
}

void BipolarBar::setInteractive (bool shouldBeInteractive)
{
    if (shouldBeInteractive == interactive)
        return;

    interactive = shouldBeInteractive;
    // The cursor and focus follow the flag. Every input handler below returns early while the bar
    // is not interactive.
    setMouseCursor (interactive ? juce::MouseCursor::LeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    setWantsKeyboardFocus (interactive);
}

float BipolarBar::valueAtX (float x) const noexcept
{
    const auto half = (float) barWidth / 2.0f;
    if (half <= 0.0f)
        return 0.0f;

    // The mapping uses barWidth, not the component width. With 252, half is 126: x = 189 gives
    // (189 - 126) / 126 = 0.5, and x beyond 252 or below 0 clamps to 1 or -1.
    return juce::jlimit (-1.0f, 1.0f, (x - half) / half);
}

juce::String BipolarBar::percentText (float amount)
{
    // "%+d" would print "+0" for zero, so a percentage that rounds to 0 is written without a sign.
    // For example, -0.004 gives "0 %" and 0.5 gives "+50 %".
    const auto percent = juce::roundToInt (amount * 100.0f);
    if (percent == 0)
        return "0 %";

    return juce::String::formatted ("%+d %%", percent);
}

// Start and end fire even when the value cannot move, for example a key press at a limit, so the
// owner always sees a balanced pair.
void BipolarBar::changeAsOneGesture (float newValue)
{
    callIfSet (onDragStart);
    setValueNotifying (newValue);
    callIfSet (onDragEnd);
}

void BipolarBar::mouseEnter (const juce::MouseEvent&)
{
    if (!interactive)
        return;

    hovered = true;
    repaint();
}

void BipolarBar::mouseExit (const juce::MouseEvent&)
{
    if (!interactive)
        return;

    hovered = false;
    dragging = false;
    repaint();
}

void BipolarBar::mouseDown (const juce::MouseEvent& event)
{
    if (!interactive)
        return;

    // A drag still open, for example after a missed mouseUp, is ended with its onDragEnd before
    // the new one starts, so start and end stay paired.
    endDragAsItStands();
    dragging = true;
    callIfSet (onDragStart);
    // The watcher ends the drag when the bar is hidden, moved to another parent chain or window,
    // or a watched component is deleted. Its callback can destroy the watcher itself through
    // cutOff.reset().
    cutOff = std::make_unique<GestureCutOff> (*this, [this]
                                              { endDragAsItStands(); });
    // The press point itself sets the value, so a click jumps there before any drag.
    setValueNotifying (valueAtX (event.position.x));
}

void BipolarBar::mouseDrag (const juce::MouseEvent& event)
{
    if (interactive && dragging)
        setValueNotifying (valueAtX (event.position.x));
}

void BipolarBar::mouseUp (const juce::MouseEvent&)
{
    if (!(interactive && dragging))
        return;

    endDragAsItStands();
}

void BipolarBar::endDragAsItStands()
{
    // The watcher is dropped even when no drag is open. When this runs from the watcher's own
    // callback, the watcher is destroyed here, and GestureCutOff touches nothing of itself after
    // calling end.
    cutOff.reset();
    if (!dragging)
        return;

    dragging = false;
    callIfSet (onDragEnd);
}

void BipolarBar::mouseDoubleClick (const juce::MouseEvent&)
{
    // A double click resets to 0 as its own gesture.
    if (interactive)
        changeAsOneGesture (0.0f);
}

void BipolarBar::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (!interactive)
        return;

    // Reversed wheels are flipped, so the same physical motion moves the value the same way.
    const auto delta = wheel.isReversed ? -wheel.deltaY : wheel.deltaY;
    changeAsOneGesture (value + kKeyStep * kWheelStepsPerDelta * delta);
}

bool BipolarBar::keyPressed (const juce::KeyPress& key)
{
    // Keys with modifiers, and unhandled keys, return false, leaving them to other key handlers.
    if (!interactive || key.getModifiers().isAnyModifierKeyDown())
        return false;

    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
        changeAsOneGesture (value - kKeyStep);
    else if (code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey)
        changeAsOneGesture (value + kKeyStep);
    else if (code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey)
        changeAsOneGesture (0.0f);
    else
        return false;

    return true;
}

// Focus changes repaint so the focus outline appears or goes.
void BipolarBar::focusGained (FocusChangeType)
{
    repaint();
}

void BipolarBar::focusLost (FocusChangeType)
{
    repaint();
}

void BipolarBar::paint (juce::Graphics& g)
{
    const auto& theme = Theme::current();
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // The track is cut at the component's width, so a barWidth wider than the component never
    // draws past its right edge.
    const auto bar = juce::jmin (w, (float) barWidth);
    const auto trackY = (h - kTrackHeight) / 2.0f;
    const auto centreX = bar / 2.0f;
    const auto focused = hasKeyboardFocus (false);

    g.setColour (theme.colour (ColourToken::borderSubtle));
    g.fillRoundedRectangle (0.0f, trackY, bar, kTrackHeight, 2.0f);

    if (interactive && (hovered || dragging || focused))
    {
        g.setColour (theme.colour (focused ? ColourToken::borderFocus : ColourToken::textMuted));
        // The outline sits 2 px outside the track on every side: 12 = 8 + 2 * 2 high, bar + 4
        // wide.
        g.drawRoundedRectangle (-2.0f, trackY - 2.0f, juce::jmax (bar + 4.0f, 0.0f), 12.0f, 2.0f, focused ? 2.0f : 1.0f);
    }

    // For example, a value of -0.5 on a 252 px bar fills 63 px, running from 126 - 63 = 63 to the
    // centre.
    const auto fillWidth = std::abs (value) * bar / 2.0f;
    g.setColour (theme.colour (ColourToken::accentPrimary));
    g.fillRoundedRectangle (value >= 0.0f ? centreX : centreX - fillWidth, trackY, fillWidth, kTrackHeight, 2.0f);

    g.setColour (theme.colour (ColourToken::textMuted));
    g.fillRect (centreX - 0.5f, h / 2.0f - kCentreMarkHeight / 2.0f, 1.0f, kCentreMarkHeight);

    if (showValueText)
    {
        // The text goes right of the bar, and its gap and width shrink to what is left. With the
        // default 304 px component and 252 px bar, 52 px remain: an 8 px gap and 44 px of text.
        const auto barRight = juce::jmin (getWidth(), barWidth);
        const auto gap = juce::jmin (getWidth() - barRight, kTextGap);
        const auto textWidth = juce::jmin (getWidth() - barRight - gap, kTextWidth);
        drawRoleText (g, fieldRole, percentText (value), { barRight + gap, 0, textWidth, getHeight() },
                      theme.colour (ColourToken::textPrimary), juce::Justification::centredLeft);
    }
}

} // namespace dovrel::widgets
