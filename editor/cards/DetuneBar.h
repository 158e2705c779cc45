#pragma once

#include "processor/KestrixAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrix::ui::widgets
{

// The oscillator link bar between the two oscillator cards; for now it shows its name in its place.
class DetuneBar : public juce::Component
{
public:
    explicit DetuneBar (juce::AudioProcessorValueTreeState& parameters);

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetuneBar)
};

} // namespace kestrix::ui::widgets
