/*
 * Watches a control and its parent chain during a gesture and calls the end callback once when the
 * gesture is cut off. The constructor records the window and listens to each component from the
 * control up to the top. Visibility, hierarchy and deletion events check isCutOff. A hit clears
 * the callback and stops listening before calling it. endSliderDrag ends a slider drag by sending
 * it a synthetic release.
 */
#include "widgets/GestureCutOff.h"

#include <utility>

namespace dovrel::widgets
{

GestureCutOff::GestureCutOff (juce::Component& controlToWatch, std::function<void()> end)
    : control (controlToWatch)
    , window (controlToWatch.getPeer())
    , endGesture (std::move (end))
{
    listenToControlAndParents();
}

GestureCutOff::~GestureCutOff()
{
    stopListening();
}

void GestureCutOff::listenToControlAndParents()
{
    // watched holds the control first, then each parent up to the top. isCutOff relies on this
    // order.
    for (auto* component = &control; component != nullptr; component = component->getParentComponent())
    {
        component->addComponentListener (this);
        watched.add (component);
    }
}

void GestureCutOff::stopListening()
{
    for (auto* component : watched)
        component->removeComponentListener (this);

    watched.clear();
}

void GestureCutOff::componentVisibilityChanged (juce::Component&)
{
    endIfCutOff();
}

void GestureCutOff::componentParentHierarchyChanged (juce::Component&)
{
    endIfCutOff();
}

void GestureCutOff::componentBeingDeleted (juce::Component& component)
{
    // A deleted component leaves the chain, so the check below sees it as broken.
    watched.removeFirstMatchingValue (&component);
    component.removeComponentListener (this);
    endIfCutOff();
}

bool GestureCutOff::isCutOff() const
{
    if (watched.isEmpty() || control.getPeer() != window)
        return true;

    // The control still sits in the same chain of parents, up to the same top, all visible.
    for (int index = 0; index < watched.size(); ++index)
    {
        const auto* component = watched.getUnchecked (index);
        // The top entry must still have no parent.
        const auto* parentAtBegin = index + 1 < watched.size() ? watched.getUnchecked (index + 1) : nullptr;

        if (!component->isVisible() || component->getParentComponent() != parentAtBegin)
            return true;
    }

    return false;
}

void GestureCutOff::endIfCutOff()
{
    // The callback runs at most once, because it is cleared before being called.
    if (endGesture == nullptr || !isCutOff())
        return;

    // The end may drop this watcher: nothing of it is touched afterwards.
    auto end = std::exchange (endGesture, nullptr);
    stopListening();
    end();
}

void endSliderDrag (juce::Slider& slider)
{
    const auto now = juce::Time::getCurrentTime();
    // The release is a synthetic left-click-up at the slider's origin, with no modifiers, from the
    // main mouse source.
    const juce::MouseEvent release (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys(),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                    juce::MouseInputSource::defaultTiltY, &slider, &slider, now, {}, now, 1, true);
    // The qualified call runs Slider's own mouseUp, so no subclass override intercepts the
    // release.
    slider.juce::Slider::mouseUp (release);
}

} // namespace dovrel::widgets
