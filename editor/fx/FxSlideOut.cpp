#include "editor/fx/FxSlideOut.h"

#include "editor/StandInPaint.h"

namespace kestrix::ui::widgets
{

FxSlideOut::FxSlideOut (KestrixAudioProcessor&)
{
    setWantsKeyboardFocus (true);
    closeButton.setTooltip ("Close FX panel");
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);
}

void FxSlideOut::paint (juce::Graphics& g)
{
    paintStandIn (g, getLocalBounds(), "FX");
}

void FxSlideOut::resized()
{
    closeButton.setBounds (getLocalBounds().reduced (16).removeFromTop (44).removeFromRight (44));
}

} // namespace kestrix::ui::widgets
