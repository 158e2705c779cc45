#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace kestrix::ui::theme
{

// The editor's process-wide palette: 32 colours, read by every own component when it paints and
// rewritten (message thread only) by the theme operations. It holds its start-up values (the
// "dark" colours, with the control colours copied from the colours they derive from) until an
// editor applies a theme.
struct Palette
{
    // bg
    static juce::Colour bgGround;
    static juce::Colour bgSurface;
    static juce::Colour bgSurface2;
    static juce::Colour bgPanel;
    // border
    static juce::Colour borderHair;
    static juce::Colour borderFocus;
    // text
    static juce::Colour textPrimary;
    static juce::Colour textSecondary;
    static juce::Colour textTertiary;
    static juce::Colour textDisabled;
    // accent
    static juce::Colour accentPrimary;
    static juce::Colour accentPrimaryText;
    static juce::Colour accentHero;
    static juce::Colour accentSelection;
    static juce::Colour accentModRing;
    static juce::Colour accentEmber;
    static juce::Colour accentLive;
    // semantic
    static juce::Colour semanticWarn;
    static juce::Colour semanticError;
    // source (the modulation sources; no dotted token)
    static juce::Colour sourceVelocity;
    static juce::Colour sourceKey;
    static juce::Colour sourceModwheel;
    static juce::Colour sourceAftertouch;
    static juce::Colour sourceLfo1;
    static juce::Colour sourceDcw1;
    static juce::Colour sourceDcw2;
    // control
    static juce::Colour controlFill;
    static juce::Colour controlFillActive;
    static juce::Colour controlBorder;
    static juce::Colour controlBorderHover;
    static juce::Colour controlText;
    static juce::Colour controlValue;

    // Fixed colours kept beside the palette: no theme changes them.
    static const juce::Colour overlayHover;
    static const juce::Colour overlayToggled;
    static const juce::Colour overlayPressed;
    static const juce::Colour overlayDisabled;
};

// The same fixed colours by their short names.
inline const juce::Colour& overlayHover = Palette::overlayHover;
inline const juce::Colour& overlayToggled = Palette::overlayToggled;
inline const juce::Colour& overlayPressed = Palette::overlayPressed;
inline const juce::Colour& overlayDisabled = Palette::overlayDisabled;

// The editor's debug grid colours: cyan, pink, yellow and the start-up text.primary.
[[nodiscard]] std::array<juce::Colour, 4> debugGridColours();

constexpr int numPaletteEntries = 32;

// One palette entry as the theme JSON names it: group, key, and the colour it lives in.
struct PaletteEntry
{
    const char* group;
    const char* key;
    juce::Colour* colour;
};

// The 32 entries in palette order (bg, border, text, accent, semantic, source, control).
[[nodiscard]] const std::array<PaletteEntry, numPaletteEntries>& paletteEntries();

// The 25 dotted tokens plus "transparent", in lookup order (text first).
[[nodiscard]] const std::array<const char*, 26>& tokenLookupOrder();

// The palette colour of a dotted token; "transparent" gives transparent black; any other name
// gives the fallback.
[[nodiscard]] juce::Colour tokenColour (const juce::String& token, juce::Colour fallback);

// The first token in lookup order whose current colour equals the argument in all four channels,
// "transparent" for transparent black, else an empty string. Source colours are never named.
[[nodiscard]] juce::String tokenNameForColour (juce::Colour colour);

} // namespace kestrix::ui::theme
