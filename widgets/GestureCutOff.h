#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace dovrel::widgets
{

// Ends a control's open host gesture when the control can no longer finish it with its own
// mouse-up: when the control, or a component it sits in, is hidden, taken out of its parent, or
// taken out of its window (an editor closing). Made when the gesture begins and dropped when it
// ends; the end is called once, and may drop this watcher. A control destroyed mid-gesture ends
// the gesture in its own destructor, while what the gesture reaches still exists.
class GestureCutOff : private juce::ComponentListener
{
public:
    GestureCutOff (juce::Component& control, std::function<void()> endGesture);
    ~GestureCutOff() override;

private:
    void componentVisibilityChanged (juce::Component& component) override;
    void componentParentHierarchyChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;

    void listenToControlAndParents();
    void stopListening();
    void endIfCutOff();
    [[nodiscard]] bool isCutOff() const;

    juce::Component& control;
    juce::ComponentPeer* const window;
    std::function<void()> endGesture;
    juce::Array<juce::Component*> watched;

    JUCE_DECLARE_NON_COPYABLE (GestureCutOff)
};

// Ends a slider's open drag as its mouse-up would, leaving the value as it stands.
void endSliderDrag (juce::Slider& slider);

} // namespace dovrel::widgets
