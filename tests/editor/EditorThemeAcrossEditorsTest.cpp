#include "EditorTestSupport.h"

#include <memory>

// Two instances in one host share the process, and with it the palette: a theme chosen in one
// editor reaches every other open editor whole, as if it had been opened in that theme.
namespace
{
using kestrix::ui::Editor;

void writePng (const juce::Image& image, const juce::String& name)
{
    auto folder = juce::File (KESTRIX_TEST_IMAGES_DIR).getChildFile ("editor");
    folder.createDirectory();
    auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
}

juce::Image paintEditor (Editor& editor)
{
    return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
}

// The share of pixels whose colour differs by more than a rounding step in any channel.
double differingShare (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return 1.0;

    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            if (std::abs (p.getRed() - q.getRed()) > 2 || std::abs (p.getGreen() - q.getGreen()) > 2 || std::abs (p.getBlue() - q.getBlue()) > 2)
                ++differing;
        }
    return (double) differing / (double) (a.getWidth() * a.getHeight());
}

class EditorThemeAcrossEditorsTest : public editortest::EditorFixture
{
protected:
    void TearDown() override
    {
        second.reset();
        fresh.reset();
        EditorFixture::TearDown();
    }

    KestrixAudioProcessor secondProcessor, freshProcessor;
    std::unique_ptr<Editor> second, fresh;
};

TEST_F (EditorThemeAcrossEditorsTest, AThemeChosenInOneEditorRepaintsTheOtherWhole)
{
    struct Row
    {
        const char* from;
        const char* to;
    };

    for (const auto& row : { Row { "dark", "ambrelEraDay" }, Row { "ambrelEraDay", "velvetReactor" } })
    {
        SCOPED_TRACE (juce::String (row.from) + " to " + row.to);
        auto& first = openEditor();
        first.chooseBuiltInTheme (row.from);
        second = std::make_unique<Editor> (secondProcessor);
        const auto before = paintEditor (*second);

        first.chooseBuiltInTheme (row.to);
        const auto after = paintEditor (*second);
        EXPECT_EQ (second->getThemeName(), row.to);

        // An editor opened now, in the new theme from the start.
        fresh = std::make_unique<Editor> (freshProcessor);
        const auto wholeInTheNewTheme = paintEditor (*fresh);

        const auto name = juce::String ("theme-second-editor-") + row.from + "-to-" + row.to;
        writePng (before, name + "-before");
        writePng (after, name + "-after");
        writePng (wholeInTheNewTheme, name + "-opened-in-it");

        EXPECT_GT (differingShare (before, after), 0.5) << "the second editor changed its theme";
        EXPECT_LT (differingShare (after, wholeInTheNewTheme), 0.005) << "and shows nothing of the old one";

        fresh.reset();
        second.reset();
        editor.reset();
    }
}

// Opening an editor applies the stored theme to the shared palette (another program may have
// stored one since): an editor already open follows it whole.
TEST_F (EditorThemeAcrossEditorsTest, AnEditorOpenedInAnotherStoredThemeTakesTheOpenOneAlong)
{
    auto& first = openEditor();
    first.chooseBuiltInTheme ("ambrelEraDay");
    store ("themeName", "velvetReactor");

    second = std::make_unique<Editor> (secondProcessor);
    const auto firstPicture = paintEditor (first);
    writePng (firstPicture, "theme-open-editor-after-another-opened-in-a-stored-theme");

    EXPECT_EQ (second->getThemeName(), "velvetReactor");
    EXPECT_EQ (first.getThemeName(), "velvetReactor");
    EXPECT_LT (differingShare (firstPicture, paintEditor (*second)), 0.005);
}

} // namespace
