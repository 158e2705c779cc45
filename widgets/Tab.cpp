/*
 * Paints a toggle tab from the current theme at each paint. The toggle state picks the fill and
 * text colour, and hover or press picks the border. The command variant overrides both with the
 * error colour. A lit tab gets a 2 px strip along its top edge, and a focused tab gets its ring
 * drawn last so that it sits over everything else.
 */
#include "widgets/Tab.h"

namespace dovrel::widgets
{

Tab::Tab (const juce::String& buttonText)
    : juce::Button (buttonText)
{
    // Each click flips the toggle state, which paintButton reads to choose the lit look.
    setClickingTogglesState (true);
    setSize (96, 44);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTitle (buttonText);
}

Tab::~Tab() = default;

void Tab::setVariant (int newVariant)
{
    // An unchanged variant returns early, so it causes no repaint.
    if (newVariant == variant)
        return;

    variant = newVariant;
    repaint();
}

void Tab::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto& theme = Theme::current();
    const auto on = getToggleState();
    const auto active = shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown;
    const auto command = variant == commandVariant;

    auto fill = on ? ColourToken::accentSelection : ColourToken::surfaceBase;
    auto textColour = on ? ColourToken::textPrimary : ColourToken::textMuted;
    auto border = active ? ColourToken::borderFocus : ColourToken::borderSubtle;

    if (command)
    {
        textColour = active ? ColourToken::semanticError : ColourToken::textMuted;
        border = active ? ColourToken::semanticError : ColourToken::borderSubtle;
        // Only a press fills a command tab with the error colour; hover alone changes just its
        // text and border.
        if (shouldDrawButtonAsDown)
        {
            fill = ColourToken::semanticError;
            textColour = ColourToken::textPrimary;
        }
    }

    // An unlit plain tab draws no border, so its hover border colour shows only on a command tab
    // or a lit tab.
    const auto thickness = (on || command) ? 1.0f : 0.0f;
    drawSurface (g, getLocalBounds().toFloat(), fill, 2.0f, border, thickness);

    if (on)
    {
        g.setColour (theme.colour (command ? ColourToken::semanticError : ColourToken::accentPrimary));
        g.fillRect (0, 0, getWidth(), 2);
    }

    drawRoleText (g, captionRole, getButtonText(), getLocalBounds(), theme.colour (textColour), juce::Justification::centred);

    if (hasKeyboardFocus (false))
        paintFocusRing (g);
}

void Tab::paintFocusRing (juce::Graphics& g) const
{
    // The same ring as the segmented cells draw, over the fill so that a lit tab shows it too.
    const auto bounds = getLocalBounds().toFloat();
    // The outline is inset by 1 px so that a 2 px stroke centred on it stays inside the bounds;
    // jmax keeps a tiny tab from getting a negative size.
    const auto outline = juce::Rectangle<float> (1.0f, 1.0f, juce::jmax (bounds.getWidth() - 2.0f, 0.0f),
                                                 juce::jmax (bounds.getHeight() - 2.0f, 0.0f));
    g.setColour (Theme::current().colour (ColourToken::borderFocus));
    g.drawRoundedRectangle (outline, 2.0f, 2.0f);
}

} // namespace dovrel::widgets
