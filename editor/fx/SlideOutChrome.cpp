/*
 * Holds the chrome the slide-out panels share. CrossButton is a TextButton showing a cross
 * character. When its look-and-feel font has no real glyph for that character, it paints two
 * crossed lines instead. The free functions style close buttons and caption labels, paint the
 * panel surface with an accent bar, and split the top row between title and close button.
 */
#include "editor/fx/SlideOutChrome.h"

#include "ui/primitives/CanonicalButtons.h"
#include "ui/primitives/Surfaces.h"
#include "ui/primitives/Typography.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeWalk.h"

namespace kestrix::ui::widgets
{
namespace
{
using theme::Palette;
namespace canonical = primitives::canonical;

constexpr int kCloseSide = 44;
constexpr float kCrossSide = 10.0f;
constexpr float kCrossThickness = 1.5f;
constexpr float kAccentBarWidth = 204.0f;
constexpr float kAccentBarHeight = 4.0f;
constexpr float kAccentBarRadius = 2.0f;
constexpr float kAccentBarAlpha = 0.86f;

// A private-use character that no text face draws: its outline is the face's missing-glyph box.
constexpr juce::juce_wchar kNeverDrawn = 0xf8ff7;

juce::Rectangle<float> glyphOutlineBounds (const juce::Font& font, juce::juce_wchar character)
{
    juce::GlyphArrangement glyphs;
    // Lays the single character out at the origin and takes the bounds of its outline; a character
    // that draws nothing gives an empty rectangle.
    glyphs.addLineOfText (font, juce::String::charToString (character), 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    return outline.getBounds();
}
} // namespace

CrossButton::CrossButton()
    : juce::TextButton (crossText())
{
}

juce::String CrossButton::crossText()
{
    // The UTF-8 bytes are spelled out so that the source file's encoding cannot change the
    // character; this is also the button's initial text.
    return juce::String::fromUTF8 ("\xe2\x9c\x95");
}

bool CrossButton::fontHasGlyph (const juce::Font& font, juce::juce_wchar character)
{
    const auto glyph = glyphOutlineBounds (font, character);
    // There are two tests: an empty outline means nothing is drawn, and an outline equal to the
    // unassigned character's means the font substitutes its missing-glyph box. This runs on every
    // paint and lays out two glyphs each time.
    return !glyph.isEmpty() && glyph != glyphOutlineBounds (font, kNeverDrawn);
}

juce::Colour CrossButton::crossColour (bool isOver) const
{
    if (!isEnabled())
        return Palette::textDisabled;
    // The toggle state counts like hovering, so a button that is on keeps the primary colour.
    return isOver || getToggleState() ? Palette::textPrimary : Palette::textSecondary;
}

void CrossButton::paintButton (juce::Graphics& g, bool isOver, bool isDown)
{
    auto& buttonLookAndFeel = getLookAndFeel();
    // The background is drawn first in both branches, so the fallback cross sits on the same
    // surface as the text would.
    buttonLookAndFeel.drawButtonBackground (g, *this, findColour (buttonColourId), isOver, isDown);

    // Only the first character of the current text is tested, using the same font the
    // look-and-feel would draw with at this height.
    if (fontHasGlyph (buttonLookAndFeel.getTextButtonFont (*this, getHeight()), getButtonText()[0]))
    {
        buttonLookAndFeel.drawButtonText (g, *this, isOver, isDown);
        return;
    }

    // The fallback cross is a 10 x 10 square centred in the button, with both diagonals drawn 1.5
    // px thick.
    const auto cross = juce::Rectangle<float> (kCrossSide, kCrossSide).withCentre (getLocalBounds().toFloat().getCentre());
    g.setColour (crossColour (isOver));
    g.drawLine ({ cross.getTopLeft(), cross.getBottomRight() }, kCrossThickness);
    g.drawLine ({ cross.getBottomLeft(), cross.getTopRight() }, kCrossThickness);
}

bool CrossButton::keyPressed (const juce::KeyPress& key)
{
    // Space with no modifier clicks an enabled button and consumes the key; any other key, or
    // Space with a modifier, falls through to TextButton.
    if (isEnabled() && key.isKeyCode (juce::KeyPress::spaceKey) && !key.getModifiers().isAnyModifierKeyDown())
    {
        triggerClick();
        return true;
    }
    return juce::TextButton::keyPressed (key);
}

void styleCloseButton (juce::TextButton& button, const juce::String& title, const juce::String& helpText)
{
    canonical::applyCommandButtonStyle (button, Palette::textSecondary, Palette::textPrimary);
    button.setTitle (title);
    button.setTooltip (title);
    button.setHelpText (helpText);
    // Focusable so that Tab, inside the panel's keyboard focus container, reaches it.
    button.setWantsKeyboardFocus (true);
    button.setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void styleCaptionLabel (juce::Label& label, const juce::String& text, int fontRole)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (canonical::fontForRole (fontRole));
    label.setColour (juce::Label::textColourId, Palette::textSecondary);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setBorderSize ({});
    theme::setTokenProperty (label, theme::tokenKeys::label, Palette::textSecondary);
}

void paintSlideOutPanel (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    canonical::drawSurface (g, bounds.toFloat(), canonical::SurfaceType::Panel, canonical::SurfaceState::Normal);

    g.setColour (Palette::accentPrimary.withAlpha (kAccentBarAlpha));
    // The bar is a fixed 204 x 4 px drawn at local 0,0; it does not scale with, or follow the
    // origin of, the given bounds.
    g.fillRoundedRectangle (0.0f, 0.0f, kAccentBarWidth, kAccentBarHeight, kAccentBarRadius);
}

void layOutSlideOutTopRow (juce::Rectangle<int> row, juce::Component& title, juce::Component& closeButton)
{
    auto closeArea = row.removeFromRight (kCloseSide);
    // Example: in a 60 x 30 row, closeArea is 44 x 30, the button gets 44 x 30 centred there, and
    // the title keeps the left 16 x 30.
    closeButton.setBounds (closeArea.withSizeKeepingCentre (juce::jmin (kCloseSide, closeArea.getWidth()),
                                                            juce::jmin (kCloseSide, closeArea.getHeight())));
    title.setBounds (row);
}

} // namespace kestrix::ui::widgets
