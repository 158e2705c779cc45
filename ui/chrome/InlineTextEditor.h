#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrix::ui::widgets
{

// The single-line editor that the header opens over a value for a quick edit (preset name,
// tempo). A new text colour, as a theme change sets it, also recolours the text already typed,
// which a plain text editor keeps in the colour it was typed in.
class InlineTextEditor : public juce::TextEditor
{
public:
    InlineTextEditor();

    void colourChanged() override;
};

} // namespace kestrix::ui::widgets
