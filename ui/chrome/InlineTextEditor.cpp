/*
 * A single-line editor with no password character and the shared field-shortcut key listener,
 * which recolours its existing text to the text colour on every colour change.
 */
#include "ui/chrome/InlineTextEditor.h"

#include "ui/chrome/TextFieldShortcuts.h"

namespace kestrix::ui::widgets
{

InlineTextEditor::InlineTextEditor()
    : juce::TextEditor (juce::String(), (juce::juce_wchar) 0)
{
    setMultiLine (false);
    addKeyListener (&TextFieldShortcuts::passedToParents());
}

void InlineTextEditor::colourChanged()
{
    juce::TextEditor::colourChanged();
    applyColourToAllText (findColour (textColourId), false);
}

} // namespace kestrix::ui::widgets
