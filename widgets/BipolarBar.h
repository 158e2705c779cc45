#pragma once

#include "widgets/GestureCutOff.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace dovrel::widgets
{

// A horizontal signed amount from -1 to 1, filled from the centre. Display only until made
// interactive; then mouse, wheel and arrow keys change it, each change bracketed by
// onDragStart and onDragEnd so the owner can make it one host gesture. A drag cut off by the bar
// being hidden or leaving its window ends there; the owner ends one still open when the bar goes.
class BipolarBar : public juce::Component, public juce::SettableTooltipClient
{
public:
    BipolarBar();
    ~BipolarBar() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

    // Stores the clamped value without calling any hook.
    void setValue (float newValue);
    // Stores the clamped value and reports it through onValueChange, unless it is unchanged.
    void setValueNotifying (float newValue);
    void setBarWidth (int newBarWidth);
    void setShowValueText (bool shouldShow);
    void setInteractive (bool shouldBeInteractive);

    [[nodiscard]] float getValue() const noexcept { return value; }
    [[nodiscard]] int getBarWidth() const noexcept { return barWidth; }
    [[nodiscard]] bool isInteractive() const noexcept { return interactive; }
    [[nodiscard]] bool isDragging() const noexcept { return dragging; }
    [[nodiscard]] bool isHovered() const noexcept { return hovered; }

    // The value a pointer at this x sets: the bar's centre is 0, its ends -1 and 1.
    [[nodiscard]] float valueAtX (float x) const noexcept;

    // "+50 %", "-25 %", or "0 %" when the percentage rounds to 0.
    [[nodiscard]] static juce::String percentText (float value);

    std::function<void()> onDragStart;
    std::function<void (float)> onValueChange;
    std::function<void()> onDragEnd;

private:
    void changeAsOneGesture (float newValue);
    void endDragAsItStands();

    float value = 0.0f;
    int barWidth = 252;
    bool showValueText = true;
    bool interactive = false;
    bool dragging = false;
    bool hovered = false;
    std::unique_ptr<GestureCutOff> cutOff;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BipolarBar)
};

} // namespace dovrel::widgets
