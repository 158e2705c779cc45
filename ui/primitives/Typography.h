#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kestrix::ui::primitives::canonical
{

// One text role: which embedded typeface, the fallback family and style when that typeface is
// unavailable, the height in px, extra letter spacing in px and whether text is upper-cased.
struct FontRole
{
    int typeface;
    const char* family;
    const char* style;
    float size;
    float tracking;
    bool upperCase;
};

constexpr int numFontRoles = 10;
constexpr int defaultFontRole = 3;

// Embedded typeface indices.
constexpr int typefaceBook = 0;
constexpr int typefaceBookItalic = 1;
constexpr int typefaceSemibold = 2;
constexpr int typefaceBold = 3;
constexpr int typefaceWideBook = 4;
constexpr int typefaceWideBold = 5;
constexpr int numEmbeddedTypefaces = 6;

// The record of a role; any number outside 0 to 9 gives role 3's record.
[[nodiscard]] const FontRole& fontRoleSpec (int role);

// Embedded typeface 0 to 5, created once on first use and kept until the framework shuts down; an
// empty reference for any other index or when the data cannot be made into a typeface.
[[nodiscard]] juce::Typeface::Ptr embeddedTypeface (int index);

// A font of the typeface at the record's size, or of the record's fallback family and style when
// the typeface reference is empty.
[[nodiscard]] juce::Font makeRoleFont (const FontRole& spec, juce::Typeface::Ptr typeface);

// The role's font with its tracking as extra kerning. Does not upper-case anything.
[[nodiscard]] juce::Font fontForRole (int role);

// Draws text in the role's font and the colour, upper-cased when the role says so, with an
// ellipsis when it does not fit.
void drawRoleText (juce::Graphics& g,
                   int role,
                   const juce::String& text,
                   juce::Rectangle<int> area,
                   juce::Colour colour,
                   juce::Justification justification);

// The text as the role shows it: upper-cased when the role says so, every letter of any script
// whose capital the role's typeface draws (é becomes É), whatever locale the process runs in.
[[nodiscard]] juce::String roleText (int role, const juce::String& text);

} // namespace kestrix::ui::primitives::canonical
