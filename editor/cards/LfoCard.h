#pragma once

#include "processor/KestrixAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrix::ui::widgets
{

// The LFO card; for now it shows its name in its place.
class LfoCard : public juce::Component
{
public:
    LfoCard (juce::AudioProcessorValueTreeState& parameters, KestrixAudioProcessor& processor);

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoCard)
};

} // namespace kestrix::ui::widgets
