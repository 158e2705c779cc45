#pragma once

#include "ui/theme/Palette.h"

#include <array>

namespace kestrix::ui::theme
{

// A theme's 32 colours in palette order, before any of them is written into the palette.
using ThemeColours = std::array<juce::Colour, numPaletteEntries>;

// Why a theme would leave the editor unreadable, as a message naming the tokens; empty when it
// is legible. Checked in this order: the colours that the editor's ground, its text and its
// notices are made of must be at least half opaque; then the primary, secondary and control text
// must stand out from the ground, surface and panel by WCAG 2 contrast 3:1 (the control text
// also from the controls' fill), and a notice's warning text from its ground as far as the
// built-in themes do. Translucent colours are judged as they appear: the ground over the black
// the editor fills first, surfaces and fills over that ground, text over what it is drawn on.
[[nodiscard]] juce::String legibilityProblem (const ThemeColours& colours);

} // namespace kestrix::ui::theme
