#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrix::ui::widgets
{

// The close and clear buttons of the slide-outs and matrix rows: a command button whose text is
// "✕". When the button's font has no such glyph the button draws a cross of lines instead, so it
// never shows an empty box. Return and Space press it.
class CrossButton : public juce::TextButton
{
public:
    CrossButton();

    void paintButton (juce::Graphics& g, bool isOver, bool isDown) override;
    bool keyPressed (const juce::KeyPress& key) override;

    // Whether the font draws the character with a glyph of its own (not the missing-glyph box).
    [[nodiscard]] static bool fontHasGlyph (const juce::Font& font, juce::juce_wchar character);

    // "✕" (U+2715).
    [[nodiscard]] static juce::String crossText();

    // text.secondary, text.primary when over or on, text.disabled when disabled.
    [[nodiscard]] juce::Colour crossColour (bool isOver) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossButton)
};

// Styles the button as a command button that wants keyboard focus, shows the pointing hand and
// carries the title (also its tooltip) and the help text.
void styleCloseButton (juce::TextButton& button, const juce::String& title, const juce::String& helpText);

// A caption of a slide-out: the text, the role's font, text.secondary, centred left, no border;
// the colour's token is recorded so that a theme change recolours it.
void styleCaptionLabel (juce::Label& label, const juce::String& text, int fontRole);

// The slide-outs' own paint: a raised panel surface over the bounds and a short accent bar along
// the top-left edge.
void paintSlideOutPanel (juce::Graphics& g, juce::Rectangle<int> bounds);

// Splits the top row of a slide-out: the close button keeps a 44 x 44 square at the right end
// (centred in the right 44 px when the row is smaller), the title takes the rest.
void layOutSlideOutTopRow (juce::Rectangle<int> row, juce::Component& title, juce::Component& closeButton);

} // namespace kestrix::ui::widgets
