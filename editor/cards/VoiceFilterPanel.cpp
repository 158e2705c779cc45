#include "editor/cards/VoiceFilterPanel.h"

#include "editor/StandInPaint.h"

namespace kestrix::ui::widgets
{

VoiceFilterPanel::VoiceFilterPanel (juce::AudioProcessorValueTreeState&, KestrixAudioProcessor&)
{
}

void VoiceFilterPanel::paint (juce::Graphics& g)
{
    paintStandIn (g, getLocalBounds(), "FILTER");
}

} // namespace kestrix::ui::widgets
