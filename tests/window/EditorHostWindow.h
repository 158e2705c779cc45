#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrix::testing::window
{

// A plain document window holding an editor that it does not own, as a host's plug-in window
// does; it leaves the focus to the editor and ignores its close button.
class EditorHostWindow : public juce::DocumentWindow
{
public:
    explicit EditorHostWindow (juce::Component& editorToShow, const juce::String& title = "Kestrix")
        : juce::DocumentWindow (title, juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&editorToShow, true);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }

    ~EditorHostWindow() override { clearContentComponent(); }

    void closeButtonPressed() override {}
};

} // namespace kestrix::testing::window
