#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kestrix::ui::widgets
{

// A key typed with Ctrl held in a text field is a shortcut, never text, unless the field uses it
// for its own editing: select all, copy, cut, paste, undo, redo, the caret moves and deletions.
[[nodiscard]] bool isShortcutInTextField (const juce::KeyPress& key);

// Added to a text field as a key listener: a shortcut typed in it is never inserted and goes to
// the target instead, or, without one, up through the components around the field as a key the
// field does not use would.
class TextFieldShortcuts : public juce::KeyListener
{
public:
    using Target = std::function<bool (const juce::KeyPress&)>;

    explicit TextFieldShortcuts (Target shortcutTarget = {});

    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

    // The one without a target, for fields of any lifetime.
    [[nodiscard]] static TextFieldShortcuts& passedToParents();

private:
    Target target;
};

} // namespace kestrix::ui::widgets
