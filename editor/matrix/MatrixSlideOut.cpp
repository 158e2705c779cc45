#include "editor/matrix/MatrixSlideOut.h"

#include "editor/StandInPaint.h"

namespace kestrix::ui::widgets
{

MatrixSlideOut::MatrixSlideOut (KestrixAudioProcessor&)
{
    setWantsKeyboardFocus (true);
    closeButton.setTooltip ("Close modulation matrix");
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);
}

void MatrixSlideOut::paint (juce::Graphics& g)
{
    paintStandIn (g, getLocalBounds(), "MODULATION MATRIX");
}

void MatrixSlideOut::resized()
{
    closeButton.setBounds (getLocalBounds().reduced (16).removeFromTop (44).removeFromRight (44));
}

} // namespace kestrix::ui::widgets
