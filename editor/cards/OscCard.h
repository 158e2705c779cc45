#pragma once

#include "processor/KestrixAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrix::ui::widgets
{

// One oscillator's card on the canvas; for now it shows its name in its place.
class OscCard : public juce::Component
{
public:
    OscCard (KestrixAudioProcessor& processor, int oscillatorNumber);

    void paint (juce::Graphics& g) override;

private:
    const int number;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscCard)
};

} // namespace kestrix::ui::widgets
