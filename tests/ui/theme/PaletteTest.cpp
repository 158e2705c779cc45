/*
 * Tests the global theme palette: the colour values at start-up, the order of paletteEntries(),
 * and the overlay and debug-grid colours that stay fixed. It also covers the eighteen built-in
 * themes, each of which must copy its colour table into the palette and hand a subset of it to the
 * dovrel library theme through syncLibraryTheme. Theme ids are matched exactly. tokenColour and
 * tokenNameForColour translate between token names and the palette's current colours, following
 * the tokenLookupOrder() list. Tables indexed in the same order as paletteEntries(),
 * builtInThemes() and tokenLookupOrder() link expected values to the code under test.
 */
#include "ThemeTestSupport.h"

#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeWalk.h"

#include <cstdlib>

using namespace kestrix::ui::theme;
using themetest::hex;
using themetest::opaque;
using ThemePalette = themetest::PaletteTest;

namespace
{

// Pairs a display name with a reference to a live Palette member, so each check reads the member's
// current value.
struct NamedColour
{
    const char* name;
    const juce::Colour& colour;
    // A 24-bit RGB value, compared through opaque() so the alpha must be full.
    juce::uint32 expectedRgb;
};

// The palette as the program starts, before any theme is applied.
const NamedColour startUpValues[] = {
    { "bg.ground", Palette::bgGround, 0x0b0b0a },
    { "bg.surface", Palette::bgSurface, 0x131617 },
    { "bg.surface2", Palette::bgSurface2, 0x1c2122 },
    { "bg.panel", Palette::bgPanel, 0x070808 },
    { "border.hair", Palette::borderHair, 0x556266 },
    { "border.focus", Palette::borderFocus, 0xd7ff37 },
    { "text.primary", Palette::textPrimary, 0xf2f4e8 },
    { "text.secondary", Palette::textSecondary, 0xc5cdd3 },
    { "text.tertiary", Palette::textTertiary, 0x97a4ad },
    { "text.disabled", Palette::textDisabled, 0x586264 },
    { "accent.primary", Palette::accentPrimary, 0xc8f500 },
    { "accent.primaryText", Palette::accentPrimaryText, 0xedff77 },
    { "accent.hero", Palette::accentHero, 0xd7ff37 },
    { "accent.selection", Palette::accentSelection, 0x1a2700 },
    { "accent.modRing", Palette::accentModRing, 0x55b9ff },
    { "accent.ember", Palette::accentEmber, 0xff7a1a },
    { "accent.live", Palette::accentLive, 0xff3c77 },
    { "semantic.warn", Palette::semanticWarn, 0xffb23e },
    { "semantic.error", Palette::semanticError, 0xff5e6c },
    { "source.velocity", Palette::sourceVelocity, 0xf2f4e8 },
    { "source.key", Palette::sourceKey, 0xa8b2be },
    { "source.modwheel", Palette::sourceModwheel, 0x39d4ff },
    { "source.aftertouch", Palette::sourceAftertouch, 0xff6ac1 },
    { "source.lfo1", Palette::sourceLfo1, 0xc8f500 },
    { "source.dcw1", Palette::sourceDcw1, 0x7ab8ff },
    { "source.dcw2", Palette::sourceDcw2, 0xb98cff },
    { "control.fill", Palette::controlFill, 0x1c2122 },
    { "control.fillActive", Palette::controlFillActive, 0x2c3132 },
    { "control.border", Palette::controlBorder, 0x556266 },
    { "control.borderHover", Palette::controlBorderHover, 0xc8f500 },
    { "control.text", Palette::controlText, 0xf2f4e8 },
    { "control.value", Palette::controlValue, 0xc8f500 },
};

// Prints each mismatch to stderr and returns the count; the death test below turns that count into
// an exit code.
int countStartUpMismatches()
{
    int mismatches = 0;
    for (const auto& row : startUpValues)
        if (row.colour != opaque (row.expectedRgb))
        {
            std::fprintf (stderr, "%s is %s\n", row.name, hex (row.colour).c_str());
            ++mismatches;
        }
    return mismatches;
}

} // namespace

// Other tests in this program change the palette, so the start-up values are read in a fresh
// run of the program that executes only this test.
TEST (PaletteStartUp, HoldsTheStartUpValuesBeforeAnyThemeIsApplied)
{
    // With the "threadsafe" style, gtest runs the child as a fresh run of this test program with
    // only this test selected, so no other test has changed the palette there.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // std::_Exit ends the child at once with 0 only when every row matched. The empty regex
    // accepts any stderr, so the printed mismatches are for reading only.
    EXPECT_EXIT (std::_Exit (countStartUpMismatches() == 0 ? 0 : 1), ::testing::ExitedWithCode (0), "");
}

TEST (PaletteStartUp, ActiveControlFillIsTheSurfaceMadeBrighter)
{
    // Each channel moves toward 255 by 1/1.08. Red 0x1c=28 becomes 255−227/1.08 ≈ 44.8, kept as 44
    // = 0x2c; green goes from 33 to 49, and blue from 34 to 50.
    EXPECT_EQ (opaque (0x1c2122).brighter (0.08f), opaque (0x2c3132));
}

TEST (PaletteEntries, NameEveryColourOnceInGroupOrder)
{
    const auto& entries = paletteEntries();
    // paletteEntries() must list exactly the startUpValues rows in the same order.
    ASSERT_EQ (entries.size(), std::size (startUpValues));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ (juce::String (entries[i].group) + "." + entries[i].key, juce::String (startUpValues[i].name));
        // Compares addresses, so each entry must point at the very Palette member named in that
        // row, not a copy.
        EXPECT_EQ (entries[i].colour, &startUpValues[i].colour);
    }
}

TEST (FixedColours, HaveTheirOwnValues)
{
    // Compared as full ARGB, so the alpha of each overlay is part of the check.
    EXPECT_EQ (overlayHover.getARGB(), juce::Colours::white.withAlpha (0.07f).getARGB());
    EXPECT_EQ (overlayPressed.getARGB(), juce::Colours::black.withAlpha (0.24f).getARGB());
    EXPECT_EQ (overlayDisabled.getARGB(), juce::Colours::black.withAlpha (0.40f).getARGB());
    EXPECT_EQ (overlayToggled.getRed(), 0xc7);
    EXPECT_EQ (overlayToggled.getGreen(), 0xf5);
    EXPECT_EQ (overlayToggled.getBlue(), 0x00);
    EXPECT_EQ (overlayToggled.getAlpha(), 31);

    // Four grid colours, indexed 0 to 3.
    const auto grid = debugGridColours();
    EXPECT_EQ (grid[0], opaque (0x32e6ff));
    EXPECT_EQ (grid[1], opaque (0xff499a));
    EXPECT_EQ (grid[2], opaque (0xffd24a));
    EXPECT_EQ (grid[3], opaque (0xf2f4e8));
}

TEST (FixedColours, StayWhenAThemeIsApplied)
{
    themetest::PaletteGuard guard;
    // A copy of the value before the theme, to show that applying a theme leaves this colour
    // alone.
    const auto before = overlayToggled;
    ASSERT_TRUE (applyBuiltInTheme ("vaporDaydream"));
    EXPECT_EQ (overlayToggled, before);
}

namespace
{

// Per theme: id, display name and a sample of its colours, one from each group.
struct ThemeRow
{
    const char* id;
    const char* displayName;
    // One sampled colour from each palette group, as 24-bit RGB.
    juce::uint32 bgGround, borderHair, textSecondary, accentHero, semanticError, sourceDcw2, controlFillActive,
        controlValue;
};

// Rows follow the menu order of builtInThemes(); the suites below index both lists with the same
// number.
const ThemeRow themeRows[] = {
    { "dark", "Dark", 0x0b0b0a, 0x556266, 0xc5cdd3, 0xd7ff37, 0xff5e6c, 0xb98cff, 0x263032, 0xc8f500 },
    { "velvetReactor", "Velvet Reactor", 0x130018, 0x7e5e88, 0xc8b8d0, 0xd89aff, 0xff5e6c, 0xb98cff, 0x3d004d, 0xbf6bff },
    { "limeAfterimage", "Lime Afterimage", 0x101800, 0x6e7c2e, 0xc8d0ae, 0xd7ff37, 0xff5e6c, 0xb98cff, 0x344800, 0xc8f500 },
    { "dataOrchid", "Data Orchid", 0x0e0030, 0x6e5ab0, 0xbdb5d8, 0xb98cff, 0xff5e6c, 0xb98cff, 0x320099, 0x9b6fff },
    { "bunkerBloom", "Bunker Bloom", 0x161616, 0x6e6e6e, 0xc5c5c5, 0xff8fcd, 0xff5e6c, 0xb98cff, 0x3d3d3d, 0xff6ac1 },
    { "terracottaPulse", "Terracotta Pulse", 0x1a0807, 0x8a4a40, 0xd3bbb6, 0xffa77a, 0xff5e6c, 0xb98cff, 0x4f2520, 0xff8a5c },
    { "halogenMint", "Halogen Mint", 0x001619, 0x3f8895, 0xb0cecc, 0x92f4d2, 0xff5e6c, 0xb98cff, 0x00444e, 0x5ee7c2 },
    { "saffronStatic", "Saffron Static", 0x1a1100, 0x7a551e, 0xd3c7a5, 0xffd685, 0xff5e6c, 0xb98cff, 0x4a3300, 0xffc857 },
    { "cobaltCathedral", "Cobalt Cathedral", 0x070c1f, 0x4a6395, 0xb5c0d8, 0x97bbff, 0xff5e6c, 0xb98cff, 0x243669, 0x4f8fff },
    { "oxbloodTape", "Oxblood Tape", 0x180408, 0x9b3d4d, 0xd8b5b5, 0xff7a8a, 0xff5e6c, 0xb98cff, 0x4f0e18, 0xe54a5c },
    { "forestCassette", "Forest Cassette", 0x081a08, 0x4d7e45, 0xbed5b5, 0xc0ff80, 0xff5e6c, 0xb98cff, 0x2a4f22, 0xa8ff60 },
    { "saveIcon", "Save Icon", 0x0a1428, 0x6e89b0, 0xb8c7de, 0xffd24a, 0xff5e6c, 0xb98cff, 0x2a446e, 0xff7a1a },
    { "ambrelEra", "Ambrel Era", 0x1a1815, 0x9c9072, 0xd2c8ae, 0xff6534, 0xff5e6c, 0xb98cff, 0x4f4b3f, 0xffaa3a },
    { "vaporPlinth", "Vapor Plinth", 0x12082a, 0x7c68c8, 0xc8b5e2, 0x7de3ff, 0xff5e6c, 0xb98cff, 0x3f2980, 0xff7baa },
    { "dcwWindow", "DCW Window", 0x10161a, 0x6f8088, 0xb5c2c8, 0xe63125, 0xff5e6c, 0xb98cff, 0x303a43, 0x4de57a },
    { "ambrelEraDay", "Ambrel Era Day", 0xe5dac0, 0x8a7a55, 0x4d442a, 0xc42e1f, 0xb5151e, 0x5f2b9c, 0xecddb0, 0xa65a00 },
    { "saveIconSticker", "Save Icon Sticker", 0xeceef2, 0x8898b0, 0x2d405a, 0xe6a500, 0xc71b25, 0x4c1f92, 0xeaeff5, 0x0073b5 },
    { "vaporDaydream", "Vapor Daydream", 0xfce9e0, 0xb07898, 0x5a2d7f, 0x1fa0cc, 0xb81525, 0x5a1b9f, 0xffe5dc, 0xd62a8a },
};

// The parameter is a row index, used for themeRows and builtInThemes() alike.
class BuiltInThemeTable : public themetest::PaletteTest, public ::testing::WithParamInterface<int>
{
};

} // namespace

TEST (BuiltInThemes, ListEighteenThemesInMenuOrder)
{
    const auto& themes = builtInThemes();
    // Eighteen rows, matching the Range (0, 18) instantiation below.
    ASSERT_EQ (themes.size(), std::size (themeRows));
    for (size_t i = 0; i < themes.size(); ++i)
    {
        EXPECT_STREQ (themes[i].id, themeRows[i].id);
        EXPECT_STREQ (themes[i].displayName, themeRows[i].displayName);
    }
}

TEST_P (BuiltInThemeTable, AppliesItsColoursOpaqueAndSyncsTheLibraryTheme)
{
    const auto& row = themeRows[GetParam()];
    const auto& theme = builtInThemes()[static_cast<size_t> (GetParam())];
    SCOPED_TRACE (row.id);

    // Every theme is applied over the same starting palette, dark.
    applyBuiltInTheme ("dark");
    ASSERT_TRUE (applyBuiltInTheme (row.id));

    // Every palette entry must equal the theme's colours[] value at the same index, made opaque.
    for (size_t i = 0; i < paletteEntries().size(); ++i)
        EXPECT_EQ (*paletteEntries()[i].colour, opaque (theme.colours[i])) << paletteEntries()[i].key;

    // The same result checked against the literal sample values, independent of the theme's own
    // table.
    EXPECT_EQ (hex (Palette::bgGround), hex (opaque (row.bgGround)));
    EXPECT_EQ (hex (Palette::borderHair), hex (opaque (row.borderHair)));
    EXPECT_EQ (hex (Palette::textSecondary), hex (opaque (row.textSecondary)));
    EXPECT_EQ (hex (Palette::accentHero), hex (opaque (row.accentHero)));
    EXPECT_EQ (hex (Palette::semanticError), hex (opaque (row.semanticError)));
    EXPECT_EQ (hex (Palette::sourceDcw2), hex (opaque (row.sourceDcw2)));
    EXPECT_EQ (hex (Palette::controlFillActive), hex (opaque (row.controlFillActive)));
    EXPECT_EQ (hex (Palette::controlValue), hex (opaque (row.controlValue)));

    // Copies palette colours into the library's current theme. In the list below, accentSecondary
    // and accentModRing both take accentModRing, and textMuted takes textTertiary.
    syncLibraryTheme();
    using dovrel::ColourToken;
    const auto& library = dovrel::Theme::current();
    const std::pair<ColourToken, juce::Colour> expected[] = {
        { ColourToken::surfaceBase, Palette::bgGround },
        { ColourToken::surfaceRaised, Palette::bgSurface },
        { ColourToken::surfacePanel, Palette::bgPanel },
        { ColourToken::surfaceOverlay, Palette::bgSurface2 },
        { ColourToken::borderSubtle, Palette::borderHair },
        { ColourToken::borderFocus, Palette::borderFocus },
        { ColourToken::textPrimary, Palette::textPrimary },
        { ColourToken::textMuted, Palette::textTertiary },
        { ColourToken::textDisabled, Palette::textDisabled },
        { ColourToken::accentPrimary, Palette::accentPrimary },
        { ColourToken::accentPrimaryText, Palette::accentPrimaryText },
        { ColourToken::accentSecondary, Palette::accentModRing },
        { ColourToken::accentSelection, Palette::accentSelection },
        { ColourToken::accentModRing, Palette::accentModRing },
        { ColourToken::accentEmber, Palette::accentEmber },
        { ColourToken::accentLive, Palette::accentLive },
        { ColourToken::semanticWarn, Palette::semanticWarn },
        { ColourToken::semanticError, Palette::semanticError },
    };
    for (const auto& [token, colour] : expected)
        EXPECT_EQ (hex (library.colour (token)), hex (colour)) << dovrel::colourTokenName (token);

    // Only colours are synced; the library theme keeps the id and display name of its default.
    const auto defaults = dovrel::Theme::makeDefault();
    EXPECT_EQ (library.id, defaults.id);
    EXPECT_EQ (library.displayName, defaults.displayName);
}

// Range excludes 18, giving indices 0 to 17, one per themeRows entry.
INSTANTIATE_TEST_SUITE_P (EveryTheme, BuiltInThemeTable, ::testing::Range (0, 18));

namespace
{

struct IdCase
{
    const char* id;
    bool accepted;
    // For a rejected id this stays halogenMint, the theme applied just before.
    const char* resultingTheme; // the theme the palette then holds
};

// Ids match only as written: case, a leading space or an empty string all fail. "untitled" is
// accepted and yields the velvetReactor colours.
const IdCase idCases[] = {
    { "dark", true, "dark" },
    { "vaporDaydream", true, "vaporDaydream" },
    { "untitled", true, "velvetReactor" },
    { "Dark", false, "halogenMint" },
    { "VELVETREACTOR", false, "halogenMint" },
    { " dark", false, "halogenMint" },
    { "", false, "halogenMint" },
    { "custom", false, "halogenMint" },
    { "Untitled", false, "halogenMint" },
};

} // namespace

TEST_F (ThemePalette, ThemeIdsSelectExactlyTheirTheme)
{
    for (const auto& c : idCases)
    {
        SCOPED_TRACE (c.id);
        // Reset before each case, so a rejected id shows up as a palette left unchanged.
        ASSERT_TRUE (applyBuiltInTheme ("halogenMint"));
        EXPECT_EQ (applyBuiltInTheme (c.id), c.accepted);

        // The expected palette is taken from the built-in table, so resultingTheme must name an
        // existing theme.
        const auto* theme = findBuiltInTheme (c.resultingTheme);
        ASSERT_NE (theme, nullptr);
        for (size_t i = 0; i < paletteEntries().size(); ++i)
            EXPECT_EQ (*paletteEntries()[i].colour, opaque (theme->colours[i]));
    }
}

namespace
{

struct TokenCase
{
    const char* token;
    const juce::Colour& colour;
};

// Every palette colour except the source group, in the order that tokenLookupOrder() must begin
// with.
const TokenCase tokenCases[] = {
    { "text.primary", Palette::textPrimary },
    { "text.secondary", Palette::textSecondary },
    { "text.tertiary", Palette::textTertiary },
    { "text.disabled", Palette::textDisabled },
    { "bg.ground", Palette::bgGround },
    { "bg.surface", Palette::bgSurface },
    { "bg.surface2", Palette::bgSurface2 },
    { "bg.panel", Palette::bgPanel },
    { "border.hair", Palette::borderHair },
    { "border.focus", Palette::borderFocus },
    { "accent.primary", Palette::accentPrimary },
    { "accent.primaryText", Palette::accentPrimaryText },
    { "accent.hero", Palette::accentHero },
    { "accent.selection", Palette::accentSelection },
    { "accent.modRing", Palette::accentModRing },
    { "accent.ember", Palette::accentEmber },
    { "accent.live", Palette::accentLive },
    { "semantic.warn", Palette::semanticWarn },
    { "semantic.error", Palette::semanticError },
    { "control.fill", Palette::controlFill },
    { "control.fillActive", Palette::controlFillActive },
    { "control.border", Palette::controlBorder },
    { "control.borderHover", Palette::controlBorderHover },
    { "control.text", Palette::controlText },
    { "control.value", Palette::controlValue },
};

} // namespace

TEST_F (ThemePalette, TokenColourReadsThePaletteAsItIsNow)
{
    // Returned only for names that are not tokens.
    const auto fallback = juce::Colour (0x12345678);
    // A dark and a light theme, showing the lookup follows the current palette rather than values
    // fixed at start-up.
    for (const auto* themeId : { "dark", "ambrelEraDay" })
    {
        ASSERT_TRUE (applyBuiltInTheme (themeId));
        for (const auto& c : tokenCases)
            EXPECT_EQ (hex (tokenColour (c.token, fallback)), hex (c.colour)) << themeId << " " << c.token;
    }

    applyBuiltInTheme ("dark");
    EXPECT_EQ (tokenColour ("accent.hero", fallback), opaque (0xd7ff37));
    // "transparent" is a token of its own and yields transparentBlack, not the fallback.
    EXPECT_EQ (tokenColour ("transparent", fallback), juce::Colours::transparentBlack);
    // Names must match exactly. Source colours and bare group names are not tokens, so these all
    // return the fallback.
    for (const auto* unknown : { "", "nope", "Text.Primary", "source.velocity", "accent", "bg.surface3" })
        EXPECT_EQ (tokenColour (unknown, fallback), fallback) << unknown;
}

TEST_F (ThemePalette, TokenNameForColourGivesTheFirstTokenInLookupOrder)
{
    ASSERT_TRUE (applyBuiltInTheme ("dark"));

    // When several tokens share a colour, the first in lookup order wins. In dark, 0xd7ff37 is
    // border.focus and accent.hero, and border.focus comes first. No match gives an empty string,
    // and alpha must match too.
    const std::pair<juce::Colour, const char*> cases[] = {
        { opaque (0xd7ff37), "border.focus" }, // also accent.hero
        { opaque (0x1c2122), "bg.surface2" },  // also control.fill
        { opaque (0xf2f4e8), "text.primary" }, // also source.velocity and control.text
        { opaque (0xc8f500), "accent.primary" },
        { opaque (0x263032), "control.fillActive" },
        { juce::Colours::transparentBlack, "transparent" },
        { opaque (0xb98cff), "" },                               // a source colour only
        { opaque (0xd7ff37).withAlpha ((juce::uint8) 254), "" }, // alpha counts
        { juce::Colour (0x00ffffff), "" },                       // transparent, but not black
        { opaque (0x123456), "" },
    };
    for (const auto& [colour, token] : cases)
        EXPECT_EQ (tokenNameForColour (colour), juce::String (token)) << hex (colour);

    // Round trip: every token colour has a name, and that name leads back to the same colour,
    // though not always to the same token.
    for (const auto* themeId : { "saveIcon", "vaporDaydream" })
    {
        ASSERT_TRUE (applyBuiltInTheme (themeId));
        for (const auto& c : tokenCases)
        {
            const auto name = tokenNameForColour (c.colour);
            EXPECT_TRUE (name.isNotEmpty()) << c.token;
            // An empty fallback is enough, since the name is known to be a token.
            EXPECT_EQ (tokenColour (name, {}), c.colour) << c.token;
        }
    }
}

TEST (TokenLookupOrder, StartsWithTextAndEndsWithTransparent)
{
    // The list is the 25 tokenCases in order, then "transparent"; index 4 is bg.ground because
    // four text tokens come first.
    const auto& order = tokenLookupOrder();
    EXPECT_STREQ (order.front(), "text.primary");
    EXPECT_STREQ (order[4], "bg.ground");
    EXPECT_STREQ (order.back(), "transparent");
    for (size_t i = 0; i < std::size (tokenCases); ++i)
        EXPECT_STREQ (order[i], tokenCases[i].token);
}
