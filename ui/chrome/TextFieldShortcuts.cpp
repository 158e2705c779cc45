/*
 * Decides which Ctrl keys typed in a text field are shortcuts and forwards them, either to a given
 * target or up the field's parent chain. Either way it consumes them, so the field never inserts
 * them.
 */
#include "ui/chrome/TextFieldShortcuts.h"

namespace kestrix::ui::widgets
{
namespace
{
bool isEditingLetter (int keyCode)
{
    // Key codes may arrive in either letter case, so both cases are matched.
    for (const auto letter : { 'a', 'c', 'v', 'x', 'y', 'z' })
        if (keyCode == letter || keyCode == juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) letter))
            return true;

    return false;
}

bool isEditingKey (int keyCode)
{
    using K = juce::KeyPress;
    for (const auto key : { K::leftKey, K::rightKey, K::upKey, K::downKey, K::homeKey, K::endKey, K::pageUpKey,
                            K::pageDownKey, K::backspaceKey, K::deleteKey, K::insertKey, K::returnKey,
                            K::escapeKey, K::tabKey })
        if (keyCode == key)
            return true;

    return false;
}
} // namespace

bool isShortcutInTextField (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    // Ctrl with Alt is AltGr on some keyboards: it types characters.
    if (!modifiers.isCtrlDown() || modifiers.isAltDown())
        return false;

    const auto code = key.getKeyCode();
    // For example, Ctrl+S is a shortcut, while Ctrl+C and Ctrl+Left stay with the field.
    return !isEditingLetter (code) && !isEditingKey (code);
}

TextFieldShortcuts::TextFieldShortcuts (Target shortcutTarget)
    : target (std::move (shortcutTarget))
{
}

bool TextFieldShortcuts::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    if (!isShortcutInTextField (key))
        return false;

    if (target != nullptr)
    {
        // The key counts as used whatever the target answers.
        target (key);
        return true;
    }

    // Starts at the field's parent and stops at the first component that takes the key; true is
    // returned even if none does.
    for (auto* around = origin != nullptr ? origin->getParentComponent() : nullptr; around != nullptr; around = around->getParentComponent())
        if (around->keyPressed (key))
            break;

    return true;
}

TextFieldShortcuts& TextFieldShortcuts::passedToParents()
{
    // Built once and kept until the program ends, so a field of any lifetime can hold it as a
    // listener.
    static TextFieldShortcuts shortcuts;
    return shortcuts;
}

} // namespace kestrix::ui::widgets
