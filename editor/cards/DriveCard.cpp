#include "editor/cards/DriveCard.h"

#include "editor/StandInPaint.h"

namespace kestrix::ui::widgets
{

DriveCard::DriveCard (juce::AudioProcessorValueTreeState&, KestrixAudioProcessor&)
{
}

void DriveCard::paint (juce::Graphics& g)
{
    paintStandIn (g, getLocalBounds(), "DRIVE");
}

} // namespace kestrix::ui::widgets
