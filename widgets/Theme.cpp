/*
 * Holds the default palette as a table indexed by token number and resolves a theme's colours
 * against it. The process-wide theme is a function-local static built by makeDefault on first use,
 * so every token starts filled. setCurrent replaces it by move assignment, and colour() falls back
 * to the table for any token a replacement theme leaves out.
 */
#include "widgets/Theme.h"

#include <array>

namespace dovrel
{
namespace
{
struct TokenDefault
{
    const char* name;
    juce::uint8 red, green, blue;
};

// Indexed by token number.
constexpr std::array<TokenDefault, numColourTokens> tokenDefaults{ {
    { "surface.base", 11, 11, 10 },
    { "surface.raised", 19, 22, 23 },
    { "surface.panel", 7, 8, 8 },
    { "surface.overlay", 28, 33, 34 },
    { "border.subtle", 85, 98, 102 },
    { "border.focus", 215, 255, 55 },
    { "text.primary", 242, 244, 232 },
    { "text.muted", 151, 164, 173 },
    { "text.disabled", 88, 98, 100 },
    { "accent.primary", 200, 245, 0 },
    { "accent.primaryText", 11, 11, 10 },
    { "accent.secondary", 85, 185, 255 },
    { "accent.selection", 39, 49, 50 },
    { "accent.modRing", 85, 185, 255 },
    { "accent.ember", 255, 122, 47 },
    { "accent.live", 255, 60, 119 },
    { "semantic.warn", 255, 178, 62 },
    { "semantic.error", 255, 94, 108 },
} };

const TokenDefault& defaultFor (ColourToken token) noexcept
{
    // Clamping keeps a cast number outside 0..17 from reading past the table; it yields the first
    // or last entry instead, so 25 gives semantic.error.
    const auto index = juce::jlimit (0, numColourTokens - 1, static_cast<int> (token));
    return tokenDefaults[static_cast<size_t> (index)];
}

juce::Colour defaultColour (ColourToken token) noexcept
{
    const auto& entry = defaultFor (token);
    return juce::Colour (entry.red, entry.green, entry.blue);
}
} // namespace

const char* colourTokenName (ColourToken token) noexcept
{
    return defaultFor (token).name;
}

Theme::Theme()
    : id ("dovrel.dark")
    , displayName ("Dovrel Dark")
{
}

juce::Colour Theme::colour (ColourToken token) const
{
    if (const auto found = colours.find (token); found != colours.end())
        return found->second;

    return defaultColour (token);
}

Theme Theme::makeDefault()
{
    Theme theme;
    for (int i = 0; i < numColourTokens; ++i)
    {
        const auto token = static_cast<ColourToken> (i);
        theme.colours[token] = defaultColour (token);
    }
    return theme;
}

Theme& Theme::current()
{
    // The theme is built once, on the first call; setCurrent assigns through the reference
    // returned here.
    static Theme theme = makeDefault();
    return theme;
}

void Theme::setCurrent (Theme theme)
{
    current() = std::move (theme);
}

} // namespace dovrel
