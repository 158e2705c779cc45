#pragma once

#include "widgets/GestureCutOff.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace dovrel::widgets
{

// A small value field bound to a parameter: drag up or down to change it. The slider's own
// velocity-sensitive drag gives fine control for small movements.
class ValueChip : public juce::Slider
{
public:
    ValueChip (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
               const juce::String& captionText);
    ~ValueChip() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    void setShowArrows (bool shouldShowArrows);
    // An empty formatter restores the two-decimal default.
    void setValueFormatter (std::function<juce::String (double)> formatter);

    [[nodiscard]] const juce::String& getCaption() const noexcept { return caption; }
    [[nodiscard]] juce::String getValueText() const { return valueFormatter (getValue()); }
    [[nodiscard]] bool isHovered() const noexcept { return hovered; }
    [[nodiscard]] bool isDragging() const noexcept { return dragging; }

private:
    // The slider's own drag notifications, which the attachment turns into host gestures.
    void startedDragging() override;
    void stoppedDragging() override;
    void endDragAsItStands();

    void paintArrows (juce::Graphics& g, juce::Rectangle<int> content) const;

    juce::String caption;
    std::function<juce::String (double)> valueFormatter;
    bool showArrows = true;
    bool hovered = false;
    bool dragging = false;
    bool dragOpen = false;
    bool pressCutOff = false;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    std::unique_ptr<GestureCutOff> cutOff;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ValueChip)
};

} // namespace dovrel::widgets
