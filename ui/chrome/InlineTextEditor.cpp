#include "ui/chrome/InlineTextEditor.h"

namespace kestrix::ui::widgets
{

InlineTextEditor::InlineTextEditor()
    : juce::TextEditor (juce::String(), (juce::juce_wchar) 0)
{
    setMultiLine (false);
}

void InlineTextEditor::colourChanged()
{
    juce::TextEditor::colourChanged();
    applyColourToAllText (findColour (textColourId), false);
}

} // namespace kestrix::ui::widgets
