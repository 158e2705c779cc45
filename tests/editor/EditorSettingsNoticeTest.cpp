/*
 * Checks that each of the settings store's two failures, a file that cannot be read and one that
 * cannot be written, puts its notice on the editor's notice line at the next tick, and that the
 * notice does not come back once its time is up. The fixture's teardown and the end of each loop
 * pass clear the test stream opener, so a failing opener cannot reach a later case or test.
 */
#include "EditorTestSupport.h"

#include "ui/files/WholeFileWriter.h"

#include <functional>

using editortest::EditorFixture;

namespace
{

juce::File settingsFile()
{
    return kestrix::ui::settings::applicationDataFolder().getChildFile ("Kestrix.settings");
}

// The old picture is deleted first, so a failed write cannot leave a stale image in its place. A
// failing ASSERT here returns only from this helper, not from the test.
void writePicture (kestrix::ui::Editor& editor, const juce::String& name)
{
    const auto folder = juce::File (KESTRIX_TEST_IMAGES_DIR).getChildFile ("editor");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (editor.createComponentSnapshot (editor.getLocalBounds()), stream));
}

class EditorSettingsNoticeTest : public EditorFixture
{
protected:
    void TearDown() override
    {
        // Cleared before the base teardown, so the editor is destroyed and the store redirected
        // with ordinary streams.
        kestrix::ui::files::setStreamOpenerForTests ({});
        EditorFixture::TearDown();
    }
};

} // namespace

// The store's notices reach the user once each, through the editor's notice line: a settings file
// that could not be read (kept aside at the editor's first write) and settings that cannot be
// saved (whatever the user changes afterwards).
TEST_F (EditorSettingsNoticeTest, TellsOnceWhenTheSettingsFileCannotBeReadOrWritten)
{
    struct Case
    {
        const char* name;
        // Runs before the editor exists, while afterOpening gets the open editor.
        std::function<void()> beforeOpening;
        std::function<void (kestrix::ui::Editor&)> afterOpening;
        const char* expected;
    };
    const Case cases[] {
        { "unreadable",
          []
          { ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
            // The XML stops in the middle of an attribute value, so the file cannot be parsed.
            ASSERT_TRUE (settingsFile().replaceWithText ("<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"themeName\" val=\"velv")); },
          [] (kestrix::ui::Editor&) {},
          "Settings could not be read: the file was kept as Kestrix.settings.unreadable" },
        { "unwritable",
          [] {},
          [] (kestrix::ui::Editor& opened)
          {
              // An opener that returns no stream makes every save fail. The two setters below then
              // give the store changes it cannot save.
              kestrix::ui::files::setStreamOpenerForTests ([] (const juce::File&)
                                                           { return std::unique_ptr<juce::OutputStream>(); });
              opened.setShowTooltips (false);
              opened.setDisplayScale (1.25f);
          },
          "Settings cannot be saved: its folder cannot be written" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.beforeOpening();
        auto& opened = openEditor();
        c.afterOpening (opened);

        // One tick is enough to show the notice.
        opened.timerCallback();
        ASSERT_TRUE (opened.getNoticeLabel().isVisible());
        EXPECT_EQ (opened.getNoticeLabel().getText(), c.expected);
        writePicture (opened, juce::String ("canvas-settings-notice-") + c.name);

        // Four seconds later the line goes, and further changes do not bring it back.
        for (int tick = 0; tick < 80; ++tick)
            opened.timerCallback();
        // A change made after the notice has gone hits the same failure, and the next tick must
        // still leave the line hidden.
        opened.setShowTooltips (true);
        opened.timerCallback();
        EXPECT_FALSE (opened.getNoticeLabel().isVisible());

        editor.reset();
        kestrix::ui::files::setStreamOpenerForTests ({});
    }
}
