/*
 * Paints a rounded backdrop card and works out the padded area inside it that holds its content.
 * The fill colour is resolved once from the current theme and kept, and the setters repaint only
 * when the padding or the resolved colour actually changes.
 */
#include "widgets/SectionFrame.h"

namespace dovrel::widgets
{

SectionFrame::SectionFrame()
    : fillColour (Theme::current().colour (ColourToken::surfaceRaised))
{
    // The card is a backdrop: clicks fall through to its controls, never to the frame.
    setInterceptsMouseClicks (false, true);
}

SectionFrame::~SectionFrame() = default;

void SectionFrame::paint (juce::Graphics& g)
{
    // A zero-sized card has nothing to fill, so painting stops here.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    g.setColour (fillColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerRadius);
}

juce::Rectangle<int> SectionFrame::getContentBounds() const
{
    return { padding, padding, juce::jmax (0, getWidth() - 2 * padding), juce::jmax (0, getHeight() - 2 * padding) };
}

void SectionFrame::setPadding (int newPadding)
{
    newPadding = juce::jmax (0, newPadding);
    if (newPadding == padding)
        return;

    padding = newPadding;
    // resized is called directly so that a subclass lays its children out again inside the new
    // content bounds.
    resized();
    repaint();
}

void SectionFrame::setFillToken (ColourToken token)
{
    const auto colour = Theme::current().colour (token);
    // The comparison is on the resolved colour, so two tokens that resolve to the same colour
    // cause no repaint.
    if (colour == fillColour)
        return;

    fillColour = colour;
    repaint();
}

} // namespace dovrel::widgets
