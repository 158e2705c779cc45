/*
 * Table-driven checks of the editor's key handling. Ctrl with plus, equals, minus, underscore or
 * 0, on the main keys or the keypad, steps or resets the display scale. Escape returns any view
 * other than the canvas to the canvas. Ctrl+Shift+G toggles the debug grid. Each scale row sets
 * its own starting scale and view on one open editor, presses one key, and checks whether the key
 * was consumed, the new scale, the width, the view and the stored scale. The grid rows chain
 * instead: each starts from the state the row before left.
 */
#include "EditorTestSupport.h"

using editortest::EditorFixture;
using editortest::storedValue;
using kestrix::ui::Editor;
using View = Editor::View;

namespace
{

const auto ctrl = juce::ModifierKeys::ctrlModifier;
const auto ctrlShift = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier;
const auto none = juce::ModifierKeys::noModifiers;

// The text character defaults to 0 for keys that produce none, such as Escape.
juce::KeyPress key (int code, int modifiers, juce::juce_wchar text = 0)
{
    return { code, juce::ModifierKeys (modifiers), text };
}

struct ShortcutCase
{
    const char* what;
    juce::KeyPress press;
    // view and scale are the starting state. consumed is what keyPressed must return, and
    // newScale, newView and stored are the expected results.
    View view;
    float scale;
    bool consumed;
    float newScale;
    View newView;
    const char* stored; // "displayScale" afterwards
};

} // namespace

TEST_F (EditorFixture, ShortcutsScaleTheWindowAndCloseViews)
{
    // The scale moves in steps of 0.25 between 0.75 and 1.5. At either end the key is still
    // consumed but the scale stays put: ctrl + at 1.5 stays at 1.5. Shifted = arrives as '+' and
    // shifted - as '_', and both count. Ctrl 0 always returns the scale to 1.0.
    const ShortcutCase cases[] {
        { "ctrl +", key ('+', ctrl, '+'), View::Canvas, 1.0f, true, 1.25f, View::Canvas, "1.25" },
        { "ctrl =", key ('=', ctrl, '='), View::Canvas, 0.75f, true, 1.0f, View::Canvas, "1.0" },
        { "ctrl shift = (plus)", key ('=', ctrlShift, '+'), View::Canvas, 1.25f, true, 1.5f, View::Canvas, "1.5" },
        { "ctrl keypad plus", key (juce::KeyPress::numberPadAdd, ctrl, '+'), View::Canvas, 1.0f, true, 1.25f, View::Canvas, "1.25" },
        { "ctrl + at the largest", key ('+', ctrl, '+'), View::Canvas, 1.5f, true, 1.5f, View::Canvas, "1.5" },
        { "ctrl -", key ('-', ctrl, '-'), View::Canvas, 1.0f, true, 0.75f, View::Canvas, "0.75" },
        { "ctrl _", key ('-', ctrlShift, '_'), View::Canvas, 1.5f, true, 1.25f, View::Canvas, "1.25" },
        { "ctrl keypad minus", key (juce::KeyPress::numberPadSubtract, ctrl, '-'), View::Canvas, 1.25f, true, 1.0f, View::Canvas, "1.0" },
        { "ctrl - at the smallest", key ('-', ctrl, '-'), View::Canvas, 0.75f, true, 0.75f, View::Canvas, "0.75" },
        { "ctrl 0", key ('0', ctrl, '0'), View::Canvas, 1.5f, true, 1.0f, View::Canvas, "1.0" },
        { "ctrl 0 at 1.0", key ('0', ctrl, '0'), View::Canvas, 1.0f, true, 1.0f, View::Canvas, "1.0" },
        { "ctrl keypad 0", key (juce::KeyPress::numberPad0, ctrl, '0'), View::Canvas, 0.75f, true, 1.0f, View::Canvas, "1.0" },
        { "ctrl + in the settings view", key ('+', ctrl, '+'), View::Settings, 1.0f, true, 1.25f, View::Settings, "1.25" },
        { "plus without ctrl", key ('+', none, '+'), View::Canvas, 1.0f, false, 1.0f, View::Canvas, "1.0" },
        { "keypad plus without ctrl", key (juce::KeyPress::numberPadAdd, none, '+'), View::Canvas, 1.0f, false, 1.0f, View::Canvas, "1.0" },
        { "0 without ctrl", key ('0', none, '0'), View::Canvas, 1.5f, false, 1.5f, View::Canvas, "1.5" },
        { "ctrl and another key", key ('a', ctrl, 'a'), View::Canvas, 1.0f, false, 1.0f, View::Canvas, "1.0" },
        { "escape on the canvas", key (juce::KeyPress::escapeKey, none), View::Canvas, 1.0f, false, 1.0f, View::Canvas, "1.0" },
        { "escape in the browser", key (juce::KeyPress::escapeKey, none), View::Browse, 1.0f, true, 1.0f, View::Canvas, "1.0" },
        { "escape in the settings", key (juce::KeyPress::escapeKey, none), View::Settings, 1.25f, true, 1.25f, View::Canvas, "1.25" },
        { "escape in the matrix", key (juce::KeyPress::escapeKey, none), View::Matrix, 1.0f, true, 1.0f, View::Canvas, "1.0" },
        { "escape in the play view", key (juce::KeyPress::escapeKey, none), View::Play, 1.0f, true, 1.0f, View::Canvas, "1.0" },
        { "escape in the fx view", key (juce::KeyPress::escapeKey, none), View::Fx, 1.0f, true, 1.0f, View::Canvas, "1.0" },
        { "ctrl escape on the canvas", key (juce::KeyPress::escapeKey, ctrl), View::Canvas, 1.0f, false, 1.0f, View::Canvas, "1.0" },
    };

    auto& opened = openEditor();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Both are set before the key press, so no row depends on the row before it.
        opened.setDisplayScale (c.scale);
        opened.showView (c.view);

        EXPECT_EQ (opened.keyPressed (c.press), c.consumed);
        EXPECT_FLOAT_EQ (opened.getDisplayScale(), c.newScale);
        // The width is 1332 at scale 1.0, times the scale: 1.25 gives 1665, 0.75 gives 999, 1.5
        // gives 1998.
        EXPECT_EQ (opened.getWidth(), juce::roundToInt (1332.0f * c.newScale));
        EXPECT_EQ (opened.getCurrentView(), c.newView);
        // The stored text keeps one decimal, so 1.0 is stored as "1.0", not "1".
        EXPECT_EQ (storedValue ("displayScale"), c.stored);
    }
}

TEST_F (EditorFixture, CtrlShiftGTogglesTheDebugGrid)
{
    struct Case
    {
        const char* what;
        juce::KeyPress press;
        bool consumed;
        bool gridAfter;
    };

    // The first row turns the grid on and the second, with a lowercase g, turns it off again, so
    // the letter's case does not matter. Without both modifiers the key is not consumed and the
    // grid stays off.
    const Case cases[] {
        { "ctrl shift G", key ('G', ctrlShift, 'G'), true, true },
        { "ctrl shift g", key ('g', ctrlShift, 'g'), true, false },
        { "ctrl g without shift", key ('g', ctrl, 'g'), false, false },
        { "shift g without ctrl", key ('G', juce::ModifierKeys::shiftModifier, 'G'), false, false },
    };

    auto& opened = openEditor();
    ASSERT_FALSE (opened.isDebugGridShown());

    for (const auto& c : cases)
    {
        EXPECT_EQ (opened.keyPressed (c.press), c.consumed) << c.what;
        EXPECT_EQ (opened.isDebugGridShown(), c.gridAfter) << c.what;
    }
}
