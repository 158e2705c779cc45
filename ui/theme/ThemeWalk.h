#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrix::ui::theme
{

// Component property keys whose value (a token name) asks for a recolour after a theme change.
namespace tokenKeys
{
inline constexpr const char* label = "kestrix.theme.label";                // Label text colour
inline constexpr const char* editorBackground = "kestrix.theme.editor.bg"; // TextEditor background
inline constexpr const char* editorOutline = "kestrix.theme.editor.outline";
inline constexpr const char* editorFocus = "kestrix.theme.editor.focus"; // focused outline, caret
inline constexpr const char* editorText = "kestrix.theme.editor.text";   // text, highlighted text
} // namespace tokenKeys

// Recolours root and, recursively, its children in child order: labels, text editors and the
// widget library's section frames. Run after syncLibraryTheme.
void applyThemeToTree (juce::Component& root);

// When the editor's property under key names a token, sets colourId to that token's colour
// (the editor's current colour for the id as fallback); an empty property changes nothing.
void applyEditorTokenColour (juce::TextEditor& editor, const juce::Identifier& key, int colourId);

// Copies 18 palette colours into a fresh default library theme and makes it current.
void syncLibraryTheme();

// Stores the token name of colour under key in the component's properties when the colour has
// one (tokenNameForColour); otherwise leaves the properties unchanged.
void setTokenProperty (juce::Component& component, const juce::Identifier& key, juce::Colour colour);

} // namespace kestrix::ui::theme
