#include "editor/cards/DetuneBar.h"

#include "editor/StandInPaint.h"

namespace kestrix::ui::widgets
{

DetuneBar::DetuneBar (juce::AudioProcessorValueTreeState&)
{
}

void DetuneBar::paint (juce::Graphics& g)
{
    paintStandIn (g, getLocalBounds(), "OSC LINK");
}

} // namespace kestrix::ui::widgets
