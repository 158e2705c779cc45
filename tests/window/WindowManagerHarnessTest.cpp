#include "window/WindowTestSupport.h"

#include <gtest/gtest.h>

// The ground the window tests stand on: under the private X server and its window manager a
// window becomes active, keys from the keyboard reach the focused component (keypad keys
// included), and a popup menu opens, takes keys and gives the focus back when it closes.
namespace
{
namespace window = kestrix::testing::window;

class KeyRecorder : public juce::Component
{
public:
    KeyRecorder() { setWantsKeyboardFocus (true); }

    bool keyPressed (const juce::KeyPress& key) override
    {
        keys.add (key);
        return true;
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkslategrey); }

    juce::Array<juce::KeyPress> keys;
};

class TestWindow : public juce::DocumentWindow
{
public:
    TestWindow()
        : juce::DocumentWindow ("Window test", juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        setContentNonOwned (&recorder, false);
        setSize (640, 400);
        setTopLeftPosition (100, 100);
        setVisible (true);
    }

    ~TestWindow() override { clearContentComponent(); }

    void closeButtonPressed() override {}

    // The window manager's activation gives the focus to the window itself; pass it on.
    void focusGained (FocusChangeType) override { recorder.grabKeyboardFocus(); }

    KeyRecorder recorder;
};

class WindowManagerHarnessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (window::waitUntilSettledActive (testWindow))
            << "the window manager did not activate a new window";
        testWindow.recorder.grabKeyboardFocus();
        ASSERT_TRUE (window::runLoopUntil ([this]
                                           { return testWindow.recorder.hasKeyboardFocus (false); }));
    }

    TestWindow testWindow;
};

struct KeyCase
{
    const char* xdotoolKeys;
    juce::KeyPress expected;
};

TEST_F (WindowManagerHarnessTest, KeysReachTheFocusedComponentAsTheKeyboardSendsThem)
{
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const KeyCase cases[] = {
        { "ctrl+equal", juce::KeyPress ('=', ctrl, '=') },
        { "ctrl+minus", juce::KeyPress ('-', ctrl, '-') },
        { "ctrl+0", juce::KeyPress ('0', ctrl, '0') },
        // The framework's X11 peer hands on keypad keys as the main keys' codes, the minus as
        // the soft hyphen's (XK_hyphen, 0xad); nothing arrives as numberPadAdd and the like.
        { "ctrl+KP_Add", juce::KeyPress ('+', ctrl, '+') },
        { "ctrl+KP_Subtract", juce::KeyPress (0xad, ctrl, '-') },
        { "ctrl+KP_0", juce::KeyPress ('0', ctrl, '0') },
        { "Escape", juce::KeyPress (juce::KeyPress::escapeKey, {}, 27) },
    };

    for (const auto& keyCase : cases)
    {
        SCOPED_TRACE (keyCase.xdotoolKeys);
        auto& keys = testWindow.recorder.keys;
        keys.clear();

        ASSERT_TRUE (window::pressKeys (keyCase.xdotoolKeys));
        ASSERT_TRUE (window::runLoopUntil ([&]
                                           { return !keys.isEmpty(); }))
            << "no key arrived";

        EXPECT_EQ (keys.getFirst().getKeyCode(), keyCase.expected.getKeyCode());
        EXPECT_EQ (keys.getFirst().getModifiers().getRawFlags(), keyCase.expected.getModifiers().getRawFlags());
        EXPECT_EQ ((int) keys.getFirst().getTextCharacter(), (int) keyCase.expected.getTextCharacter());
    }
}

TEST_F (WindowManagerHarnessTest, APopupMenuOpensTakesKeysAndReturnsTheFocus)
{
    for (const auto* closingKeys : { "Down Return", "Escape" })
    {
        SCOPED_TRACE (closingKeys);
        juce::PopupMenu menu;
        menu.addItem (1, "First");
        menu.addItem (2, "Second");
        int result = -1;
        auto& keysPastTheMenu = testWindow.recorder.keys;

        // Under a loaded machine the framework now and then closes a fresh menu on its own
        // (a late focus event of the window manager); the keys then reach the window instead.
        // That is retried; keys that neither reach the menu nor the window are not.
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            keysPastTheMenu.clear();
            ASSERT_TRUE (window::showMenuAndWait (menu, testWindow.recorder, result)) << "the menu did not open";

            juce::StringArray keys;
            keys.addTokens (closingKeys, " ", "");
            for (auto& key : keys)
            {
                ASSERT_TRUE (window::pressKeys (key));
                window::runLoopFor (100);
            }

            if (keysPastTheMenu.isEmpty())
                break;
        }

        EXPECT_TRUE (keysPastTheMenu.isEmpty()) << "the keys went past the menu";
        ASSERT_TRUE (window::runLoopUntil ([&]
                                           { return result >= 0; }))
            << "the menu did not close";
        EXPECT_EQ (result, juce::String (closingKeys) == "Escape" ? 0 : 1);
        EXPECT_TRUE (window::runLoopUntil ([this]
                                           { return testWindow.recorder.hasKeyboardFocus (false); }))
            << "the focus did not come back after the menu closed";
    }
}

} // namespace
