/*
 * Each test builds the editor in a host window, waits for the window manager to activate it, then
 * works with the X server's keyboard. Helpers poll the message loop until the focus or the display
 * scale reaches the expected state. Across the tests, the scale shortcuts must work without a
 * click, each panel view must take the focus and hand it back when closed, and the workflow menu
 * must use the editor's look and feel and close along with the editor.
 */
#include "window/EditorHostWindow.h"
#include "window/WindowTestSupport.h"

#include "editor/Editor.h"
#include "ui/settings/SettingsStore.h"

#include "support/UniqueTemporaryFolder.h"
#include <gtest/gtest.h>

// The editor in a real window under a window manager, as the standalone program shows it: the
// focus lands on the editor when the window becomes active, so the keyboard shortcuts work
// without a click, and comes back to it after every view closes.
namespace
{
namespace window = kestrix::testing::window;
using kestrix::ui::Editor;
using View = Editor::View;

class EditorWindowTest : public ::testing::Test
{
protected:
    EditorWindowTest()
    {
        folder = testsupport::uniqueTemporaryFolder ("kestrix-window-test");
        kestrix::ui::settings::redirectForTests (folder);
        editor = std::make_unique<Editor> (processor);
        editorWindow = std::make_unique<window::EditorHostWindow> (*editor);
    }

    ~EditorWindowTest() override
    {
        // The window is destroyed first because its destructor still refers to the editor.
        editorWindow.reset();
        editor.reset();
        kestrix::ui::settings::redirectForTests (folder.getChildFile ("after"));
        folder.deleteRecursively();
    }

    void SetUp() override
    {
        ASSERT_TRUE (window::waitUntilSettledActive (*editorWindow)) << "the window manager did not activate the window";
    }

    bool editorHasFocus() const
    {
        // Passing false means only the editor itself counts, not a child of it; a panel holding
        // the focus fails this check.
        return window::runLoopUntil ([this]
                                     { return editor->hasKeyboardFocus (false); });
    }

    // Sends keys and waits until the editor's scale is the expected one; a failure tells where the
    // keys went.
    ::testing::AssertionResult pressAndWaitForScale (const juce::String& keys, float scale)
    {
        // Returns an AssertionResult so that EXPECT_TRUE prints the reason for any failure.
        if (!window::pressKeys (keys))
            return ::testing::AssertionFailure() << "xdotool could not press " << keys;

        if (window::runLoopUntil ([&]
                                  { return kestrix::ui::scalesEqual (editor->getDisplayScale(), scale); }))
            return ::testing::AssertionSuccess();

        // Reports the focus and the window's active state, which shows whether the keys went to
        // another window or to a child.
        return ::testing::AssertionFailure() << keys << " left the scale at " << editor->getDisplayScale() << " (expected " << scale
                                             << "); the editor " << (editor->hasKeyboardFocus (false) ? "has" : "lacks")
                                             << " the focus, its window " << (window::isActiveWindow (*editorWindow) ? "is" : "is not") << " active";
    }

    // The canvas has no panel of its own, so it maps to nullptr. The loop below never asks for it.
    juce::Component* panelOf (View view)
    {
        switch (view)
        {
            case View::Browse: return editor->getBrowseView();
            case View::Settings: return &editor->getSettingsPanel();
            case View::Matrix: return &editor->getMatrixSlideOut();
            case View::Play: return &editor->getPlayOverlay();
            case View::Fx: return &editor->getFxSlideOut();
            case View::Canvas: break;
        }
        return nullptr;
    }

    juce::File folder;
    KestrixAudioProcessor processor;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<window::EditorHostWindow> editorWindow;
};

TEST_F (EditorWindowTest, FocusLandsOnTheEditorAndTheShortcutsWorkWithoutAClick)
{
    ASSERT_TRUE (editorHasFocus()) << "the focus did not land on the editor";

    // The steps are 0.25 apart and each one starts from the last: 1.0 goes to 1.25, then back to
    // 1.0, up to 1.25 again, and ctrl+0 resets to 1.0.
    EXPECT_TRUE (pressAndWaitForScale ("ctrl+equal", 1.25f));
    EXPECT_TRUE (pressAndWaitForScale ("ctrl+KP_Subtract", 1.0f));
    EXPECT_TRUE (pressAndWaitForScale ("ctrl+KP_Add", 1.25f));
    EXPECT_TRUE (pressAndWaitForScale ("ctrl+0", 1.0f));
    // 1332 x 828 is the editor's size at scale 1.0.
    EXPECT_TRUE (window::runLoopUntil ([this]
                                       { return editor->getWidth() == 1332 && editor->getHeight() == 828; }));
}

TEST_F (EditorWindowTest, FocusComesBackToTheEditorAfterEachViewCloses)
{
    ASSERT_TRUE (editorHasFocus());

    // Pairs a name for the trace with one way of leaving a view.
    struct Closing
    {
        const char* what;
        std::function<void (Editor&)> close;
    };

    // One entry closes the view through a real Escape key, the other calls the editor directly.
    const Closing closings[] {
        { "escape key", [] (Editor&)
          { window::pressKeys ("Escape"); } },
        { "close callback", [] (Editor& e)
          { e.showView (View::Canvas); } },
    };

    for (const auto& closing : closings)
    {
        // The canvas is left out because it is the view every closing returns to.
        for (auto view : { View::Browse, View::Settings, View::Matrix, View::Play, View::Fx })
        {
            SCOPED_TRACE (juce::String (closing.what) + ", view " + juce::String (static_cast<int> (view)));
            editor->showView (view);
            auto* panel = panelOf (view);
            EXPECT_TRUE (window::runLoopUntil ([panel]
                                               { return panel->hasKeyboardFocus (true); }))
                << "the shown panel did not take the focus";
            // A view may move the focus on within itself by a posted call (the browser's search
            // box): let that land before the key, as a user's pause would.
            EXPECT_TRUE (window::runLoopUntilFocusStaysPut());

            // Both ways must return to the canvas, and the focus must come back to the editor.
            closing.close (*editor);
            EXPECT_TRUE (window::runLoopUntil ([this]
                                               { return editor->getCurrentView() == View::Canvas; }));
            EXPECT_TRUE (editorHasFocus()) << "the focus did not come back";

            // The shortcuts work again at once.
            if (kestrix::ui::scalesEqual (editor->getDisplayScale(), 1.0f))
                EXPECT_TRUE (pressAndWaitForScale ("ctrl+minus", 0.75f));
            else
                EXPECT_TRUE (pressAndWaitForScale ("ctrl+0", 1.0f));
        }
    }
}

TEST_F (EditorWindowTest, TheWorkflowMenuOpensWithTheEditorsLookAndFeelAndClosesGivingTheFocusBack)
{
    ASSERT_TRUE (editorHasFocus());

    // Opening the menu is retried up to three times; the 200 ms pause lets a slow menu appear
    // before the loop tests again.
    for (int attempt = 0; attempt < 3 && !window::isMenuOpen(); ++attempt)
    {
        editor->showWorkflowMenu();
        window::runLoopUntil ([]
                              { return window::isMenuOpen(); });
        window::runLoopFor (200);
    }

    ASSERT_TRUE (window::isMenuOpen()) << "the menu did not open";
    // Index 0 is the topmost modal component, which is the menu's window here. It must use the
    // same look and feel object as the editor.
    auto* menuWindow = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    ASSERT_NE (menuWindow, nullptr);
    EXPECT_EQ (&menuWindow->getLookAndFeel(), &editor->getLookAndFeel());

    ASSERT_TRUE (window::pressKeys ("Escape"));
    EXPECT_TRUE (window::runLoopUntil ([]
                                       { return !window::isMenuOpen(); }))
        << "the menu did not close";
    EXPECT_EQ (editor->getCurrentView(), View::Canvas);
    EXPECT_TRUE (editorHasFocus()) << "the focus did not come back after the menu closed";

    // A menu item runs its command on the editor.
    for (int attempt = 0; attempt < 3 && !window::isMenuOpen(); ++attempt)
    {
        editor->showWorkflowMenu();
        window::runLoopUntil ([]
                              { return window::isMenuOpen(); });
        window::runLoopFor (200);
    }

    ASSERT_TRUE (window::isMenuOpen());
    // Up from no selection lands on the last item, "Open browser".
    ASSERT_TRUE (window::pressKeys ("Up"));
    window::runLoopFor (100);
    ASSERT_TRUE (window::pressKeys ("Return"));
    EXPECT_TRUE (window::runLoopUntil ([this]
                                       { return editor->getCurrentView() == View::Browse; }));
}

TEST_F (EditorWindowTest, ClosingTheEditorClosesItsMenu)
{
    ASSERT_TRUE (editorHasFocus());

    for (int attempt = 0; attempt < 3 && !window::isMenuOpen(); ++attempt)
    {
        editor->showWorkflowMenu();
        window::runLoopUntil ([]
                              { return window::isMenuOpen(); });
        window::runLoopFor (200);
    }

    ASSERT_TRUE (window::isMenuOpen());
    // The editor is destroyed with its menu still open; the menu must go with it.
    editorWindow.reset();
    editor.reset();

    EXPECT_TRUE (window::runLoopUntil ([]
                                       { return !window::isMenuOpen(); }));
}

} // namespace
