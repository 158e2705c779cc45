#include "editor/cards/SourceUtilityStrip.h"

#include "editor/StandInPaint.h"

namespace kestrix::ui::widgets
{

SourceUtilityStrip::SourceUtilityStrip (KestrixAudioProcessor&)
{
}

void SourceUtilityStrip::paint (juce::Graphics& g)
{
    paintStandIn (g, getLocalBounds(), "SUB / NOISE");
}

} // namespace kestrix::ui::widgets
