#pragma once

#include "processor/KestrixAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrix::ui::widgets
{

// The drive card; for now it shows its name in its place.
class DriveCard : public juce::Component
{
public:
    DriveCard (juce::AudioProcessorValueTreeState& parameters, KestrixAudioProcessor& processor);

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DriveCard)
};

} // namespace kestrix::ui::widgets
