/*
 * Paints the browser's three button kinds from the theme palette: a framed command, a filled
 * accent button and a favourite star that toggles on click. The kind is fixed at construction and
 * sets both the click behaviour and which painter paintButton calls.
 */
#include "ui/browser/BrowserButton.h"

#include "ui/primitives/Surfaces.h"
#include "ui/primitives/Typography.h"
#include "ui/theme/Palette.h"

namespace kestrix::ui::views
{

using kestrix::ui::theme::Palette;
namespace canonical = kestrix::ui::primitives::canonical;

BrowserButton::BrowserButton (int buttonKind, const juce::String& buttonText)
    : juce::Button (buttonText)
    , kind (buttonKind)
{
    setButtonText (buttonText);
    // Only the star keeps a toggle state; the framework flips it on each click before onClick
    // runs.
    setClickingTogglesState (kind == favouriteStar);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The star shows no readable text, so it gets its own accessible title.
    setTitle (kind == favouriteStar ? juce::String ("Favourite preset") : buttonText);
}

void BrowserButton::paintButton (juce::Graphics& g, bool isOver, bool isDown)
{
    switch (kind)
    {
        case primary: paintPrimary (g, isOver, isDown); break;
        case favouriteStar: paintStar (g, isOver, isDown); break;
        // Any kind other than primary and favouriteStar paints as a command.
        default: paintCommand (g, isOver, isDown); break;
    }
}

void BrowserButton::paintCommand (juce::Graphics& g, bool isOver, bool isDown)
{
    canonical::drawControlSurface (g, getLocalBounds().toFloat(), isOver, isDown, false,
                                   hasKeyboardFocus (false), isEnabled(), canonical::variant::command);

    const auto colour = !isEnabled() ? Palette::textDisabled
                                     : (isOver ? Palette::textPrimary : Palette::textSecondary);
    canonical::drawRoleText (g, 6, getButtonText(), getLocalBounds(), colour, juce::Justification::centred);
}

void BrowserButton::paintPrimary (juce::Graphics& g, bool isOver, bool isDown)
{
    const auto bounds = getLocalBounds().toFloat();
    auto fill = Palette::accentPrimary;
    // Pressing darkens the fill by 0.15 and hovering brightens it by 0.05; being disabled changes
    // only the text colour.
    if (isDown)
        fill = fill.darker (0.15f);
    else if (isOver)
        fill = fill.brighter (0.05f);

    g.setColour (fill);
    g.fillRoundedRectangle (bounds, 2.0f);

    const bool focused = hasKeyboardFocus (false);
    g.setColour (focused ? Palette::borderFocus : Palette::accentPrimary);
    // Keyboard focus switches the outline to the focus colour and thickens it from 1.5 to 2
    // pixels.
    g.drawRoundedRectangle (bounds.reduced (0.5f), 2.0f, focused ? 2.0f : 1.5f);

    canonical::drawRoleText (g, 2, getButtonText(), getLocalBounds(),
                             isEnabled() ? Palette::bgGround : Palette::textDisabled,
                             juce::Justification::centred);
}

void BrowserButton::paintStar (juce::Graphics& g, bool isOver, bool isDown)
{
    canonical::drawControlSurface (g, getLocalBounds().toFloat(), isOver, isDown, getToggleState(),
                                   hasKeyboardFocus (false), isEnabled(), canonical::variant::command);

    const auto star = favouriteStarPath (getLocalBounds().toFloat().getCentre());
    // When toggled on, the star is filled in the accent colour; when off, it is a 1-pixel outline
    // in the text colour.
    if (getToggleState())
    {
        g.setColour (isEnabled() ? Palette::accentPrimary : Palette::textDisabled);
        g.fillPath (star);
        return;
    }

    const auto colour = !isEnabled() ? Palette::textDisabled
                                     : (isOver ? Palette::textPrimary : Palette::textSecondary);
    g.setColour (colour);
    g.strokePath (star, juce::PathStrokeType (1.0f));
}

juce::Path favouriteStarPath (juce::Point<float> centre)
{
    juce::Path star;
    for (int k = 0; k < 10; ++k)
    {
        // Ten vertices are placed 0.2 pi (36 degrees) apart from -0.5 pi, which is straight up in
        // screen coordinates; even k give the five tips at radius 10 and odd k the inner corners
        // at radius 4. Example: k = 0 gives (cx, cy - 10). The size is fixed and does not follow
        // the button's bounds.
        const auto angle = (0.2f * (float) k - 0.5f) * juce::MathConstants<float>::pi;
        const auto radius = (k % 2 == 0) ? 10.0f : 4.0f;
        const juce::Point<float> point (centre.x + radius * std::cos (angle), centre.y + radius * std::sin (angle));
        if (k == 0)
            star.startNewSubPath (point);
        else
            star.lineTo (point);
    }
    star.closeSubPath();
    return star;
}

} // namespace kestrix::ui::views
