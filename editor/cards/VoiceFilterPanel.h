#pragma once

#include "processor/KestrixAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrix::ui::widgets
{

// The voice filter card; for now it shows its name in its place.
class VoiceFilterPanel : public juce::Component
{
public:
    VoiceFilterPanel (juce::AudioProcessorValueTreeState& parameters, KestrixAudioProcessor& processor);

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VoiceFilterPanel)
};

} // namespace kestrix::ui::widgets
