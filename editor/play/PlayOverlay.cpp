#include "editor/play/PlayOverlay.h"

#include "editor/StandInPaint.h"

namespace kestrix::ui::widgets
{

PlayOverlay::PlayOverlay (KestrixAudioProcessor&)
{
    setWantsKeyboardFocus (true);
    closeButton.setTooltip ("Close play overlay");
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);
}

void PlayOverlay::paint (juce::Graphics& g)
{
    paintStandIn (g, getLocalBounds(), "PLAY");
}

void PlayOverlay::resized()
{
    closeButton.setBounds (getLocalBounds().reduced (16).removeFromTop (44).removeFromRight (44));
}

} // namespace kestrix::ui::widgets
