#pragma once

#include "widgets/SegmentedControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace kestrix::ui::widgets
{

// Two segments that show a float parameter as its two ends: the first segment while the value
// is below the middle of its range, the second from the middle on. A click writes the range's
// start or end in one host gesture. The selected segment is mirrored in a display-only choice
// that belongs to no processor, so it is written without gestures.
class FloatEndpointSegmentedControl : public juce::Component, private juce::AudioProcessorParameter::Listener
{
public:
    FloatEndpointSegmentedControl (juce::RangedAudioParameter& parameter, const juce::StringArray& labels,
                                   const juce::String& firstTooltip, const juce::String& secondTooltip);
    ~FloatEndpointSegmentedControl() override;

    void resized() override;

    // Shows the parameter's end as it is now.
    void refresh();

    [[nodiscard]] dovrel::widgets::SegmentCell& getCell (int index) { return *cells[(size_t) index]; }
    [[nodiscard]] int getShownEndpoint() const noexcept { return displayChoice.getIndex(); }
    [[nodiscard]] int getPreferredWidth() const noexcept { return preferredWidth; }

private:
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void segmentClicked (int index);

    juce::RangedAudioParameter& parameter;
    juce::AudioParameterChoice displayChoice;
    std::array<std::unique_ptr<dovrel::widgets::SegmentCell>, 2> cells;
    int preferredWidth = 0;
    // Made on the message thread at construction; the listener, on any thread, only copies it.
    const juce::Component::SafePointer<FloatEndpointSegmentedControl> self { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatEndpointSegmentedControl)
};

} // namespace kestrix::ui::widgets
