/*
 * Feeds each stored custom-theme text from themeTextCases into a new editor. Accepted texts must
 * open as the custom theme; refused ones must fall back to dark with a notice, store that
 * fallback, and stay quiet on the next start. A second test paints two refused themes, saves the
 * pictures, and measures that the notice and the preset name stand out from their ground. The
 * parameterised test picks its case by index, so the suite spans the whole table.
 */
#include "EditorTestSupport.h"

#include "support/PaintedInk.h"
#include "ui/theme/ThemeTextCases.h"

using editortest::EditorFixture;
using editortest::storedValue;

namespace
{
class StoredThemeTexts : public EditorFixture, public ::testing::WithParamInterface<size_t>
{
};

// Keeps letters, digits and spaces, turns spaces into underscores and prefixes the index. For
// example, "bad: #F00" at index 3 becomes "3_bad_F00", a valid and unique gtest name.
std::string caseName (const ::testing::TestParamInfo<size_t>& info)
{
    const auto name = juce::String (themetest::themeTextCases()[info.param].name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
    return (juce::String (info.param) + "_" + name.replaceCharacter (' ', '_')).toStdString();
}

// Returns the dark theme's first colour as opaque ARGB, ready to compare with pixels and with the
// palette.
juce::uint32 darkGround()
{
    return juce::Colour (kestrix::ui::theme::findBuiltInTheme ("dark")->colours[0]).withAlpha (1.0f).getARGB();
}
} // namespace

TEST_P (StoredThemeTexts, OpenTheirThemeOrFallBackToDarkForGood)
{
    const auto& c = themetest::themeTextCases()[GetParam()];
    store ("themeName", "custom");
    store ("themeJson", c.text);

    {
        auto& opened = openEditor();
        const auto& notice = opened.getNoticeLabel();

        // Accepted texts end the test here: the name stays "custom" and no notice shows.
        if (c.accepted)
        {
            EXPECT_EQ (opened.getThemeName(), "custom");
            EXPECT_FALSE (notice.isVisible()) << notice.getText();
            EXPECT_EQ (storedValue ("themeName"), "custom");
            editor.reset();
            return;
        }

        EXPECT_EQ (opened.getThemeName(), "dark");
        EXPECT_EQ (kestrix::ui::theme::Palette::bgGround.getARGB(), darkGround());
        EXPECT_TRUE (notice.isVisible());
        EXPECT_TRUE (notice.getText().contains (c.messagePart)) << notice.getText();
        // The settings list must agree with the applied fallback.
        EXPECT_EQ (opened.getSettingsPanel().getThemeList().getText(), "Dark");
        editor.reset();
    }

    // The refusal is stored: the next start neither reads the text again nor shows the notice.
    EXPECT_EQ (storedValue ("themeName"), "dark");
    // The refused text is kept unchanged; only the name is rewritten, which is why the reopened
    // editor never parses it.
    EXPECT_EQ (storedValue ("themeJson"), c.text);
    auto& reopened = openEditor();
    EXPECT_EQ (reopened.getThemeName(), "dark");
    EXPECT_FALSE (reopened.getNoticeLabel().isVisible());
}

// Range is half-open, giving one instance per table entry.
INSTANTIATE_TEST_SUITE_P (Cases, StoredThemeTexts, ::testing::Range<size_t> (0, themetest::themeTextCases().size()), caseName);

TEST_F (EditorFixture, PaintsRefusedUnreadableThemesAsDarkWithTextThatStandsOut)
{
    const std::pair<const char*, juce::String> themes[] {
        { "stored_transparent_theme_refused", themetest::transparentTemplate() },
        { "stored_one_colour_theme_refused", themetest::oneColourTemplate ("#202020") },
    };
    for (const auto& [pictureName, text] : themes)
    {
        SCOPED_TRACE (pictureName);
        // Each picture needs an editor opened from the text stored just below, so any earlier
        // editor is dropped first.
        editor.reset();
        store ("themeName", "custom");
        store ("themeJson", text);
        auto& opened = openEditor();
        const auto& notice = opened.getNoticeLabel();
        ASSERT_TRUE (notice.isVisible());

        const auto image = opened.createComponentSnapshot (opened.getLocalBounds(), true, 1.0f);
        const auto folder = juce::File (KESTRIX_TEST_IMAGES_DIR).getChildFile ("editor");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        const auto file = folder.getChildFile (juce::String (pictureName) + ".png");
        // FileOutputStream appends to an existing file, so the old picture is deleted first.
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));

        // (4, 4) lies in the 24-pixel margin outside every panel, so it shows the bare ground.
        EXPECT_EQ (image.getPixelAt (4, 4).getARGB(), darkGround());

        // The notice's message and the preset's name read on what they are drawn on.
        const auto noticeArea = opened.getLocalArea (&notice, notice.getLocalBounds());
        // The ground is sampled 2 pixels in from the notice's corner, and ink is measured over the
        // area shrunk by 2.
        const auto noticeGround = image.getPixelAt (noticeArea.getX() + 2, noticeArea.getY() + 2);
        EXPECT_GE (paintedink::inkContrast (image, noticeArea.reduced (2), noticeGround), 3.0f) << notice.getText();

        auto& strip = opened.getHeader().getPresetNavStrip();
        const auto nameArea = opened.getLocalArea (&strip, strip.getTextBoxes().name);
        const auto nameGround = image.getPixelAt (nameArea.getX(), nameArea.getY());
        EXPECT_GE (paintedink::inkContrast (image, nameArea, nameGround), 3.0f) << strip.getPresetName();
    }
}
