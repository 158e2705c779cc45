#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The question asked before a user's file is replaced, the same wherever a file is saved: Replace
// has no key of its own and Cancel holds the keyboard focus, so Return or Space (even a second
// Return after naming the file) never replaces a file. Replace takes a click, or Tab to it and
// then Return. Escape cancels.
namespace kestrix::ui::files
{

// What the dialog's modal state ends with.
enum ReplaceAnswer
{
    keepTheFile = 0,
    replaceTheFile = 1
};

// The dialog, not shown yet: the caller gives it its look and feel and enters its modal state.
[[nodiscard]] std::unique_ptr<juce::AlertWindow> makeReplaceQuestion (const juce::String& title, const juce::String& question, juce::Component* associatedComponent);

// Makes `first` the component the dialog gives its keyboard focus to when it opens; Tab walks on
// from there through the dialog's other focusable components.
void putFirstInFocusOrder (juce::AlertWindow& dialog, juce::Component& first);

} // namespace kestrix::ui::files
