#pragma once

#include "ui/theme/Palette.h"

#include <array>

namespace kestrix::ui::theme
{

// A theme compiled into the program: 32 opaque colours as 0xRRGGBB, in palette order.
struct BuiltInTheme
{
    const char* id;
    const char* displayName;
    std::array<juce::uint32, numPaletteEntries> colours;

    // Writes the 32 colours into the palette, each opaque.
    void apply() const;
};

constexpr int numBuiltInThemes = 18;

// Theme ids that are not table entries.
inline constexpr const char* darkThemeId = "dark";
inline constexpr const char* customThemeId = "custom";           // palette from the stored "themeJson"
inline constexpr const char* legacyUntitledThemeId = "untitled"; // selects "velvetReactor"

// The table of built-in themes, in menu order; records 15 to 17 are the light themes.
[[nodiscard]] const std::array<BuiltInTheme, numBuiltInThemes>& builtInThemes();

// The record with exactly this id (case-sensitive), or nullptr.
[[nodiscard]] const BuiltInTheme* findBuiltInTheme (const juce::String& id);

// Applies the theme with this id (or "velvetReactor" for the legacy "untitled") and returns true;
// returns false and leaves the palette unchanged for any other id.
bool applyBuiltInTheme (const juce::String& id);

} // namespace kestrix::ui::theme
