/*
 * Tests the surface primitives: surfaceStyle for each type and state, controlStyle for each
 * control variant, and the mapping from the variant property to a number. It also checks the
 * pixels drawControlSurface paints for focus, toggled bars, disabled overlays, and hover or press.
 * Expected styles are rebuilt from Palette after SetUp applies "dark", and a theme switched
 * mid-test must show on the next call. The last test paints every type, state and variant into one
 * image per theme without asserting on it.
 */
#include "../theme/ThemeTestSupport.h"

#include "ui/primitives/Surfaces.h"
#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/Palette.h"

using namespace kestrix::ui::primitives::canonical;
using kestrix::ui::theme::Palette;
using themetest::hex;

namespace
{

class Surfaces : public themetest::PaletteTest
{
protected:
    void SetUp() override { ASSERT_TRUE (kestrix::ui::theme::applyBuiltInTheme ("dark")); }
};

// Opaque black; each row's shadow is this at the row's alpha.
const juce::Colour black { 0xff000000 };

struct StyleRow
{
    SurfaceType type;
    SurfaceState state;
    juce::Colour fill, highlight, line, border, shadow;
    int radius, offset, spread;
    bool inset;
};

// Under "dark". Built inside the test so that it reads the palette after SetUp.
std::vector<StyleRow> styleRows()
{
    // Base colours: Control from bgSurface2, Plot from bgPanel, Panel from bgSurface. Control rows
    // use radius 4, shadow offset 1 and spread 1 at alpha 0.24. Plot rows use radius 4, no offset
    // or spread, alpha 0.34, and are always inset. Panel rows use radius 8, offset 6 and spread 4
    // at alpha 0.30.
    const auto cFill = Palette::bgSurface2;
    const auto cHigh = Palette::bgSurface2.brighter (0.12f);
    const auto cLine = Palette::bgSurface2.darker (0.5f);
    const auto pFill = Palette::bgPanel;
    const auto pHigh = Palette::bgPanel.darker (0.4f);
    const auto pLine = Palette::bgSurface.brighter (0.1f);
    const auto pBorder = Palette::borderHair.withAlpha (0.7f);
    const auto nFill = Palette::bgSurface;
    const auto nHigh = Palette::bgSurface2.brighter (0.06f);
    const auto nLine = Palette::bgPanel;
    const auto hair = Palette::borderHair;
    const auto focus = Palette::borderFocus;
    const auto sel = Palette::accentSelection;
    const auto acc = Palette::accentPrimary.withAlpha (0.54f);
    using T = SurfaceType;
    using S = SurfaceState;

    // Every type derives its states from its Normal row. Hover brightens the fill by 0.07. Pressed
    // darkens it by 0.28, uses the line at alpha 0.78 as highlight, zeroes the shadow offset and
    // insets. Toggled fills with accentSelection and highlights with accentPrimary at 0.54.
    // Focused swaps in borderFocus. Disabled darkens by 0.32, fades highlight and line to 0.22 and
    // the border to 0.28, and zeroes the shadow alpha but keeps offset and spread.
    return {
        { T::Control, S::Normal, cFill, cHigh, cLine, hair, black.withAlpha (0.24f), 4, 1, 1, false },
        { T::Control, S::Hover, cFill.brighter (0.07f), cHigh, cLine, hair, black.withAlpha (0.24f), 4, 1, 1, false },
        { T::Control, S::Pressed, cFill.darker (0.28f), cLine.withAlpha (0.78f), cLine, hair, black.withAlpha (0.24f), 4, 0, 1, true },
        { T::Control, S::Toggled, sel, acc, cLine, hair, black.withAlpha (0.24f), 4, 1, 1, false },
        { T::Control, S::Focused, cFill, cHigh, cLine, focus, black.withAlpha (0.24f), 4, 1, 1, false },
        { T::Control, S::Disabled, cFill.darker (0.32f), cHigh.withAlpha (0.22f), cLine.withAlpha (0.22f), hair.withAlpha (0.28f),
          black.withAlpha (0.0f), 4, 1, 1, false },

        { T::Plot, S::Normal, pFill, pHigh, pLine, pBorder, black.withAlpha (0.34f), 4, 0, 0, true },
        { T::Plot, S::Hover, pFill.brighter (0.07f), pHigh, pLine, pBorder, black.withAlpha (0.34f), 4, 0, 0, true },
        { T::Plot, S::Pressed, pFill.darker (0.28f), pLine.withAlpha (0.78f), pLine, pBorder, black.withAlpha (0.34f), 4, 0, 0, true },
        { T::Plot, S::Toggled, sel, acc, pLine, pBorder, black.withAlpha (0.34f), 4, 0, 0, true },
        { T::Plot, S::Focused, pFill, pHigh, pLine, focus, black.withAlpha (0.34f), 4, 0, 0, true },
        { T::Plot, S::Disabled, pFill.darker (0.32f), pHigh.withAlpha (0.22f), pLine.withAlpha (0.22f), pBorder.withAlpha (0.28f),
          black.withAlpha (0.0f), 4, 0, 0, true },

        { T::Panel, S::Normal, nFill, nHigh, nLine, hair, black.withAlpha (0.30f), 8, 6, 4, false },
        { T::Panel, S::Hover, nFill.brighter (0.07f), nHigh, nLine, hair, black.withAlpha (0.30f), 8, 6, 4, false },
        { T::Panel, S::Pressed, nFill.darker (0.28f), nLine.withAlpha (0.78f), nLine, hair, black.withAlpha (0.30f), 8, 0, 4, true },
        { T::Panel, S::Toggled, sel, acc, nLine, hair, black.withAlpha (0.30f), 8, 6, 4, false },
        { T::Panel, S::Focused, nFill, nHigh, nLine, focus, black.withAlpha (0.30f), 8, 6, 4, false },
        { T::Panel, S::Disabled, nFill.darker (0.32f), nHigh.withAlpha (0.22f), nLine.withAlpha (0.22f), hair.withAlpha (0.28f),
          black.withAlpha (0.0f), 8, 6, 4, false },
    };
}

// The image is as large as size, and the surface is drawn at size's position; every caller here
// passes origin 0, 0.
juce::Image paintControl (juce::Rectangle<int> size, bool over, bool down, bool toggled, bool focused, bool enabled, int v)
{
    juce::Image image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
    juce::Graphics g (image);
    drawControlSurface (g, size.toFloat(), over, down, toggled, focused, enabled, v);
    return image;
}

} // namespace

TEST_F (Surfaces, StyleFollowsTypeAndState)
{
    for (const auto& row : styleRows())
    {
        SCOPED_TRACE (testing::Message() << "type " << (int) row.type << " state " << (int) row.state);
        const auto s = surfaceStyle (row.type, row.state);
        EXPECT_EQ (hex (s.fill), hex (row.fill));
        EXPECT_EQ (hex (s.highlight), hex (row.highlight));
        EXPECT_EQ (hex (s.line), hex (row.line));
        EXPECT_EQ (hex (s.border), hex (row.border));
        EXPECT_EQ (hex (s.shadow), hex (row.shadow));
        EXPECT_EQ (s.cornerRadius, row.radius);
        EXPECT_EQ (s.shadowOffsetY, row.offset);
        EXPECT_EQ (s.shadowSpread, row.spread);
        EXPECT_EQ (s.inset, row.inset);
    }
}

TEST_F (Surfaces, StylesFollowTheThemeAtTheTimeOfAsking)
{
    // Switching theme after SetUp must change the very next results, so styles are derived from
    // Palette on each call.
    ASSERT_TRUE (kestrix::ui::theme::applyBuiltInTheme ("saveIconSticker"));
    EXPECT_EQ (hex (surfaceStyle (SurfaceType::Control, SurfaceState::Normal).fill), "#FFDDE2EA");
    EXPECT_EQ (hex (surfaceStyle (SurfaceType::Plot, SurfaceState::Normal).fill), "#FFFCFDFF");
    EXPECT_EQ (hex (surfaceStyle (SurfaceType::Panel, SurfaceState::Toggled).fill), "#FFB8DCF5");
    EXPECT_EQ (hex (controlStyle (4).border), "#FF8898B0");
}

TEST_F (Surfaces, ControlVariantsHaveTheirBorderAccentAndBar)
{
    struct Row
    {
        int variant;
        juce::Colour border, accent;
        int radius;
        bool insetBar;
    };
    // Variants -1 and 9 lie outside 0 to 8 and must match variant 4's row: controlBorder,
    // controlValue, radius 2 and no inset bar.
    const Row rows[] = {
        { 0, Palette::borderHair, Palette::accentPrimary, 4, false },
        { 1, Palette::borderHair, Palette::textPrimary, 2, true },
        { 2, Palette::borderHair, Palette::accentPrimary, 2, false },
        { 3, Palette::borderHair, Palette::textPrimary, 4, true },
        { 4, Palette::controlBorder, Palette::controlValue, 2, false },
        { 5, Palette::borderHair, Palette::accentPrimary, 2, false },
        { 6, Palette::borderHair, Palette::textPrimary, 2, true },
        { 7, Palette::borderHair, Palette::accentPrimary, 4, false },
        { 8, Palette::borderHair, Palette::accentPrimary, 2, true },
        { -1, Palette::controlBorder, Palette::controlValue, 2, false },
        { 9, Palette::controlBorder, Palette::controlValue, 2, false },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.variant);
        const auto c = controlStyle (row.variant);
        EXPECT_EQ (hex (c.border), hex (row.border));
        EXPECT_EQ (hex (c.accent), hex (row.accent));
        EXPECT_EQ (c.cornerRadius, row.radius);
        EXPECT_EQ (c.insetAccentBar, row.insetBar);
    }
}

TEST (SurfaceVariants, AreReadFromTheComponentPropertyByExactName)
{
    // Only exact, case-sensitive names map to 1 to 8. Other casings, a leading space, an empty
    // string, a number and "commandButton" all give the fallback.
    const std::pair<juce::var, int> cases[] = {
        { "choiceField", 1 },
        { "stepper", 2 },
        { "toggle", 3 },
        { "valueField", 4 },
        { "iconButton", 5 },
        { "waveCell", 6 },
        { "plotPanel", 7 },
        { "statusChip", 8 },
        { "commandButton", 77 },
        { "ChoiceField", 77 },
        { "STEPPER", 77 },
        { " toggle", 77 },
        { "", 77 },
        { 3, 77 },
    };
    for (const auto& [value, expected] : cases)
    {
        juce::Component component;
        component.getProperties().set (surfaceVariantProperty, value);
        EXPECT_EQ (surfaceVariantFromProperties (component, 77), expected) << value.toString();
    }

    juce::Component without;
    EXPECT_EQ (surfaceVariantFromProperties (without, 1), 1);
}

TEST_F (Surfaces, FocusedControlShowsTheFocusRingAndNoVariantBorder)
{
    const juce::Rectangle<int> size (0, 0, 80, 24);
    // Variant 4's unfocused border is controlBorder in the variant table, so focus must switch the
    // left-edge pixel to borderFocus, within a tolerance of 6.
    const auto focused = paintControl (size, false, false, false, true, true, 4);
    const auto normal = paintControl (size, false, false, false, false, true, 4);

    // The left edge, halfway down: the ring in border.focus, or the variant's border.
    EXPECT_TRUE (themetest::coloursClose (focused.getPixelAt (0, 12), Palette::borderFocus, 6)) << hex (focused.getPixelAt (0, 12));
    EXPECT_TRUE (themetest::coloursClose (normal.getPixelAt (0, 12), Palette::controlBorder, 6)) << hex (normal.getPixelAt (0, 12));
}

TEST_F (Surfaces, ToggledBarIsInsetOnlyForVariantsThatAskForIt)
{
    const juce::Rectangle<int> size (0, 0, 80, 24);
    // Row 2 lies inside the inset bar (y 1 to 3) but below the plain bar (y 0 to 2).
    const auto inset = paintControl (size, false, false, true, false, true, variant::statusChip);
    const auto plain = paintControl (size, false, false, true, false, true, variant::stepper);
    const auto bar = Palette::accentPrimary;

    EXPECT_TRUE (themetest::coloursClose (inset.getPixelAt (40, 2), bar, 4)) << hex (inset.getPixelAt (40, 2));
    EXPECT_TRUE (themetest::coloursClose (plain.getPixelAt (40, 1), bar, 4)) << hex (plain.getPixelAt (40, 1));
    // The wide tolerance of 40 means row 2 of the plain bar is clearly not the accent.
    EXPECT_FALSE (themetest::coloursClose (plain.getPixelAt (40, 2), bar, 40)) << hex (plain.getPixelAt (40, 2));
}

TEST_F (Surfaces, DisabledToggledChipShowsTintBarThenOverlayAndAFaintBorder)
{
    const juce::Rectangle<int> size (0, 0, 80, 24);
    const auto chip = paintControl (size, false, false, true, false, false, variant::statusChip);

    const auto expectedBar = Palette::accentPrimary.overlaidWith (kestrix::ui::theme::overlayDisabled);
    EXPECT_TRUE (themetest::coloursClose (chip.getPixelAt (40, 2), expectedBar, 4)) << hex (chip.getPixelAt (40, 2));

    const auto fill = surfaceStyle (SurfaceType::Control, SurfaceState::Disabled).fill;
    // Order matters here: the toggled overlay goes over the disabled Control fill first, then the
    // disabled overlay.
    const auto expectedFill = fill.overlaidWith (kestrix::ui::theme::overlayToggled).overlaidWith (kestrix::ui::theme::overlayDisabled);
    EXPECT_TRUE (themetest::coloursClose (chip.getPixelAt (40, 12), expectedFill, 4)) << hex (chip.getPixelAt (40, 12));

    // The left edge: the faint disabled border (alpha 0.28 twice: the surface's, then the variant's)
    // over the dark fill, far from the full hair colour.
    EXPECT_FALSE (themetest::coloursClose (chip.getPixelAt (0, 12), Palette::borderHair, 20)) << hex (chip.getPixelAt (0, 12));
}

TEST_F (Surfaces, HoverAndPressedOverlaysLightenAndDarken)
{
    const juce::Rectangle<int> size (0, 0, 80, 24);
    // Samples the centre pixel of variant 0 with only hover, or only press, set.
    const auto normal = paintControl (size, false, false, false, false, true, 0).getPixelAt (40, 12);
    const auto hover = paintControl (size, true, false, false, false, true, 0).getPixelAt (40, 12);
    const auto pressed = paintControl (size, false, true, false, false, true, 0).getPixelAt (40, 12);
    EXPECT_GT (hover.getPerceivedBrightness(), normal.getPerceivedBrightness());
    EXPECT_LT (pressed.getPerceivedBrightness(), normal.getPerceivedBrightness());
}

namespace
{

void paintSurfaceSheet (const juce::String& themeId)
{
    // A fatal assertion in a void helper only returns from the helper. The calling test still goes
    // on to its next theme but is marked failed.
    ASSERT_TRUE (kestrix::ui::theme::applyBuiltInTheme (themeId));

    const char* stateNames[] = { "Normal", "Hover", "Pressed", "Toggled", "Focused", "Disabled" };
    // Index 0 is empty so that the type values 1 to 3 can index the array directly.
    const char* typeNames[] = { "", "Control", "Plot", "Panel" };
    const char* variantNames[] = { "command", "choiceField", "stepper", "toggle", "valueField", "iconButton", "waveCell", "plotPanel", "statusChip" };

    struct Flags
    {
        const char* name;
        bool over, down, toggled, focused, enabled;
    };
    const Flags controlStates[] = {
        { "normal", false, false, false, false, true },
        { "hover", true, false, false, false, true },
        { "pressed", true, true, false, false, true },
        { "toggled", false, false, true, false, true },
        { "toggled+hover", true, false, true, false, true },
        { "focused", false, false, false, true, true },
        { "disabled", false, false, false, false, false },
        { "disabled+toggled", false, false, true, false, false },
    };

    // The sheet is 90 + 8 × 110 + 10 = 980 wide and 24 + 3 × 44 + 30 + 9 × 44 + 10 = 592 high. The
    // three type rows come first, then a 30-pixel gap before the nine variant rows.
    constexpr int cellW = 110, cellH = 44, labelW = 90, top = 24;
    const int width = labelW + cellW * 8 + 10;
    const int height = top + cellH * 3 + 30 + cellH * 9 + 10;
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (Palette::bgGround);
    g.setFont (12.0f);

    g.setColour (Palette::textTertiary);
    for (int s = 0; s < 6; ++s)
        g.drawText (stateNames[s], labelW + s * cellW, 4, cellW, 16, juce::Justification::centred);

    for (int t = 1; t <= 3; ++t)
    {
        const int y = top + (t - 1) * cellH;
        g.setColour (Palette::textTertiary);
        g.drawText (typeNames[t], 4, y, labelW - 8, cellH, juce::Justification::centredLeft);
        // The casts tie the label arrays to the enums: SurfaceType 1 to 3 and SurfaceState 0 to 5
        // must keep the order of typeNames and stateNames. Each cell is inset 12 by 10, leaving 86
        // by 24.
        for (int s = 0; s < 6; ++s)
            drawSurface (g, juce::Rectangle<int> (labelW + s * cellW + 12, y + 10, cellW - 24, cellH - 20).toFloat(),
                         static_cast<SurfaceType> (t), static_cast<SurfaceState> (s));
    }

    const int variantsTop = top + cellH * 3 + 30;
    g.setColour (Palette::textTertiary);
    for (int s = 0; s < 8; ++s)
        g.drawText (controlStates[s].name, labelW + s * cellW, variantsTop - 18, cellW, 16, juce::Justification::centred);

    for (int v = 0; v < 9; ++v)
    {
        const int y = variantsTop + v * cellH;
        g.setColour (Palette::textTertiary);
        g.drawText (variantNames[v], 4, y, labelW - 8, cellH, juce::Justification::centredLeft);
        for (int s = 0; s < 8; ++s)
        {
            const auto& f = controlStates[s];
            drawControlSurface (g, juce::Rectangle<int> (labelW + s * cellW + 12, y + 10, cellW - 24, cellH - 20).toFloat(),
                                f.over, f.down, f.toggled, f.focused, f.enabled, v);
        }
    }

    themetest::saveImage (image, "primitives-surfaces-" + themeId);
}

} // namespace

TEST_F (Surfaces, EveryTypeStateAndVariantIsSavedAsAnImage)
{
    // ambrelEraDay stays applied for the rest of this test only; SetUp reapplies dark for the next
    // one.
    paintSurfaceSheet ("dark");
    paintSurfaceSheet ("ambrelEraDay");
}
