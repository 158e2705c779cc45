#pragma once

#include "widgets/Spacing.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace dovrel::widgets
{

// One segment of a segmented control: a toggle button in its control's radio group.
class SegmentCell : public juce::Button
{
public:
    explicit SegmentCell (const juce::String& label);
    ~SegmentCell() override;

    // Wide enough for the capitalised label with 12 px either side, never below 44.
    [[nodiscard]] int preferredWidth() const;

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentCell)
};

// A row of mutually exclusive segments bound to a choice parameter. A click on another segment
// writes the parameter as one host gesture; changes from elsewhere arrive through a listener
// that may run on any thread and only posts a refresh to the message thread.
class SegmentedControl : public juce::Component
{
public:
    SegmentedControl (juce::AudioParameterChoice& choiceParameter, const juce::StringArray& labels);
    ~SegmentedControl() override;

    void resized() override;

    void setSpacing (Spacing step);
    void refreshFromParameter();

    [[nodiscard]] int getPreferredWidth() const noexcept { return preferredWidth; }
    [[nodiscard]] int getNumCells() const noexcept { return (int) cells.size(); }
    [[nodiscard]] SegmentCell& getCell (int index) { return *cells[(size_t) index]; }
    [[nodiscard]] int getRadioGroupId() const noexcept { return radioGroupId; }

    // Called with the new index after a click changed the parameter.
    std::function<void (int)> onChange;

    class ParamListener : public juce::AudioProcessorParameter::Listener
    {
    public:
        ParamListener (SegmentedControl& control, juce::AudioProcessorParameter& parameter);
        ~ParamListener() override;

        void parameterValueChanged (int parameterIndex, float newValue) override;
        void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    private:
        // Made on the message thread; copies of it are safe to take on any thread.
        juce::Component::SafePointer<SegmentedControl> owner;
        juce::AudioProcessorParameter& parameter;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamListener)
    };

private:
    void cellClicked (int index);

    juce::AudioParameterChoice& parameter;
    std::vector<std::unique_ptr<SegmentCell>> cells;
    std::vector<int> cellWidths;
    int gap = 0;
    int preferredWidth = 0;
    int radioGroupId = 0;
    std::unique_ptr<ParamListener> listener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentedControl)
};

} // namespace dovrel::widgets
