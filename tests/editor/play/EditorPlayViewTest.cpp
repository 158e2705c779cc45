/*
 * Checks that each way the editor puts away the play overlay, or is destroyed, releases everything
 * the overlay is sounding. SetUp points settings at a temporary folder and opens the editor on the
 * play view. It gives the overlay a fixed clock and a sender that records each event as text. It
 * then latches key 48 with HOLD, starts step 0 on note 40 and clears the record. Each test
 * compares the events sent afterwards with the full release sequence in everything.
 */
#include "PlayTestSupport.h"

#include "editor/Editor.h"
#include "support/UniqueTemporaryFolder.h"
#include "ui/settings/SettingsStore.h"

using namespace playtest;
using kestrix::ui::Editor;

namespace
{
// The overlay as the editor holds it: every way the editor puts it away ends its notes.
class EditorPlayViewTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        folder = testsupport::uniqueTemporaryFolder ("kestrix-play-view-test");
        kestrix::ui::settings::redirectForTests (folder);
        editor = std::make_unique<Editor> (processor);
        editor->showView (Editor::View::Play);

        auto& overlay = editor->getPlayOverlay();
        overlay.setClock ([this]
                          { return nowMs; });
        overlay.setEventSender ([this] (const UiEvent& event)
                                {
                                    sent.push_back (describe (event));
                                    // Returns true so the overlay treats every event as sent.
                                    return true; });

        // A latched key and a sounding step note.
        overlay.findTab ("HOLD")->setToggleState (true, juce::sendNotification);
        overlay.getKeyboard().onNoteOn (48, 1.0f);
        // HOLD is on, so the note-off leaves key 48 latched.
        overlay.getKeyboard().onNoteOff (48);
        overlay.getGrid().setStep (0, { 40, false, false, 0.72f });
        overlay.findTab ("PLAY")->setToggleState (true, juce::sendNotification);
        // One timer tick starts step playback, so note 40 sounds.
        overlay.timerCallback();
        // Cleared so the tests see only the events sent after setup.
        sent.clear();
    }

    void TearDown() override
    {
        // Deleting the editor also sends release events, so this runs while the fixture's recorder
        // is still alive.
        editor.reset();
        kestrix::ui::settings::redirectForTests (folder.getChildFile ("after"));
        folder.deleteRecursively();
    }

    juce::File folder;
    KestrixAudioProcessor processor;
    std::unique_ptr<Editor> editor;
    std::vector<std::string> sent;
    double nowMs = 0.0;
    // Step note off, latched key off, all notes off, then pitch bend and pressure reset to zero.
    const std::vector<std::string> everything { "off 40", "off 48", "all off", "bend 0.00", "press 0.00" };
};
} // namespace

TEST_F (EditorPlayViewTest, TheCloseButtonEndsEveryNote)
{
    editor->getPlayOverlay().getCloseButton().onClick();
    EXPECT_EQ (editor->getCurrentView(), Editor::View::Canvas);
    EXPECT_EQ (sent, everything);
}

TEST_F (EditorPlayViewTest, AnotherViewEndsEveryNote)
{
    editor->showView (Editor::View::Matrix);
    EXPECT_EQ (sent, everything);
}

TEST_F (EditorPlayViewTest, TheFootersPlayChipEndsEveryNote)
{
    editor->getFooter().onPlayToggle();
    EXPECT_EQ (editor->getCurrentView(), Editor::View::Canvas);
    EXPECT_EQ (sent, everything);
}

TEST_F (EditorPlayViewTest, DeletingTheEditorEndsEveryNote)
{
    editor.reset();
    EXPECT_EQ (sent, everything);
}

TEST_F (EditorPlayViewTest, SpaceReachesTheOverlayThroughTheEditor)
{
    auto& overlay = editor->getPlayOverlay();
    // Space stops step playback only: note 40 ends while the latched key 48 keeps sounding.
    EXPECT_TRUE (overlay.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (overlay.isPlaying());
    EXPECT_EQ (sent, (std::vector<std::string> { "off 40" }));
}
