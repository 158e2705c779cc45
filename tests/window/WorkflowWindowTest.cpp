/*
 * Checks, in a real window, that deleting the editor while its workflow menu or theme chooser is
 * open closes them and lets nothing act afterwards. The fixture redirects settings to a temporary
 * folder, resets the workflow seams, and builds an editor with a host window around it. SetUp then
 * waits for the window manager to activate that window. closeEditor deletes the window and then
 * the editor, and the destructor calls it before removing the folder. ChangeCounter listens to
 * every parameter, so a test can tell whether anything reached the host after the close.
 */
#include "window/EditorHostWindow.h"
#include "window/WindowTestSupport.h"

#include "editor/Editor.h"
#include "editor/workflow/WorkflowSeams.h"
#include "ui/settings/SettingsStore.h"

#include "support/UniqueTemporaryFolder.h"
#include <gtest/gtest.h>

// The workflow menu and the theme chooser in a real window under a window manager: closing the
// editor while either is open leaves nothing behind that runs or crashes.
namespace
{
namespace window = kestrix::testing::window;
using kestrix::ui::Editor;

// Counts every value change and gesture the host would see.
class ChangeCounter : private juce::AudioProcessorParameter::Listener
{
public:
    explicit ChangeCounter (juce::AudioProcessor& p)
        : processor (p)
    {
        // Listens on every parameter the processor reports; the destructor removes the same
        // listeners, so the processor must outlive the counter.
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~ChangeCounter() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    int changes = 0;

private:
    // Value changes and gesture starts and ends each add one.
    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool) override { ++changes; }

    juce::AudioProcessor& processor;
};

class WorkflowWindowTest : public ::testing::Test
{
protected:
    WorkflowWindowTest()
    {
        folder = testsupport::uniqueTemporaryFolder ("kestrix-workflow-window-test");
        kestrix::ui::settings::redirectForTests (folder);
        // Resetting the seams to their defaults keeps one test's replacements from carrying into
        // the next.
        kestrix::ui::workflow::seams() = {};
        editor = std::make_unique<Editor> (processor);
        editorWindow = std::make_unique<window::EditorHostWindow> (*editor);
    }

    ~WorkflowWindowTest() override
    {
        closeEditor();
        kestrix::ui::settings::redirectForTests (folder.getChildFile ("after"));
        folder.deleteRecursively();
    }

    void SetUp() override
    {
        ASSERT_TRUE (window::waitUntilSettledActive (*editorWindow)) << "the window manager did not activate the window";
    }

    void closeEditor()
    {
        // The window goes first, since it was built around the editor.
        editorWindow.reset();
        editor.reset();
    }

    // Opens the workflow menu from the header's button; the framework may close a menu at once
    // while a focus change is on its way, so it is tried up to three times.
    bool openWorkflowMenu()
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            editor->showWorkflowMenu();
            if (window::runLoopUntil ([]
                                      { return window::isMenuOpen(); }))
            {
                window::runLoopFor (200);
                if (window::isMenuOpen())
                    return true;
            }
            // Waits for a menu that closed itself to be fully gone, so the next attempt is not
            // mistaken for it.
            window::runLoopUntil ([]
                                  { return !window::isMenuOpen(); });
        }
        return false;
    }

    juce::File folder;
    KestrixAudioProcessor processor;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<window::EditorHostWindow> editorWindow;
};
} // namespace

TEST_F (WorkflowWindowTest, DeletingTheEditorWithTheMenuOpenClosesItAndRunsNothing)
{
    ASSERT_TRUE (openWorkflowMenu());

    // Created only after the menu is open, so only changes made after the close are counted.
    ChangeCounter counter (processor);
    closeEditor();

    EXPECT_TRUE (window::runLoopUntil ([]
                                       { return !window::isMenuOpen(); }));
    // Return would choose an item if a menu had survived; no parameter change or gesture may
    // follow it.
    window::pressKeys ("Return");
    window::runLoopFor (300);
    EXPECT_EQ (counter.changes, 0);
    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0) << "a menu window is left";
}

TEST_F (WorkflowWindowTest, DeletingTheEditorWithTheChooserPendingClosesItAndAppliesNothing)
{
    const auto themeBefore = kestrix::ui::settings::sharedStore().getValue ("themeName");
    editor->chooseThemeJson();
    // More than one top-level window means the chooser appeared beside the host window.
    EXPECT_TRUE (window::runLoopUntil ([]
                                       { return juce::TopLevelWindow::getNumTopLevelWindows() > 1; }))
        << "no chooser window appeared";

    closeEditor();
    window::runLoopFor (300);
    // Return would confirm the chooser if it were still there; the stored theme name must be
    // unchanged.
    window::pressKeys ("Return");
    window::runLoopFor (300);

    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0) << "the chooser is left open";
    EXPECT_EQ (kestrix::ui::settings::sharedStore().getValue ("themeName"), themeBefore);
}
