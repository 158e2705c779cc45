#pragma once

#include "processor/KestrixAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrix::ui::widgets
{

// The amplitude envelope card; for now it shows its name in its place.
class AmpEnvelopePanel : public juce::Component
{
public:
    explicit AmpEnvelopePanel (juce::AudioProcessorValueTreeState& parameters);

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpEnvelopePanel)
};

} // namespace kestrix::ui::widgets
