/*
 * Builds synthetic mouse input for calling a component's handlers directly in tests: leftButton
 * makes the modifier set, and mouseAt wraps it in an event at a point.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{

inline juce::ModifierKeys leftButton (int extraFlags = 0)
{
    // extraFlags are OR'd with the left button, for example ModifierKeys::shiftModifier for a
    // shift-click.
    return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extraFlags);
}

// A mouse event at a point in the component's own coordinates, for calling its handlers directly.
inline juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position,
                                 juce::ModifierKeys modifiers = leftButton(), int clicks = 1)
{
    // One timestamp serves as both the event time and the mouse-down time, and one position as
    // both the current and the mouse-down position, so the event shows no drag distance.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now,
                             clicks, false);
}

} // namespace testsupport
