#include "ui/theme/ThemeLegibility.h"

#include "widgets/PianoKeyboard.h"

#include <algorithm>
#include <cmath>

namespace kestrix::ui::theme
{

namespace
{
// The colours that the editor's ground and hairlines, its text and its notices (ground, outline,
// warning and error text) are made of: below half opacity they leave the editor, its settings
// button included, or a notice all but invisible.
constexpr std::array<const char*, 10> opaqueTokens { "bg.ground", "bg.surface", "bg.surface2", "bg.panel",
                                                     "border.hair", "text.primary", "text.secondary", "semantic.warn",
                                                     "semantic.error", "control.text" };

// Alpha 0.5 in 8 bits as the framework rounds it (127.5 gives 128).
constexpr juce::uint8 minimumAlpha = 128;

// WCAG 2's large-text level, which the editor's small, bold and upper-case labels are held to.
constexpr float minimumTextContrast = 3.0f;

// A notice's warning text on its ground: Vapor Daydream's measures 2.91:1, the lowest of the
// built-in themes, which are legible as they are.
constexpr float minimumNoticeContrast = 2.9f;

struct ContrastPair
{
    const char* text;
    const char* ground;
    float minimum;
};

constexpr std::array<ContrastPair, 11> contrastPairs { {
    { "text.primary", "bg.ground", minimumTextContrast },
    { "text.primary", "bg.surface", minimumTextContrast },
    { "text.primary", "bg.panel", minimumTextContrast },
    { "text.secondary", "bg.ground", minimumTextContrast },
    { "text.secondary", "bg.surface", minimumTextContrast },
    { "text.secondary", "bg.panel", minimumTextContrast },
    { "control.text", "bg.ground", minimumTextContrast },
    { "control.text", "bg.surface", minimumTextContrast },
    { "control.text", "bg.panel", minimumTextContrast },
    { "control.text", "control.fill", minimumTextContrast },
    { "semantic.warn", "bg.surface2", minimumNoticeContrast },
} };

juce::String tokenOf (const PaletteEntry& entry)
{
    return juce::String (entry.group) + "." + entry.key;
}

juce::Colour colourOf (const ThemeColours& colours, const juce::String& token)
{
    const auto& entries = paletteEntries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (tokenOf (entries[i]) == token)
            return colours[i];
    jassertfalse;
    return juce::Colours::transparentBlack;
}

// The editor fills black before its ground, and paints surfaces, panels and controls on that
// ground.
juce::Colour groundAsSeen (const ThemeColours& colours, const juce::String& token)
{
    const auto ground = juce::Colours::black.overlaidWith (colourOf (colours, "bg.ground"));
    return token == "bg.ground" ? ground : ground.overlaidWith (colourOf (colours, token));
}

juce::String firstTooTransparentToken (const ThemeColours& colours)
{
    const auto& entries = paletteEntries();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto token = tokenOf (entries[i]);
        const bool mustBeOpaque = std::any_of (opaqueTokens.begin(), opaqueTokens.end(), [&token] (const char* t)
                                               { return token == t; });
        if (mustBeOpaque && colours[i].getAlpha() < minimumAlpha)
            return token;
    }
    return {};
}

juce::String firstLowContrastPair (const ThemeColours& colours)
{
    for (const auto& pair : contrastPairs)
    {
        const auto ground = groundAsSeen (colours, pair.ground);
        const auto text = ground.overlaidWith (colourOf (colours, pair.text));
        const auto ratio = dovrel::widgets::contrastRatio (text, ground);
        if (ratio < pair.minimum)
        {
            // Rounded down, so that a ratio just short of the minimum never reads as reaching it.
            const auto shown = std::floor (ratio * 100.0f) / 100.0f;
            return "Theme colour \"" + juce::String (pair.text) + "\" on \"" + pair.ground + "\" has a contrast of " + juce::String (shown, 2) + ":1; it must be at least " + juce::String (pair.minimum, 1) + ":1.";
        }
    }
    return {};
}
} // namespace

juce::String legibilityProblem (const ThemeColours& colours)
{
    if (const auto token = firstTooTransparentToken (colours); token.isNotEmpty())
        return "Theme colour \"" + token + "\" must be at least half opaque (alpha 80 or above in \"#AARRGGBB\").";

    return firstLowContrastPair (colours);
}

} // namespace kestrix::ui::theme
