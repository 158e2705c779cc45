/*
 * Paints two button kinds on the shared control surface. Each passes its hover, press, toggle,
 * focus and enabled flags and its surface variant to drawControlSurface, then draws its icon or
 * text on top in a palette colour chosen by state. applyCommandButtonStyle instead styles an
 * ordinary framework button through its colour ids and a variant property.
 */
#include "ui/primitives/CanonicalButtons.h"

#include "ui/primitives/Surfaces.h"
#include "ui/primitives/Typography.h"
#include "ui/theme/Palette.h"

#include <utility>

namespace kestrix::ui::primitives::canonical
{

using theme::Palette;

IconButton::IconButton (const juce::String& name, IconPainter painter, int variant)
    : juce::Button (name)
    , iconPainter (std::move (painter))
    , surfaceVariant (variant)
{
    // Focusable so Tab reaches it; hasKeyboardFocus then gives it the focused surface look.
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

juce::Colour IconButton::iconColour (bool isOver) const
{
    if (!isEnabled())
        return Palette::textDisabled;
    return isOver ? Palette::textPrimary : Palette::textSecondary;
}

void IconButton::paintButton (juce::Graphics& g, bool isOver, bool isDown)
{
    const auto bounds = getLocalBounds().toFloat();
    drawControlSurface (g, bounds, isOver, isDown, getToggleState(), hasKeyboardFocus (false), isEnabled(), surfaceVariant);

    // With no painter given, only the surface is drawn.
    if (iconPainter)
        iconPainter (g, bounds, iconColour (isOver));
}

LabeledChipButton::LabeledChipButton (const juce::String& buttonText, int role, int variant)
    : juce::Button (buttonText)
    , fontRole (role)
    , surfaceVariant (variant)
    , font (fontForRole (role))
{
    setButtonText (buttonText);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

juce::Colour LabeledChipButton::textColour (bool isOver) const
{
    if (!isEnabled())
        return Palette::textDisabled;
    // Toggled is checked before hover, so a selected chip keeps its accent text under the mouse.
    if (getToggleState())
        return Palette::accentPrimaryText;
    return isOver ? Palette::textPrimary : Palette::textSecondary;
}

void LabeledChipButton::paintButton (juce::Graphics& g, bool isOver, bool isDown)
{
    drawControlSurface (g,
                        getLocalBounds().toFloat(),
                        isOver,
                        isDown,
                        getToggleState(),
                        hasKeyboardFocus (false),
                        isEnabled(),
                        surfaceVariant);

    g.setFont (font);
    g.setColour (textColour (isOver));
    // The label goes through roleText with the font role before drawing; the final true lets text
    // too wide for the bounds end in an ellipsis.
    g.drawText (roleText (fontRole, getButtonText()), getLocalBounds(), juce::Justification::centred, true);
}

void applyCommandButtonStyle (juce::Button& button, juce::Colour textColour, juce::Colour textOnColour)
{
    // surfaceVariantFromProperties has no entry named "commandButton", so for this button it
    // returns the default its caller passes.
    button.getProperties().set (surfaceVariantProperty, "commandButton");
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    button.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    button.setColour (juce::TextButton::textColourOffId, textColour);
    button.setColour (juce::TextButton::textColourOnId, textOnColour);
}

} // namespace kestrix::ui::primitives::canonical
