/*
 * Draws every built-in theme's palette as one row of swatches under a header of group names, and
 * saves the result as a PNG. Each theme is applied before its row is drawn, so the name cell and
 * the swatches read the live palette. The guard puts the palette back afterwards.
 */
#include "ThemeTestSupport.h"

#include "ui/primitives/Typography.h"
#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/Palette.h"

using namespace kestrix::ui::theme;
namespace canonical = kestrix::ui::primitives::canonical;

// One row per built-in theme: its name on its own ground, then its 32 colours in palette order,
// the groups separated by a gap.
TEST (ThemeImages, EveryBuiltInPaletteIsSavedAsSwatches)
{
    themetest::PaletteGuard guard;

    constexpr int nameWidth = 170, swatch = 22, gap = 8, rowHeight = 34, headerHeight = 22;
    const auto& entries = paletteEntries();
    const int groups = 7;
    // The width fits the name column, one swatch per entry, a gap at each of the six group changes
    // and a 16 px margin; it holds only while the entries fall into exactly 7 runs of groups.
    const int width = nameWidth + numPaletteEntries * swatch + (groups - 1) * gap + 16;
    const int height = headerHeight + numBuiltInThemes * rowHeight + 8;

    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff202020));

    const auto swatchX = [&] (size_t index)
    {
        // Each entry after the first adds one swatch, plus a gap where its group differs from the
        // one before. With the four bg entries first, entry 4 sits at 170 + 4·22 + 8 = 266.
        int x = nameWidth;
        for (size_t i = 1; i <= index; ++i)
            x += swatch + (juce::String (entries[i].group) != entries[i - 1].group ? gap : 0);
        return x;
    };

    g.setColour (juce::Colours::white.withAlpha (0.7f));
    g.setFont (11.0f);
    for (size_t i = 0; i < entries.size(); ++i)
        if (i == 0 || juce::String (entries[i].group) != entries[i - 1].group)
            g.drawText (entries[i].group, swatchX (i), 4, 80, 14, juce::Justification::centredLeft);

    for (int t = 0; t < numBuiltInThemes; ++t)
    {
        const auto& theme = builtInThemes()[static_cast<size_t> (t)];
        ASSERT_TRUE (applyBuiltInTheme (theme.id));
        const int y = headerHeight + t * rowHeight;

        g.setColour (Palette::bgGround);
        g.fillRect (4, y + 2, nameWidth - 12, rowHeight - 4);
        canonical::drawRoleText (g, 3, theme.displayName, { 10, y + 2, nameWidth - 20, rowHeight - 4 }, Palette::textPrimary,
                                 juce::Justification::centredLeft);

        for (size_t i = 0; i < entries.size(); ++i)
        {
            const auto area = juce::Rectangle<int> (swatchX (i), y + 4, swatch - 2, rowHeight - 8);
            g.setColour (*entries[i].colour);
            g.fillRect (area);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.drawRect (area);
        }
    }

    themetest::saveImage (image, "theme-palettes");
}
