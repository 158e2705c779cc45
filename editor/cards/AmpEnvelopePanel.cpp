#include "editor/cards/AmpEnvelopePanel.h"

#include "editor/StandInPaint.h"

namespace kestrix::ui::widgets
{

AmpEnvelopePanel::AmpEnvelopePanel (juce::AudioProcessorValueTreeState&)
{
}

void AmpEnvelopePanel::paint (juce::Graphics& g)
{
    paintStandIn (g, getLocalBounds(), "AMP ENVELOPE");
}

} // namespace kestrix::ui::widgets
