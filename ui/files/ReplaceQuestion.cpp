/*
 * Builds the replace-or-cancel dialog. Each button is added with the modal result it ends the
 * dialog with. Cancel is then found among the dialog's children by its label and placed first in
 * the focus order, so the dialog opens with Cancel focused.
 */
#include "ReplaceQuestion.h"

namespace kestrix::ui::files
{
namespace
{
juce::Button* dialogButton (juce::AlertWindow& dialog, const juce::String& text)
{
    for (auto* child : dialog.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}
} // namespace

std::unique_ptr<juce::AlertWindow> makeReplaceQuestion (const juce::String& title, const juce::String& question, juce::Component* associatedComponent)
{
    auto dialog = std::make_unique<juce::AlertWindow> (title, question, juce::MessageBoxIconType::NoIcon, associatedComponent);
    dialog->addButton ("Replace", replaceTheFile);
    dialog->addButton ("Cancel", keepTheFile, juce::KeyPress (juce::KeyPress::escapeKey));
    // The label looked up must match the one added above exactly, or dialogButton finds nothing to
    // put first.
    putFirstInFocusOrder (*dialog, *dialogButton (*dialog, "Cancel"));
    return dialog;
}

void putFirstInFocusOrder (juce::AlertWindow& dialog, juce::Component& first)
{
    for (auto* child : dialog.getChildren())
        if (child->getWantsKeyboardFocus())
            child->setExplicitFocusOrder (child == &first ? 1 : 2);
}

} // namespace kestrix::ui::files
