#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace dovrel::widgets
{

// A caption over one control. Normal layout leaves a margin above the caption and insets the
// control; compact layout puts the caption directly above a full-width control.
class FieldBox : public juce::Component
{
public:
    explicit FieldBox (const juce::String& captionText);
    ~FieldBox() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The one child control; not owned.
    void setControl (juce::Component* newControl);
    [[nodiscard]] juce::Component* getControl() const noexcept { return control; }

    void setCompact (bool shouldBeCompact);
    [[nodiscard]] bool isCompact() const noexcept { return compact; }

    [[nodiscard]] juce::Rectangle<int> getCaptionArea() const noexcept;
    [[nodiscard]] juce::Rectangle<int> getControlArea() const noexcept;

private:
    juce::String caption;
    const juce::Justification captionJustification{ juce::Justification::centredLeft };
    juce::Component* control = nullptr;
    bool compact = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FieldBox)
};

// A field box made with its control.
class SegmentField : public FieldBox
{
public:
    SegmentField (const juce::String& captionText, juce::Component* fieldControl);
    ~SegmentField() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentField)
};

} // namespace dovrel::widgets
