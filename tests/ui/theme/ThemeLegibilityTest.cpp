#include "ThemeTestSupport.h"

#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/ThemeJson.h"
#include "ui/theme/ThemeLegibility.h"

using namespace kestrix::ui::theme;

namespace
{
ThemeColours coloursOf (const BuiltInTheme& theme)
{
    ThemeColours colours;
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = themetest::opaque (theme.colours[i]);
    return colours;
}

// The built-in theme written as a theme file: the template's colours, which come in palette
// order, replaced one by one.
juce::String themeFileText (const BuiltInTheme& theme)
{
    auto text = themeTemplateText();
    size_t entry = 0;
    for (auto start = text.indexOf ("\"#"); start >= 0; start = text.indexOf (start + 1, "\"#"))
        text = text.replaceSection (start + 2, 6, juce::String::toHexString (static_cast<int> (theme.colours[entry++])).paddedLeft ('0', 6));
    return text;
}

size_t indexOf (const juce::String& token)
{
    const auto& entries = paletteEntries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (juce::String (entries[i].group) + "." + entries[i].key == token)
            return i;
    ADD_FAILURE() << token;
    return 0;
}
} // namespace

using ThemeLegibility = themetest::PaletteTest;

TEST_F (ThemeLegibility, EveryBuiltInThemePassesTheCheckThatThemeFilesMeet)
{
    for (const auto& theme : builtInThemes())
    {
        SCOPED_TRACE (theme.id);
        EXPECT_EQ (legibilityProblem (coloursOf (theme)), "");

        juce::String error;
        ASSERT_TRUE (parseThemeJsonText (themeFileText (theme), &error)) << error;
        const auto imported = themetest::paletteSnapshot();
        ASSERT_TRUE (applyBuiltInTheme (theme.id));
        EXPECT_EQ (imported, themetest::paletteSnapshot());
    }
}

TEST_F (ThemeLegibility, TranslucentColoursAreJudgedAsTheyAreDrawn)
{
    // Just under half opaque is refused for its alpha before its contrast is judged.
    auto colours = coloursOf (builtInThemes()[0]);
    colours[indexOf ("text.primary")] = juce::Colour (0x7fffffff);
    EXPECT_TRUE (legibilityProblem (colours).contains ("\"text.primary\" must be at least half opaque"));

    // Half-opaque light grey text reads on the near-black ground as the grey it mixes to...
    colours[indexOf ("text.primary")] = juce::Colour (0x80f0f0f0);
    EXPECT_EQ (legibilityProblem (colours), "");

    // ...but on a ground that is itself half see-through white over the editor's black (#808080)
    // the same text mixes to a lighter grey that hardly stands out (2:1).
    colours[indexOf ("bg.ground")] = juce::Colour (0x80ffffff);
    EXPECT_TRUE (legibilityProblem (colours).startsWith ("Theme colour \"text.primary\" on \"bg.ground\"")) << legibilityProblem (colours);
}
