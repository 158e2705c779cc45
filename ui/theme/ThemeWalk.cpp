/*
 * Pushes the current palette into the widget library's theme and recolours a component tree to
 * match. syncLibraryTheme copies palette entries into a fresh library theme. applyThemeToTree then
 * walks the tree, parent before children: labels and text editors take the colour of the token
 * name stored in their properties under tokenKeys (written earlier through setTokenProperty), and
 * section frames take the raised surface fill. The walk should run after syncLibraryTheme.
 */
#include "ui/theme/ThemeWalk.h"

#include "ui/theme/Palette.h"
#include "widgets/SectionFrame.h"
#include "widgets/Theme.h"

#include <utility>

namespace kestrix::ui::theme
{

namespace
{
// A label with a token name under tokenKeys::label takes that token's colour, with its current
// colour as fallback. Any other label is coloured by the shape of its text.
void applyLabelTheme (juce::Label& label)
{
    const auto token = label.getProperties()[tokenKeys::label].toString();
    if (token.isNotEmpty())
    {
        label.setColour (juce::Label::textColourId,
                         tokenColour (token, label.findColour (juce::Label::textColourId)));
        return;
    }

    // Captions (all capitals) read as secondary text, everything else as tertiary.
    const auto text = label.getText().trim();
    // Text with no lower-case letters also equals its upper case, so empty or digits-only text
    // counts as a caption. For example, "RATE" and "" get textSecondary, while "Rate" gets
    // textTertiary.
    label.setColour (juce::Label::textColourId,
                     text == text.toUpperCase() ? Palette::textSecondary : Palette::textTertiary);
}

// Each colour id changes only where its key holds a token name. The text token also colours
// highlighted text, and the focus token also colours the caret.
void applyTextEditorTheme (juce::TextEditor& editor)
{
    applyEditorTokenColour (editor, tokenKeys::editorBackground, juce::TextEditor::backgroundColourId);
    applyEditorTokenColour (editor, tokenKeys::editorOutline, juce::TextEditor::outlineColourId);
    applyEditorTokenColour (editor, tokenKeys::editorFocus, juce::TextEditor::focusedOutlineColourId);
    applyEditorTokenColour (editor, tokenKeys::editorText, juce::TextEditor::textColourId);
    applyEditorTokenColour (editor, tokenKeys::editorText, juce::TextEditor::highlightedTextColourId);
    applyEditorTokenColour (editor, tokenKeys::editorFocus, juce::CaretComponent::caretColourId);
}
} // namespace

void applyThemeToTree (juce::Component& root)
{
    // Only the first matching kind is applied to a component. Children are visited whatever the
    // parent's kind, so frames nested inside labels or editors are still reached.
    if (auto* label = dynamic_cast<juce::Label*> (&root))
        applyLabelTheme (*label);
    else if (auto* editor = dynamic_cast<juce::TextEditor*> (&root))
        applyTextEditorTheme (*editor);
    else if (auto* frame = dynamic_cast<dovrel::widgets::SectionFrame*> (&root))
        frame->setFillToken (dovrel::ColourToken::surfaceRaised);

    for (auto* child : root.getChildren())
        applyThemeToTree (*child);
}

void applyEditorTokenColour (juce::TextEditor& editor, const juce::Identifier& key, int colourId)
{
    const auto token = editor.getProperties()[key].toString();
    if (token.isNotEmpty())
        editor.setColour (colourId, tokenColour (token, editor.findColour (colourId)));
}

void syncLibraryTheme()
{
    using dovrel::ColourToken;

    // Some library tokens share or rename palette entries: accentSecondary and accentModRing both
    // take accentModRing, and textMuted takes textTertiary. The palette colours are read through
    // pointers when the loop runs, so their values at the time of the call are copied.
    const std::pair<ColourToken, const juce::Colour*> copies[] = {
        { ColourToken::surfaceBase, &Palette::bgGround },
        { ColourToken::surfaceRaised, &Palette::bgSurface },
        { ColourToken::surfacePanel, &Palette::bgPanel },
        { ColourToken::surfaceOverlay, &Palette::bgSurface2 },
        { ColourToken::borderSubtle, &Palette::borderHair },
        { ColourToken::borderFocus, &Palette::borderFocus },
        { ColourToken::textPrimary, &Palette::textPrimary },
        { ColourToken::textMuted, &Palette::textTertiary },
        { ColourToken::textDisabled, &Palette::textDisabled },
        { ColourToken::accentPrimary, &Palette::accentPrimary },
        { ColourToken::accentPrimaryText, &Palette::accentPrimaryText },
        { ColourToken::accentSecondary, &Palette::accentModRing },
        { ColourToken::accentSelection, &Palette::accentSelection },
        { ColourToken::accentModRing, &Palette::accentModRing },
        { ColourToken::accentEmber, &Palette::accentEmber },
        { ColourToken::accentLive, &Palette::accentLive },
        { ColourToken::semanticWarn, &Palette::semanticWarn },
        { ColourToken::semanticError, &Palette::semanticError },
    };

    // Starting from makeDefault means library tokens absent from the table get default colours,
    // not values left from an earlier sync.
    auto theme = dovrel::Theme::makeDefault();
    for (const auto& [token, colour] : copies)
        theme.colours[token] = *colour;
    dovrel::Theme::setCurrent (std::move (theme));
}

// A colour without a token name leaves any earlier name under key in place, so a later walk still
// recolours from that older token.
void setTokenProperty (juce::Component& component, const juce::Identifier& key, juce::Colour colour)
{
    if (const auto token = tokenNameForColour (colour); token.isNotEmpty())
        component.getProperties().set (key, token);
}

} // namespace kestrix::ui::theme
