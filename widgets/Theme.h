#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace dovrel
{

// The colour roles every library control paints with. The numbers are stable: the program
// copies its own palette into these slots after each theme change.
enum class ColourToken
{
    surfaceBase = 0,
    surfaceRaised = 1,
    surfacePanel = 2,
    surfaceOverlay = 3,
    borderSubtle = 4,
    borderFocus = 5,
    textPrimary = 6,
    textMuted = 7,
    textDisabled = 8,
    accentPrimary = 9,
    accentPrimaryText = 10,
    accentSecondary = 11,
    accentSelection = 12,
    accentModRing = 13,
    accentEmber = 14,
    accentLive = 15,
    semanticWarn = 16,
    semanticError = 17
};

constexpr int numColourTokens = 18;

// The dotted name of a token, for example "surface.base".
[[nodiscard]] const char* colourTokenName (ColourToken token) noexcept;

// The library's own small theme: independent of the program's palette, so the widgets can be
// used (and tested) on their own. Every library paint reads Theme::current() at paint time.
struct Theme
{
    Theme();

    juce::String id;
    juce::String displayName;
    std::map<ColourToken, juce::Colour> colours;

    // The theme's colour for the token; a token the map lacks falls back to the default colour.
    [[nodiscard]] juce::Colour colour (ColourToken token) const;

    // A theme holding all 18 default colours.
    [[nodiscard]] static Theme makeDefault();

    // The one process-wide theme; the default theme until the program installs another.
    // Read and replaced on the message thread only.
    [[nodiscard]] static Theme& current();

    // Replaces the current theme wholesale (the colour map is moved in, not merged).
    // Repaints nothing: controls show it at their next paint.
    static void setCurrent (Theme theme);
};

} // namespace dovrel
