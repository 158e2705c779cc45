/*
 * Exercises the editor's theme commands: importing a JSON theme file, choosing a built-in theme,
 * and creating the Themes folder with its template. An imported file is laid over the dark theme
 * and stored as text under themeJson, with themeName set to "custom". A rejected file leaves the
 * palette and stored values as they were and shows the reason in the notice label. File choosing
 * and stream opening go through test seams. This lets the tests answer the chooser late, hand it a
 * named pipe, or make a write stop short.
 */
#include "WorkflowTestSupport.h"

#include "editor/workflow/ThemesFolder.h"
#include "ui/files/WholeFileWriter.h"
#include "ui/theme/Palette.h"
#include "ui/theme/ThemeJson.h"
#include "ui/theme/ThemeTextCases.h"

#include "support/NamedPipe.h"
#include "support/StreamThatStopsShort.h"

using namespace workflowtest;
using kestrix::ui::theme::Palette;

namespace
{
// Writes text into a file in the fixture's folder, replacing any earlier content, and returns that
// file.
juce::File writeFile (const juce::File& folder, const juce::String& name, const juce::String& text)
{
    auto file = folder.getChildFile (name);
    file.replaceWithText (text);
    return file;
}

// Applies the built-in dark theme to the global Palette and returns its primary accent, so calling
// it changes the palette.
juce::Colour darkAccent()
{
    kestrix::ui::theme::applyBuiltInTheme ("dark");
    return Palette::accentPrimary;
}
} // namespace

TEST_F (WorkflowFixture, ImportingAThemeFileGivesDarkWithItsColours)
{
    // The comma operator applies dark first and then reads its ground colour. Another built-in is
    // applied afterwards, so the check shows the import starts from dark rather than from whatever
    // theme was active.
    const auto darkGround = (kestrix::ui::theme::applyBuiltInTheme ("dark"), Palette::bgGround);
    kestrix::ui::theme::applyBuiltInTheme (kestrix::ui::theme::builtInThemes()[16].id);

    const juce::String text = "{ \"accent\": { \"primary\": \"#FF0000\" } }";
    editor->applyThemeFile (writeFile (folder, "red.json", text));

    // Only the colour named in the file differs from dark; bgGround keeps dark's value.
    EXPECT_EQ (Palette::accentPrimary, juce::Colour (0xffff0000));
    EXPECT_EQ (Palette::bgGround, darkGround);
    EXPECT_EQ (editor->getThemeName(), "custom");
    EXPECT_EQ (storedValue ("themeName"), "custom");
    EXPECT_EQ (storedValue ("themeJson"), text);
}

TEST_F (WorkflowFixture, ABuiltInAfterACustomThemeKeepsTheCustomText)
{
    const juce::String text = "{ \"accent\": { \"primary\": \"#00FF00\" } }";
    editor->applyThemeFile (writeFile (folder, "green.json", text));

    const juce::String light = kestrix::ui::theme::builtInThemes()[15].id;
    editor->chooseBuiltInTheme (light);
    EXPECT_EQ (storedValue ("themeName"), light);
    // Choosing a built-in theme keeps the last imported text stored, so the custom theme is not
    // lost.
    EXPECT_EQ (storedValue ("themeJson"), text);
    EXPECT_EQ (editor->getThemeName(), light);

    // An unknown theme name falls back to dark, both in the stored name and in the palette.
    editor->chooseBuiltInTheme ("noSuchTheme");
    EXPECT_EQ (storedValue ("themeName"), "dark");
    EXPECT_EQ (Palette::accentPrimary, darkAccent());
}

TEST_F (WorkflowFixture, AFileThatIsNoJsonObjectChangesNothing)
{
    editor->chooseBuiltInTheme ("dark");
    const auto accent = Palette::accentPrimary;

    // A JSON array, text that does not parse, a bare string and an empty file are each refused.
    for (const auto* text : { "[1, 2, 3]", "not json at all", "\"a string\"", "" })
    {
        editor->applyThemeFile (writeFile (folder, "bad.json", text));
        EXPECT_EQ (Palette::accentPrimary, accent) << text;
        EXPECT_EQ (storedValue ("themeName"), "dark") << text;
        EXPECT_EQ (storedValue ("themeJson"), "") << text;
    }

    // A missing file and a directory are refused too, leaving dark chosen.
    editor->applyThemeFile (folder.getChildFile ("missing.json"));
    editor->applyThemeFile (folder);
    EXPECT_EQ (storedValue ("themeName"), "dark");
}

TEST_F (WorkflowFixture, ImportedThemeTextsGiveTheirPaletteOrANoticeThatNamesTheFault)
{
    for (const auto& c : themetest::themeTextCases())
    {
        SCOPED_TRACE (c.name);
        // Resetting to dark before each case lets a refused case be compared against a known
        // palette and stored text.
        editor->chooseBuiltInTheme ("dark");
        const auto storedBefore = storedValue ("themeJson");
        const auto groundBefore = Palette::bgGround;
        const auto textBefore = Palette::textPrimary;
        const auto file = writeFile (folder, "imported.json", c.text);

        editor->applyThemeFile (file);

        const auto& notice = editor->getNoticeLabel();
        if (c.accepted)
        {
            EXPECT_EQ (editor->getThemeName(), "custom");
            // The stored text is the file's content as read back, not a reformatted copy.
            EXPECT_EQ (storedValue ("themeJson"), file.loadFileAsString());
            continue;
        }

        EXPECT_EQ (editor->getThemeName(), "dark");
        EXPECT_EQ (storedValue ("themeName"), "dark");
        EXPECT_EQ (storedValue ("themeJson"), storedBefore);
        EXPECT_EQ (Palette::bgGround, groundBefore);
        EXPECT_EQ (Palette::textPrimary, textBefore);
        EXPECT_TRUE (notice.isVisible());
        EXPECT_TRUE (notice.getText().contains (c.messagePart)) << notice.getText();
    }
}

// A named pipe chosen in "Import theme" would freeze the editor until something wrote to it.
TEST_F (WorkflowFixture, APipeChosenAsAThemeIsRefusedWithoutWaitingAndTheEditorSaysWhy)
{
    editor->chooseBuiltInTheme ("dark");
    const auto ground = Palette::bgGround;
    const testsupport::NamedPipe pipe (folder.getChildFile ("pipe.json"));
    ASSERT_TRUE (pipe.exists());

    // The seam stands in for the file chooser and answers at once with the pipe.
    seams().chooseFile = [&pipe] (const juce::File&, std::function<void (const juce::File&)> onChosen)
    { onChosen (pipe.file); };
    // The import must refuse the pipe as not a regular file instead of reading it, since reading
    // would wait until something wrote to the pipe.
    EXPECT_TRUE (pipe.readsWithoutWaiting ([this]
                                           { editor->chooseThemeJson(); }));

    EXPECT_EQ (storedValue ("themeName"), "dark");
    EXPECT_EQ (Palette::bgGround, ground);
    EXPECT_TRUE (editor->getNoticeLabel().isVisible());
    EXPECT_EQ (editor->getNoticeLabel().getText(), "Theme not imported: Theme file \"pipe.json\" is not a regular file.");
}

TEST_F (WorkflowFixture, TheTemplateIsWrittenOnlyIntoANewThemesFolder)
{
    const auto themes = kestrix::ui::settings::applicationDataFolder().getChildFile ("Themes");
    EXPECT_EQ (kestrix::ui::workflow::themesFolder(), themes);
    // The fixture starts with no Themes folder, which is what lets the command create it and write
    // the template.
    ASSERT_FALSE (themes.exists());

    juce::File offered;
    // This chooser only records the folder it was opened in and never answers.
    seams().chooseFile = [&offered] (const juce::File& start, std::function<void (const juce::File&)>)
    { offered = start; };
    editor->chooseThemeJson();
    EXPECT_EQ (offered, themes);

    const auto templateFile = themes.getChildFile (kestrix::ui::theme::themeTemplateFileName);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (templateFile.loadFileAsData (bytes));
    const auto written = bytes.toString();
    // The template is written with CRLF line endings throughout, whatever the source text uses,
    // and with no newline at the end. It must still parse as a JSON object.
    EXPECT_EQ (written, kestrix::ui::theme::themeTemplateText().replace ("\r\n", "\n").replace ("\n", "\r\n"));
    EXPECT_TRUE (written.contains ("\r\n"));
    EXPECT_FALSE (written.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_FALSE (written.endsWithChar ('\n'));
    EXPECT_TRUE (juce::JSON::parse (written).isObject());

    // With the folder already present, neither choosing nor revealing writes the template again,
    // though revealing still opens the folder.
    ASSERT_TRUE (templateFile.deleteFile());
    editor->chooseThemeJson();
    editor->revealThemesFolder();
    EXPECT_FALSE (templateFile.exists());
    ASSERT_EQ (revealedFolders.size(), 1u);
    EXPECT_EQ (revealedFolders[0], themes);
}

TEST_F (WorkflowFixture, ATemplateCutShortIsNotLeftAndTheEditorSaysWhy)
{
    // File writes opened through this seam now get a stream that stops short, so the template
    // write fails. The opener is reset right after so that later writes are whole.
    kestrix::ui::files::setStreamOpenerForTests ([] (const juce::File& temporary)
                                                 { return std::make_unique<testsupport::StreamThatStopsShort> (temporary, 100); });
    editor->revealThemesFolder();
    kestrix::ui::files::setStreamOpenerForTests ({});

    ASSERT_EQ (revealedFolders.size(), 1u);
    const auto themes = revealedFolders[0];
    EXPECT_TRUE (themes.isDirectory());
    // The failed write leaves neither a partial template nor its temporary file, yet the folder is
    // still created and revealed.
    EXPECT_TRUE (themes.findChildFiles (juce::File::findFilesAndDirectories, false).isEmpty()) << "neither the template nor a temporary";
    EXPECT_TRUE (editor->getNoticeLabel().isVisible());
    EXPECT_EQ (editor->getNoticeLabel().getText(),
               juce::String ("Theme template not written: the disk is full or the file was cut short (") + kestrix::ui::theme::themeTemplateFileName + ")");
}

TEST_F (WorkflowFixture, RevealCreatesTheFolderWithItsTemplate)
{
    editor->revealThemesFolder();
    ASSERT_EQ (revealedFolders.size(), 1u);
    EXPECT_TRUE (revealedFolders[0].getChildFile (kestrix::ui::theme::themeTemplateFileName).existsAsFile());
}

TEST_F (WorkflowFixture, TheChoosersAnswerIsAppliedOnlyWhileTheEditorLives)
{
    std::function<void (const juce::File&)> answer;
    // The chooser keeps its callback so the test can answer later, as a real dialog does.
    seams().chooseFile = [&answer] (const juce::File&, std::function<void (const juce::File&)> onChosen)
    { answer = std::move (onChosen); };
    const auto file = writeFile (folder, "blue.json", "{ \"accent\": { \"primary\": \"#0000FF\" } }");

    editor->chooseThemeJson();
    ASSERT_TRUE (answer != nullptr);
    // An empty file stands for a cancelled chooser and changes nothing, so themeName is still
    // unset.
    answer (juce::File()); // cancelled
    EXPECT_EQ (storedValue ("themeName"), "");

    answer (file);
    EXPECT_EQ (storedValue ("themeName"), "custom");

    editor->chooseBuiltInTheme ("dark");
    editor->chooseThemeJson();
    // Answering after the editor is destroyed must do nothing, so dark stays stored.
    editor.reset();
    answer (file);
    EXPECT_EQ (storedValue ("themeName"), "dark");
}
