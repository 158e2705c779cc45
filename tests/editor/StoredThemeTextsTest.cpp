#include "EditorTestSupport.h"

#include "ui/theme/ThemeTextCases.h"

using editortest::EditorFixture;
using editortest::storedValue;

namespace
{
class StoredThemeTexts : public EditorFixture, public ::testing::WithParamInterface<size_t>
{
};

std::string caseName (const ::testing::TestParamInfo<size_t>& info)
{
    const auto name = juce::String (themetest::themeTextCases()[info.param].name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
    return (juce::String (info.param) + "_" + name.replaceCharacter (' ', '_')).toStdString();
}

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
        EXPECT_EQ (opened.getSettingsPanel().getThemeList().getText(), "Dark");
        editor.reset();
    }

    // The refusal is stored: the next start neither reads the text again nor shows the notice.
    EXPECT_EQ (storedValue ("themeName"), "dark");
    EXPECT_EQ (storedValue ("themeJson"), c.text);
    auto& reopened = openEditor();
    EXPECT_EQ (reopened.getThemeName(), "dark");
    EXPECT_FALSE (reopened.getNoticeLabel().isVisible());
}

INSTANTIATE_TEST_SUITE_P (Cases, StoredThemeTexts, ::testing::Range<size_t> (0, themetest::themeTextCases().size()), caseName);

TEST_F (EditorFixture, PaintsTheRefusedTransparentTemplateAsDarkWithItsNotice)
{
    store ("themeName", "custom");
    store ("themeJson", themetest::transparentTemplate());
    auto& opened = openEditor();
    ASSERT_TRUE (opened.getNoticeLabel().isVisible());

    const auto image = opened.createComponentSnapshot (opened.getLocalBounds(), true, 1.0f);
    const auto folder = juce::File (KESTRIX_TEST_IMAGES_DIR).getChildFile ("editor");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto file = folder.getChildFile ("stored_transparent_theme_refused.png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));

    // Every pixel is drawn on the opaque "dark" ground, none left see-through.
    EXPECT_EQ (image.getPixelAt (4, 4).getAlpha(), 255);
}
