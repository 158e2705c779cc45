/*
 * Tests the Theme colour table, the text-role helpers and drawSurface. tokenRows lists every
 * ColourToken in enum order with its name and default RGB. The Theme tests check that makeDefault
 * fills every token, that a plain Theme has an empty map yet colour() answers with those defaults,
 * that an own entry wins, and that setCurrent swaps the whole current theme. TextRoles tests check
 * role fonts and upper-casing, and SurfaceTest checks the fill and inside-stroked border pixel by
 * pixel.
 */
#include "WidgetTestSupport.h"

#include "widgets/TextRoles.h"

using dovrel::ColourToken;
using dovrel::Theme;
namespace widgets = dovrel::widgets;

namespace
{
// One expected default per token; its position in tokenRows must equal the token's enum value,
// because the default-theme test checks static_cast<int> (token) against the row index.
struct TokenRow
{
    ColourToken token;
    const char* name;
    juce::uint8 red, green, blue;
};

// Eighteen rows; the default theme must hold exactly this many colours, so a new token needs a row
// here in its enum position.
const TokenRow tokenRows[] = {
    { ColourToken::surfaceBase, "surface.base", 11, 11, 10 },
    { ColourToken::surfaceRaised, "surface.raised", 19, 22, 23 },
    { ColourToken::surfacePanel, "surface.panel", 7, 8, 8 },
    { ColourToken::surfaceOverlay, "surface.overlay", 28, 33, 34 },
    { ColourToken::borderSubtle, "border.subtle", 85, 98, 102 },
    { ColourToken::borderFocus, "border.focus", 215, 255, 55 },
    { ColourToken::textPrimary, "text.primary", 242, 244, 232 },
    { ColourToken::textMuted, "text.muted", 151, 164, 173 },
    { ColourToken::textDisabled, "text.disabled", 88, 98, 100 },
    { ColourToken::accentPrimary, "accent.primary", 200, 245, 0 },
    { ColourToken::accentPrimaryText, "accent.primaryText", 11, 11, 10 },
    { ColourToken::accentSecondary, "accent.secondary", 85, 185, 255 },
    { ColourToken::accentSelection, "accent.selection", 39, 49, 50 },
    { ColourToken::accentModRing, "accent.modRing", 85, 185, 255 },
    { ColourToken::accentEmber, "accent.ember", 255, 122, 47 },
    { ColourToken::accentLive, "accent.live", 255, 60, 119 },
    { ColourToken::semanticWarn, "semantic.warn", 255, 178, 62 },
    { ColourToken::semanticError, "semantic.error", 255, 94, 108 },
};

// The final true clears the 120 x 24 ARGB image to transparent, so two renders can be compared
// pixel for pixel.
juce::Image drawText (int role, const juce::String& text)
{
    juce::Image image (juce::Image::ARGB, 120, 24, true);
    juce::Graphics g (image);
    widgets::drawRoleText (g, role, text, { 0, 0, 120, 24 }, juce::Colours::white, juce::Justification::centredLeft);
    return image;
}

// Walks only a's width and height and returns false at the first differing pixel; both images from
// drawText are 120 x 24.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace

TEST (Theme, DefaultThemeHoldsEveryTokenWithItsNumberNameAndColour)
{
    const auto theme = Theme::makeDefault();
    EXPECT_EQ (theme.id, "dovrel.dark");
    EXPECT_EQ (theme.displayName, "Dovrel Dark");
    // ASSERT rather than EXPECT stops the test on a count mismatch before the per-token checks
    // run.
    ASSERT_EQ (theme.colours.size(), std::size (tokenRows));

    for (int i = 0; i < (int) std::size (tokenRows); ++i)
    {
        const auto& row = tokenRows[i];
        SCOPED_TRACE (row.name);
        // Guards the table order against the enum order.
        EXPECT_EQ (static_cast<int> (row.token), i);
        EXPECT_STREQ (dovrel::colourTokenName (row.token), row.name);
        EXPECT_EQ (theme.colour (row.token), juce::Colour (row.red, row.green, row.blue));
        EXPECT_TRUE (theme.colour (row.token).isOpaque());
    }
}

TEST (Theme, PlainThemeHasNoColoursYetAnswersEveryTokenWithTheDefault)
{
    // A default-constructed Theme keeps the id but no colours; every lookup below goes through
    // colour()'s fallback.
    const Theme plain;
    EXPECT_EQ (plain.id, "dovrel.dark");
    EXPECT_TRUE (plain.colours.empty());

    for (const auto& row : tokenRows)
        EXPECT_EQ (plain.colour (row.token), juce::Colour (row.red, row.green, row.blue)) << row.name;
}

TEST (Theme, OwnColourWinsOverTheDefault)
{
    Theme theme;
    theme.colours[ColourToken::accentPrimary] = juce::Colours::red;
    EXPECT_EQ (theme.colour (ColourToken::accentPrimary), juce::Colours::red);
    // textPrimary has no own entry, so its default 242, 244, 232 comes back.
    EXPECT_EQ (theme.colour (ColourToken::textPrimary), juce::Colour (242, 244, 232));
}

TEST (Theme, CurrentStartsAsDefaultAndSetCurrentReplacesTheWholeTheme)
{
    widgettest::ThemeGuard guard;
    EXPECT_EQ (Theme::current().id, "dovrel.dark");
    EXPECT_EQ (Theme::current().colours.size(), std::size (tokenRows));

    Theme custom;
    custom.id = "custom";
    custom.displayName = "Custom";
    custom.colours[ColourToken::surfaceBase] = juce::Colours::blue;
    Theme::setCurrent (std::move (custom));

    EXPECT_EQ (Theme::current().id, "custom");
    EXPECT_EQ (Theme::current().displayName, "Custom");
    EXPECT_EQ (Theme::current().colours.size(), 1u) << "the map is replaced, not merged";
    EXPECT_EQ (Theme::current().colour (ColourToken::surfaceBase), juce::Colours::blue);

    Theme::setCurrent (Theme());
    EXPECT_TRUE (Theme::current().colours.empty());
    // With the empty map installed, surfaceBase falls back to its default 11, 11, 10.
    EXPECT_EQ (Theme::current().colour (ColourToken::surfaceBase), juce::Colour (11, 11, 10));
}

TEST (TextRoles, FontsFollowTheRoleTable)
{
    struct Row
    {
        int role;
        float height;
        bool bold;
        bool upperCase;
    };
    // Columns are role number, font height, bold and upper-case; role -1 lies outside the table
    // and gets 14, plain, mixed case, like roles 3 and 7.
    const Row rows[] = {
        { 0, 20.0f, true, false },
        { 1, 18.0f, true, false },
        { 2, 13.0f, true, true },
        { 3, 14.0f, false, false },
        { 4, 11.0f, false, false },
        { 5, 11.0f, false, false },
        { 6, 10.0f, true, true },
        { 7, 14.0f, false, false },
        { -1, 14.0f, false, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("role " + std::to_string (row.role));
        const auto font = widgets::roleFont (row.role);
        EXPECT_FLOAT_EQ (font.getHeight(), row.height);
        EXPECT_EQ (font.isBold(), row.bold);
        // Every role, the unknown one included, uses the default sans-serif typeface.
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_EQ (widgets::roleIsUpperCase (row.role), row.upperCase);
    }
}

TEST (TextRoles, CaptionRoleDrawsCapitalsAndFieldRoleDrawsTextUnchanged)
{
    EXPECT_EQ (widgets::roleText (widgets::captionRole, "abc"), "ABC");
    EXPECT_EQ (widgets::roleText (widgets::fieldRole, "abc"), "abc");

    // Identical images for "abc" and "ABC" show that drawRoleText upper-cases caption text itself;
    // the field role draws them differently.
    EXPECT_TRUE (sameImage (drawText (widgets::captionRole, "abc"), drawText (widgets::captionRole, "ABC")));
    EXPECT_FALSE (sameImage (drawText (widgets::fieldRole, "abc"), drawText (widgets::fieldRole, "ABC")));
    // Shows that drawing puts visible pixels down at all.
    EXPECT_TRUE (widgettest::hasVisiblePixels (drawText (widgets::fieldRole, "abc")));
}

class SurfaceTest : public ::testing::Test
{
protected:
    // Runs after guard is built, so the blue overlay and red focus border replace the current
    // theme for each test.
    void SetUp() override
    {
        Theme theme;
        theme.colours[ColourToken::surfaceOverlay] = juce::Colours::blue;
        theme.colours[ColourToken::borderFocus] = juce::Colours::red;
        Theme::setCurrent (std::move (theme));
    }

    // A 96 x 44 surface with square corners, drawn at (10, 10) of a larger image.
    static juce::Image drawSurface (float thickness)
    {
        juce::Image image (juce::Image::ARGB, 116, 64, true);
        juce::Graphics g (image);
        // The 0.0f between the two tokens gives square corners.
        widgets::drawSurface (g, { 10.0f, 10.0f, 96.0f, 44.0f }, ColourToken::surfaceOverlay, 0.0f,
                              ColourToken::borderFocus, thickness);
        return image;
    }

    widgettest::ThemeGuard guard;
};

TEST_F (SurfaceTest, ZeroThicknessDrawsOnlyTheFill)
{
    const auto image = drawSurface (0.0f);
    // The area spans x 10 to 105 and y 10 to 53 (10 + 96 - 1 and 10 + 44 - 1), so (10, 30) and
    // (105, 53) are its leftmost and bottom-right pixels and (9, 30) lies just outside.
    EXPECT_EQ (image.getPixelAt (10, 30), juce::Colours::blue);
    EXPECT_EQ (image.getPixelAt (105, 53), juce::Colours::blue);
    EXPECT_EQ (image.getPixelAt (9, 30).getAlpha(), 0);
    widgettest::saveImage (image, "surface_fill_only");
}

TEST_F (SurfaceTest, BorderIsStrokedInsideTheArea)
{
    // Thickness 2 strokes the rectangle (1, 1, 94, 42) of the area: it covers the outer two
    // pixels on every side and nothing outside.
    const auto image = drawSurface (2.0f);
    // (10, 30) and (11, 30) are the two left columns, (104, 30) and (105, 30) the two right ones,
    // and (50, 10) and (50, 53) the top and bottom rows.
    for (auto [x, y] : { std::pair{ 10, 30 }, { 11, 30 }, { 105, 30 }, { 104, 30 }, { 50, 10 }, { 50, 53 } })
        EXPECT_TRUE (widgettest::coloursClose (image.getPixelAt (x, y), juce::Colours::red)) << x << ", " << y;

    // The third column and third row in are already plain fill.
    EXPECT_EQ (image.getPixelAt (12, 30), juce::Colours::blue);
    EXPECT_EQ (image.getPixelAt (50, 12), juce::Colours::blue);
    EXPECT_EQ (image.getPixelAt (9, 30).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (106, 30).getAlpha(), 0);
    widgettest::saveImage (image, "surface_border_2px");
}
