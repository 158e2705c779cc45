#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

namespace kestrix::ui::theme
{

// Theme text larger than this is refused unread.
constexpr juce::int64 maxThemeJsonBytes = 256 * 1024;

// Theme text nested deeper than this (objects and arrays) is refused before it is parsed.
constexpr int maxThemeJsonDepth = 8;

// The template's file name in the "Themes" folder.
inline constexpr const char* themeTemplateFileName = "custom-theme-template.json";

// Applies a parsed theme: "dark" first, then every colour member present. Returns false with a
// message in *error (when given) and leaves the palette unchanged when the value is no object, a
// present colour member is not 6 or 8 hexadecimal digits after one optional "#", or the theme
// would leave the editor unreadable (legibilityProblem: too transparent a ground, text or notice
// colour, or text that does not stand out from its ground).
bool parseThemeJson (const juce::var& json, juce::String* error = nullptr);

// The same from text: text over maxThemeJsonBytes, nested deeper than maxThemeJsonDepth (counted
// before the recursive parser sees it) or that does not parse is refused with a message saying why.
bool parseThemeJsonText (const juce::String& text, juce::String* error = nullptr);

// The text of a theme file: only a regular file (never a named pipe or a device, which could
// keep the reader waiting) of at most maxThemeJsonBytes, in UTF-8 (with or without a byte-order
// mark) or in UTF-16 with its byte-order mark. Returns false with a message in *error
// (when given) that names the file and says why.
bool readThemeJsonFile (const juce::File& file, juce::String& text, juce::String* error = nullptr);

// The same from a file, read by readThemeJsonFile.
bool parseThemeJsonFile (const juce::File& file, juce::String* error = nullptr);

// Reads json[group][key] into colour when it is 6 (RRGGBB, opaque) or 8 (AARRGGBB) characters
// after one optional "#"; otherwise leaves the colour unchanged.
void readThemeColour (const juce::var& json, const juce::String& group, const juce::String& key, juce::Colour& colour);

// The custom theme template: the "dark" colours, 10 lines joined by CRLF, no final line ending.
[[nodiscard]] juce::String themeTemplateText();

} // namespace kestrix::ui::theme
