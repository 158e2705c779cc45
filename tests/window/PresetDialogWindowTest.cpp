/*
 * Drives the editor's preset-saving dialogs in a real window that the window manager has
 * activated, and checks the files and preset name they leave behind. The fixture points the
 * settings store at a fresh temporary folder and shows the editor in a host window. Each test
 * calls saveCurrentPreset and finds the dialog through the modal-component manager. It then
 * answers the dialog with keys sent through xdotool, or by ending its modal state directly.
 * Finally it runs the message loop until the result, which arrives by a posted call, has landed.
 * Tests that press real keys first wait for the window to become active, because keys go to
 * whichever window the manager made active.
 */
#include "window/WindowTestSupport.h"

#include "editor/Editor.h"
#include "ui/settings/SettingsStore.h"

#include "support/UniqueTemporaryFolder.h"
#include <gtest/gtest.h>

// The naming dialog of "Save preset as…" in real windows: typing a name and pressing Return
// saves it; a name of an existing file asks before replacing it; a dialog whose editor is
// deleted while it is open ends without touching anything.
namespace
{
namespace window = kestrix::testing::window;

class PresetDialogWindowTest : public ::testing::Test
{
protected:
    PresetDialogWindowTest()
    {
        folder = testsupport::uniqueTemporaryFolder ("kestrix-dialog-test");
        // The tests expect user presets to be written under folder/Kestrix/User once settings are
        // redirected here.
        kestrix::ui::settings::redirectForTests (folder);

        editor = std::make_unique<kestrix::ui::Editor> (processor);
        // The host shows the editor without owning it, so the unique_ptr keeps ownership; the true
        // makes the window follow the editor's size.
        host.setContentNonOwned (editor.get(), true);
        host.setTopLeftPosition (40, 40);
        host.setVisible (true);
    }

    ~PresetDialogWindowTest() override
    {
        // The content is cleared before the editor is deleted, so the host never points at a
        // deleted component; the loop then delivers anything the editor posted while the folder
        // still exists.
        host.clearContentComponent();
        editor.reset();
        window::runLoopFor (100);
        // Settings are pointed at another path before the folder goes, so the store no longer
        // refers to the folder that is deleted next.
        kestrix::ui::settings::redirectForTests (folder.getChildFile ("after"));
        folder.deleteRecursively();
    }

    juce::File userFolder() const { return folder.getChildFile ("Kestrix/User"); }

    // Looks only at the dialog's direct children and returns the first button whose text matches
    // exactly, or nullptr when none does.
    static juce::Button* buttonOf (juce::Component& dialog, const juce::String& text)
    {
        for (auto* child : dialog.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                return button;
        return nullptr;
    }

    static void writeImage (const juce::Image& image, const juce::String& name)
    {
        ASSERT_TRUE (window::writeWindowImage (image, name)) << name;
    }

    // Index 0 is the most recently shown modal component; the result is nullptr both when nothing
    // is modal and when that component is not an AlertWindow.
    static juce::AlertWindow* openDialog()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        return modal.getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (0)) : nullptr;
    }

    struct HostWindow : juce::DocumentWindow
    {
        // The 0 gives the window no title-bar buttons, and close requests are ignored, so only the
        // fixture ends its life.
        HostWindow()
            : juce::DocumentWindow ("Kestrix", juce::Colours::black, 0)
        {
        }
        void closeButtonPressed() override {}
    };

    juce::File folder;
    // Declared before editor, so it is destroyed after it; the editor is built from a reference to
    // it.
    KestrixAudioProcessor processor;
    std::unique_ptr<kestrix::ui::Editor> editor;
    HostWindow host;
};

TEST_F (PresetDialogWindowTest, TypedNameAndReturnSaveThePreset)
{
    ASSERT_TRUE (window::waitUntilSettledActive (host));
    editor->saveCurrentPreset (true);
    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    ASSERT_TRUE (window::waitUntilSettledActive (*dialog));

    auto* field = dialog->getTextEditor ("name");
    ASSERT_NE (field, nullptr);
    // The field is focused because xdotool's keys reach the focused component of the active
    // window; selecting all makes the typed text replace the pre-filled name instead of being
    // appended to it.
    field->grabKeyboardFocus();
    field->selectAll();
    ASSERT_TRUE (window::xdotool ({ "type", "--delay", "20", "Night Bass" }));
    ASSERT_TRUE (window::runLoopUntil ([field]
                                       { return field->getText() == "Night Bass"; }));
    // Waiting for the exact text first proves that every typed key arrived before Return is sent.
    ASSERT_TRUE (window::pressKeys ("Return"));

    EXPECT_TRUE (window::runLoopUntil ([]
                                       { return openDialog() == nullptr; }));
    // The dialog's result reaches the editor by a posted call after the dialog has gone.
    const auto saved = userFolder().getChildFile ("Night Bass.xml");
    EXPECT_TRUE (window::runLoopUntil ([&saved]
                                       { return saved.existsAsFile(); }));
    EXPECT_EQ (processor.getPresetName(), "Night Bass");
}

TEST_F (PresetDialogWindowTest, OnlyAConfirmedNonBlankNameIsSaved)
{
    // A known name and source, so the pre-filled field can be compared against them.
    processor.setPresetNameAndSource ("start", "factory:init_clean.xml");

    struct Case
    {
        const char* typed;
        int result;
        const char* expectedFile;
    };
    // "  My Lead  " with result 1 is saved trimmed as "My Lead.xml"; result 0 is a cancel and
    // saves nothing; a name of only spaces trims to empty and saves nothing even when confirmed.
    const Case cases[] = {
        { "  My Lead  ", 1, "My Lead.xml" },
        { "Cancelled", 0, nullptr },
        { "    ", 1, nullptr },
    };

    for (const auto& c : cases)
    {
        editor->saveCurrentPreset (true);
        auto* dialog = openDialog();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getName(), "Save preset");
        ASSERT_NE (dialog->getTextEditor ("name"), nullptr);
        // The field is pre-filled with the processor's current preset name, which after the first
        // round is the name just saved.
        EXPECT_EQ (dialog->getTextEditorContents ("name"), processor.getPresetName());

        dialog->getTextEditor ("name")->setText (c.typed);
        // Ending the modal state with 1 or 0 stands for confirming or cancelling without keys, so
        // this test needs no window activation.
        dialog->exitModalState (c.result);
        EXPECT_EQ (openDialog(), nullptr);
        window::runLoopFor (100); // the result arrives through the message loop

        if (c.expectedFile != nullptr)
        {
            const auto saved = userFolder().getChildFile (c.expectedFile);
            EXPECT_TRUE (window::runLoopUntil ([&saved]
                                               { return saved.existsAsFile(); }))
                << c.typed;
            EXPECT_EQ (processor.getPresetName(), juce::String (c.typed).trim());
        }
    }

    // Only the first case may write a file, so the user folder must hold exactly one.
    juce::Array<juce::File> files;
    userFolder().findChildFiles (files, juce::File::findFiles, false);
    EXPECT_EQ (files.size(), 1);
}

TEST_F (PresetDialogWindowTest, AnExistingFileIsReplacedOnlyAfterTheUserSaysSo)
{
    ASSERT_TRUE (window::waitUntilSettledActive (host));
    processor.setPresetNameAndSource ("Pad", "factory:init_clean.xml");
    // The hand-made file contains "PARAMS " but not "PARAM ", so a later search for "PARAM " tells
    // whether the save rewrote it.
    const auto existing = userFolder().getChildFile ("a_b.xml");
    ASSERT_TRUE (existing.create());
    ASSERT_TRUE (existing.replaceWithText ("<PARAMS displayName=\"a/b\"/>"));

    struct Case
    {
        const char* answer;
        bool replaced;
    };
    // Escape runs first, so the file is still the hand-made one when Replace is tried.
    for (const auto& c : { Case { "Escape", false }, Case { "Replace", true } })
    {
        SCOPED_TRACE (c.answer);
        editor->saveCurrentPreset (true);
        auto* naming = openDialog();
        ASSERT_NE (naming, nullptr);
        // The typed "a:b" is expected to map to the existing a_b.xml, and that is what brings up
        // the replace question.
        naming->getTextEditor ("name")->setText ("a:b");
        naming->exitModalState (1);

        // The question comes by a posted call once the naming dialog has gone.
        ASSERT_TRUE (window::runLoopUntil ([]
                                           { return openDialog() != nullptr && buttonOf (*openDialog(), "Replace") != nullptr; }));
        // The question is told apart from the naming dialog by its Replace button; it must also
        // offer Cancel and have exactly two buttons.
        auto* asking = openDialog();
        EXPECT_EQ (asking->getNumButtons(), 2);
        ASSERT_NE (buttonOf (*asking, "Cancel"), nullptr);
        ASSERT_TRUE (window::waitUntilSettledActive (*asking));
        writeImage (asking->createComponentSnapshot (asking->getLocalBounds()), "replace-question");

        if (juce::String (c.answer) == "Escape")
            ASSERT_TRUE (window::pressKeys ("Escape"));
        else
            buttonOf (*asking, "Replace")->triggerClick();

        EXPECT_TRUE (window::runLoopUntil ([]
                                           { return openDialog() == nullptr; }));
        // The extra loop time lets a posted save, if there is one, reach the disk before the file
        // is read.
        window::runLoopFor (200);
        EXPECT_EQ (existing.loadFileAsString().contains ("PARAM "), c.replaced);
        // Escape keeps the old name "Pad"; Replace takes the typed "a:b" as the preset name.
        EXPECT_EQ (processor.getPresetName(), c.replaced ? "a:b" : "Pad");
    }
}

// A preset file that another instance, or a hand, changed since it was loaded: "Save preset"
// asks first, and the keys a user presses by habit (Return, Escape) keep the file; only
// Replace, clicked or reached with Tab, writes over it.
TEST_F (PresetDialogWindowTest, AFileChangedOnDiskIsReplacedOnlyAfterTheUserSaysSo)
{
    ASSERT_TRUE (window::waitUntilSettledActive (host));
    // Writing and then loading Bass.xml makes that file the current preset's source, which is what
    // a save without naming writes to.
    ASSERT_TRUE (editor->writeUserPreset (userFolder(), "Bass"));
    const auto bass = userFolder().getChildFile ("Bass.xml");
    ASSERT_TRUE (editor->loadUserPresetFile (bass));

    struct Case
    {
        const char* keys; // pressed in the question; empty: Replace is clicked
        bool replaced;
    };
    // An empty string means Replace is clicked. Return and Escape both keep the file, because the
    // focus starts on Cancel. "Tab Return" moves the focus to Replace and then confirms it. The
    // empty string yields no tokens, so the key loop does nothing for it.
    const Case cases[] { { "", true }, { "Return", false }, { "Escape", false }, { "Tab Return", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.keys);
        const juce::String byHand ("<PARAMS displayName=\"edited by hand\"/>");
        // Each round rewrites the file by hand, so even after a round that replaced it, the file
        // again differs from what was loaded.
        ASSERT_TRUE (bass.replaceWithText (byHand));

        // The host window's own activation settles first: it hands the focus to the editor.
        ASSERT_TRUE (window::runLoopUntilFocusStaysPut());
        // The false saves without the naming dialog; the question appears only because the file
        // changed on disk.
        editor->saveCurrentPreset (false);
        ASSERT_TRUE (window::runLoopUntil ([]
                                           { return openDialog() != nullptr && buttonOf (*openDialog(), "Replace") != nullptr; }));
        auto* asking = openDialog();
        ASSERT_TRUE (window::waitUntilSettledActive (*asking));
        ASSERT_TRUE (window::runLoopUntilFocusStaysPut());
        // Cancel must hold the focus, which is why a bare Return keeps the file.
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), buttonOf (*asking, "Cancel"));
        writeImage (asking->createComponentSnapshot (asking->getLocalBounds()), "changed-on-disk-question");

        if (juce::String (c.keys).isEmpty())
            buttonOf (*asking, "Replace")->triggerClick();
        for (const auto& key : juce::StringArray::fromTokens (c.keys, false))
        {
            ASSERT_TRUE (window::pressKeys (key));
            // Each key is followed by a pause so a focus move finishes before the next key is
            // sent.
            window::runLoopFor (100);
        }

        EXPECT_TRUE (window::runLoopUntil ([]
                                           { return openDialog() == nullptr; }));
        window::runLoopFor (200);
        // The file keeps the hand-written text exactly when it was not replaced.
        EXPECT_EQ (bass.loadFileAsString() == byHand, !c.replaced);
    }
}

TEST_F (PresetDialogWindowTest, DialogClosedAfterItsEditorIsDeletedTouchesNothing)
{
    processor.setPresetNameAndSource ("before", "factory:init_clean.xml");
    // The flag is set so the checks afterwards prove the dialog's closing did not clear it.
    processor.presetDirty = true;

    editor->saveCurrentPreset (true);
    ASSERT_NE (openDialog(), nullptr);
    window::runLoopFor (200);

    // Same order as the fixture's destructor, here while the naming dialog is still modal.
    host.clearContentComponent();
    editor.reset(); // the host closes the plug-in window while the dialog is open
    window::runLoopFor (300);

    EXPECT_EQ (openDialog(), nullptr);
    // Besides no dialog, no modal component of any kind may be left behind.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_FALSE (userFolder().getChildFile ("before.xml").exists());
    EXPECT_EQ (processor.getPresetName(), "before");
    EXPECT_TRUE (processor.presetDirty.load());
}

} // namespace
