/*
 * Each test builds a real editor in a host window and drives it with the X server's pointer and
 * keyboard. The constructor points the settings store at a fresh temporary folder, then builds the
 * editor and its window, and SetUp waits for the window manager to activate the window. Every
 * click is followed by a run of the message loop, so the events are handled before the test checks
 * anything. The last two tests destroy the editor mid-interaction, with a menu open or a macro
 * drag held, and check that nothing is left behind.
 */
#include "window/EditorHostWindow.h"
#include "window/WindowTestSupport.h"

#include "editor/Editor.h"
#include "processor/KestrixAudioProcessor.h"
#include "ui/settings/SettingsStore.h"

#include <gtest/gtest.h>

#include "support/UniqueTemporaryFolder.h"
#include <memory>
#include <optional>

// The header, the footer and the settings panel inside the real editor, in a real window under
// the window manager: clicks and keys come from the X server as a user's would.
namespace
{
namespace window = kestrix::testing::window;
using kestrix::ui::Editor;

class ChromeWindowTest : public ::testing::Test
{
protected:
    ChromeWindowTest()
    {
        folder = testsupport::uniqueTemporaryFolder ("kestrix-chrome-window-test");
        // The redirect comes before the editor is built, so the editor's settings come from the
        // empty folder and not from any earlier run.
        kestrix::ui::settings::redirectForTests (folder);
        editor = std::make_unique<Editor> (processor);
        // The window shows the editor but does not own it; the fixture keeps ownership of both.
        editorWindow = std::make_unique<window::EditorHostWindow> (*editor, "Kestrix chrome test");
    }

    ~ChromeWindowTest() override
    {
        // The pointer goes off to a corner, so that it hovers over nothing in the next test.
        window::xdotool ({ "mousemove", "0", "0" });
        // The window goes first because its destructor clears its content, which still points at
        // the editor.
        editorWindow.reset();
        editor.reset();
        // Lets calls posted during the teardown run while the folder they may write to still
        // exists.
        window::runLoopFor (50);
        kestrix::ui::settings::redirectForTests (folder.getChildFile ("after"));
        folder.deleteRecursively();
    }

    void SetUp() override
    {
        ASSERT_TRUE (window::waitUntilSettledActive (*editorWindow)) << "the window manager did not activate the editor";
    }

    // Clicks with the X server's pointer at a screen point. (xdotool's synchronous move waits
    // for a movement, which never comes when the pointer is already there.)
    static bool clickAt (juce::Point<int> point, int button = 1)
    {
        // Moving and clicking in one command needs no --sync. The result only tells whether the
        // command ran, not whether the click hit anything.
        const auto ok = window::xdotool ({ "mousemove", juce::String (point.x), juce::String (point.y), "click", juce::String (button) });
        // Gives the click time to be delivered and handled before the caller looks at the result.
        window::runLoopFor (100);
        return ok;
    }

    // Clicks the middle of a component, or a local point in it.
    static bool click (juce::Component& component, std::optional<juce::Point<int>> localPoint = std::nullopt)
    {
        // Converts the local point to screen coordinates, because the X server pointer works in
        // screen space.
        return clickAt (component.localPointToGlobal (localPoint.value_or (component.getLocalBounds().getCentre())));
    }

    juce::File folder;
    KestrixAudioProcessor processor;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<window::EditorHostWindow> editorWindow;
};
} // namespace

// The panel opens with scale tab 1 selected. Tab 2 resizes the editor to 1665 x 1035, which is the
// 1332 x 828 size at scale 1.0 (see the editor window test) times 1.25.
TEST_F (ChromeWindowTest, SettingsButtonOpensThePanelScaleTabResizesEscapeCloses)
{
    auto& panel = editor->getSettingsPanel();
    ASSERT_FALSE (panel.isVisible());

    ASSERT_TRUE (click (editor->getHeader().getSettingsButton()));
    ASSERT_TRUE (window::runLoopUntil ([&]
                                       { return panel.isShowing(); }))
        << "the settings panel did not open";
    EXPECT_EQ (editor->getCurrentView(), Editor::View::Settings);
    EXPECT_TRUE (panel.getScaleTab (1).getToggleState());

    ASSERT_TRUE (click (panel.getScaleTab (2)));
    ASSERT_TRUE (window::runLoopUntil ([&]
                                       { return editor->getWidth() == 1665 && editor->getHeight() == 1035; }))
        << "the editor is " << editor->getWidth() << " x " << editor->getHeight();
    EXPECT_TRUE (panel.getScaleTab (2).getToggleState());
    EXPECT_FALSE (panel.getScaleTab (1).getToggleState());

    // The key goes to whatever holds the focus, so this also checks that the open panel hears
    // Escape without a click.
    ASSERT_TRUE (window::pressKeys ("Escape"));
    EXPECT_TRUE (window::runLoopUntil ([&]
                                       { return !panel.isVisible(); }))
        << "Escape did not close the panel";
    EXPECT_EQ (editor->getCurrentView(), Editor::View::Canvas);
}

TEST_F (ChromeWindowTest, TypedNameReachesTheProcessorAndTheMarkerShowsOnce)
{
    auto& strip = editor->getHeader().getPresetNavStrip();

    // Typed keys only reach the rename editor once it holds the focus, so the wait covers the
    // focus as well as the renaming state.
    ASSERT_TRUE (click (strip, strip.getNameArea().getCentre()));
    ASSERT_TRUE (window::runLoopUntil ([&]
                                       { return strip.isRenaming() && strip.getRenameEditor()->hasKeyboardFocus (false); }))
        << "the rename editor did not open with the focus";
    // The 20 ms delay between keys gives each keystroke time to arrive in order.
    ASSERT_TRUE (window::xdotool ({ "type", "--delay", "20", "Night Drive" }));
    ASSERT_TRUE (window::pressKeys ("Return"));
    ASSERT_TRUE (window::runLoopUntil ([&]
                                       { return !strip.isRenaming(); }));
    EXPECT_EQ (processor.getPresetName(), "Night Drive");
    EXPECT_EQ (strip.getPresetName(), "Night Drive");

    // A parameter change marks the preset dirty; the strip shows it within a timer tick.
    window::runLoopFor (120);
    auto& gain = *processor.parameters.getParameter ("outputGain");
    // The new value is always at least 0.3 away from the old one: 0.7 goes to 0.2, and 0.5 goes to
    // 0.8. So the parameter really changes.
    gain.setValueNotifyingHost (gain.getValue() > 0.5f ? 0.2f : 0.8f);
    const auto changedAt = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (window::runLoopUntil ([&]
                                       { return strip.isDirty(); },
                                       1000))
        << "no marker after a parameter change";
    // The marker has to appear within 150 ms of the change. An unsigned counter difference is
    // used, to match the counter's type.
    EXPECT_LE (juce::Time::getMillisecondCounter() - changedAt, 150u);
    EXPECT_EQ (strip.getShownName(), "Night Drive *");

    // Renaming the dirty preset shows the new name once, with one marker when still dirty.
    ASSERT_TRUE (click (strip, strip.getNameArea().getCentre()));
    ASSERT_TRUE (window::runLoopUntil ([&]
                                       { return strip.isRenaming() && strip.getRenameEditor()->hasKeyboardFocus (false); }));
    // The rename editor starts with the bare name, without the " *" marker.
    EXPECT_EQ (strip.getRenameEditor()->getText(), "Night Drive");
    ASSERT_TRUE (window::xdotool ({ "type", "--delay", "20", "Dawn" }));
    ASSERT_TRUE (window::pressKeys ("Return"));
    ASSERT_TRUE (window::runLoopUntil ([&]
                                       { return !strip.isRenaming(); }));
    window::runLoopFor (120);

    EXPECT_EQ (processor.getPresetName(), "Dawn");
    // Whether the marker is still expected is read from the processor's flag, since the test does
    // not decide if a rename clears it.
    EXPECT_EQ (strip.getShownName(), juce::String ("Dawn") + (processor.presetDirty.load() ? " *" : ""));
}

namespace
{
// Counts host gesture begins and ends over all parameters.
struct GestureBalance : juce::AudioProcessorListener
{
    explicit GestureBalance (juce::AudioProcessor& p)
        : processor (p)
    {
        processor.addListener (this);
    }
    ~GestureBalance() override { processor.removeListener (this); }

    // Both of these are required overrides; only the gesture calls are counted.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }

    juce::AudioProcessor& processor;
    int begins = 0, ends = 0;
};
} // namespace

// A right click (button 3) on the name opens the preset menu. The click is retried up to three
// times, with a 2 s wait after each, in case the menu does not appear at once.
TEST_F (ChromeWindowTest, ClosingWithTheNameMenuOpenIsSafe)
{
    auto& strip = editor->getHeader().getPresetNavStrip();
    const auto point = strip.localPointToGlobal (strip.getNameArea().getCentre());

    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt)
    {
        ASSERT_TRUE (clickAt (point, 3));
        opened = window::runLoopUntil ([]
                                       { return window::isMenuOpen(); },
                                       2000);
    }
    ASSERT_TRUE (opened) << "the preset menu did not open";

    // The window and editor are destroyed while the menu is open; the menu must close on its own.
    editorWindow.reset();
    editor.reset();
    EXPECT_TRUE (window::runLoopUntil ([]
                                       { return !window::isMenuOpen(); }))
        << "the menu outlived the editor";
}

TEST_F (ChromeWindowTest, ClosingWhileRenamingEditingTheTempoAndDraggingAMacroIsSafe)
{
    GestureBalance balance (processor);
    auto& header = editor->getHeader();
    auto& footer = editor->getFooter();

    // The tempo edit and the rename are started directly, so both are open when the editor goes.
    header.getTempoDisplay().beginEdit();
    header.getPresetNavStrip().beginRename();

    // The cell is found from macro index 1 and the footer's height, then turned into screen
    // points. The drag moves 15 px to the right of its centre.
    const auto cell = kestrix::ui::widgets::StatusFooter::macroCellBounds (1, footer.getHeight());
    const auto press = footer.localPointToGlobal (cell.getCentre());
    const auto dragTo = footer.localPointToGlobal (cell.getCentre().translated (15, 0));
    ASSERT_TRUE (window::xdotool ({ "mousemove", juce::String (press.x), juce::String (press.y), "mousedown", "1" }));
    ASSERT_TRUE (window::runLoopUntil ([&]
                                       { return footer.getActiveMacro() == 1; }))
        << "the macro drag did not start";
    ASSERT_TRUE (window::xdotool ({ "mousemove", juce::String (dragTo.x), juce::String (dragTo.y) }));
    window::runLoopFor (100);
    // At least one gesture must be open before the editor is destroyed, or the balance check
    // proves nothing.
    EXPECT_GT (balance.begins, 0);

    editorWindow.reset();
    editor.reset();
    window::runLoopFor (100);
    // The button is released only after the editor is gone, so no press stays held into the next
    // test.
    window::xdotool ({ "mouseup", "1" });
    window::runLoopFor (100);

    // Every gesture begun by the drag must be ended, even though the editor died mid-drag.
    EXPECT_EQ (balance.begins, balance.ends) << "a macro gesture was left open";
}
