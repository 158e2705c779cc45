#include "editor/cards/LfoCard.h"

#include "editor/StandInPaint.h"

namespace kestrix::ui::widgets
{

LfoCard::LfoCard (juce::AudioProcessorValueTreeState&, KestrixAudioProcessor&)
{
}

void LfoCard::paint (juce::Graphics& g)
{
    paintStandIn (g, getLocalBounds(), "LFO 1");
}

} // namespace kestrix::ui::widgets
