#pragma once

#include "widgets/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace dovrel::widgets
{

// The library's seven text roles, all in the framework's default typeface. Heading and caption
// text is drawn in capitals. A role number outside 0..6 reads as a plain 14 px font.
enum TextRole : int
{
    displayRole = 0, // 20 bold
    titleRole = 1,   // 18 bold: card titles
    headingRole = 2, // 13 bold, capitals: section headings, segment cells
    bodyRole = 3,    // 14 plain
    valueRole = 4,   // 11 plain: knob and performance-control values
    fieldRole = 5,   // 11 plain: drop-downs, bar and chip values
    captionRole = 6  // 10 bold, capitals: captions, tabs, labels, status texts
};

[[nodiscard]] juce::Font roleFont (int role);

// True for the roles whose text is drawn in capitals.
[[nodiscard]] bool roleIsUpperCase (int role) noexcept;

// The text as the role draws it (capitals for headings and captions).
[[nodiscard]] juce::String roleText (int role, const juce::String& text);

// Every library control draws its text through here: one line, fitted to the area.
void drawRoleText (juce::Graphics& g, int role, const juce::String& text, juce::Rectangle<int> area,
                   juce::Colour colour, juce::Justification justification);

// A rounded surface in the current theme: a fill and, when the thickness is above 0, a border
// stroked inside the area so that it never spills over the edge.
void drawSurface (juce::Graphics& g, juce::Rectangle<float> area, ColourToken fill, float cornerRadius,
                  ColourToken border, float borderThickness);

} // namespace dovrel::widgets
