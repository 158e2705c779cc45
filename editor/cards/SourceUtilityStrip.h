#pragma once

#include "processor/KestrixAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrix::ui::widgets
{

// The sub and noise strip; for now it shows its name in its place.
class SourceUtilityStrip : public juce::Component
{
public:
    explicit SourceUtilityStrip (KestrixAudioProcessor& processor);

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SourceUtilityStrip)
};

} // namespace kestrix::ui::widgets
