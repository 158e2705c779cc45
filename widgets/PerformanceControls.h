#pragma once

#include "widgets/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace dovrel::widgets
{

// What the three vertical performance controls share: a value in a fixed range set by pointing
// anywhere over the control's height, gesture hooks around each mouse gesture, arrow keys in
// steps of 0.05, and the framed paint with a value row on top and a caption row at the bottom.
// They are bound to nothing; the owner listens through the three function members.
class PerformanceControl : public juce::Component
{
public:
    ~PerformanceControl() override = default;

    std::function<void()> onGestureStart;
    std::function<void (float)> onValueChange;
    std::function<void()> onGestureEnd;

    // The caption also becomes the accessibility title and the help text.
    void setCaption (const juce::String& newCaption);
    [[nodiscard]] const juce::String& getCaption() const noexcept { return caption; }

    // An empty formatter brings back the built-in text (the value x 100 as an integer).
    void setValueFormatter (std::function<juce::String (float)> formatter);

    // Clamps to the control's range; a value that is not finite is ignored.
    void setValue (float newValue, bool notify);
    [[nodiscard]] float getValue() const noexcept { return value; }

    // The text of the value row.
    [[nodiscard]] juce::String getValueText() const;

    [[nodiscard]] bool isDragging() const noexcept { return dragging; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

protected:
    PerformanceControl (const juce::String& initialCaption, const juce::String& accessibilityTitle,
                        float minimumValue, float maximumValue, bool returnsToZeroOnRelease);

    // Clamps, skips a value approximately equal to the stored one, stores, repaints, notifies.
    void applyValue (float newValue, bool notify);

    // The value for a pointer at y whole pixels below the top; the whole height counts.
    [[nodiscard]] virtual float valueForY (int y) const = 0;

    // The built-in text for r = the value x 100 rounded half away from zero.
    [[nodiscard]] virtual juce::String builtInText (int percent) const;

    // Everything between the frame and the two text rows.
    virtual void paintBody (juce::Graphics& g, const Theme& theme) = 0;

    // Height of the value row and of the caption row.
    [[nodiscard]] float textRowHeight() const noexcept;

private:
    void paintFrame (juce::Graphics& g, const Theme& theme) const;
    void paintTexts (juce::Graphics& g, const Theme& theme) const;

    juce::String caption;
    std::function<juce::String (float)> valueFormatter;
    const float minimum;
    const float maximum;
    const bool returnsToZero;
    float value = 0.0f;
    bool hovered = false;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformanceControl)
};

// A modulation-style slider from 0 to 1 that stays where it is left.
class PerformanceSlider : public PerformanceControl
{
public:
    PerformanceSlider();
    ~PerformanceSlider() override = default;

    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    [[nodiscard]] float valueForY (int y) const override;
    void paintBody (juce::Graphics& g, const Theme& theme) override;
};

// A pitch-bend-style wheel from -1 to 1 that springs back to 0 when released.
class PerformanceWheel : public PerformanceControl
{
public:
    PerformanceWheel();
    ~PerformanceWheel() override = default;

    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    [[nodiscard]] float valueForY (int y) const override;
    [[nodiscard]] juce::String builtInText (int percent) const override;
    void paintBody (juce::Graphics& g, const Theme& theme) override;
};

// A pressure pad from 0 (bottom) to 1 (top) that springs back to 0 when released.
class PressurePad : public PerformanceControl
{
public:
    PressurePad();
    ~PressurePad() override = default;

private:
    [[nodiscard]] float valueForY (int y) const override;
    void paintBody (juce::Graphics& g, const Theme& theme) override;
};

} // namespace dovrel::widgets
