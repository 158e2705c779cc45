#include "editor/cards/OscCard.h"

#include "editor/StandInPaint.h"

namespace kestrix::ui::widgets
{

OscCard::OscCard (KestrixAudioProcessor&, int oscillatorNumber)
    : number (oscillatorNumber)
{
}

void OscCard::paint (juce::Graphics& g)
{
    paintStandIn (g, getLocalBounds(), "OSC " + juce::String (number));
}

} // namespace kestrix::ui::widgets
