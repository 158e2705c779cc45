#include "editor/Editor.h"
#include "editor/UserPresetFiles.h"

#include "ui/settings/SettingsStore.h"

namespace kestrix::ui
{

namespace
{
// Makes the button the dialog's default: a focused button takes Return for itself, whatever the
// window's shortcuts say, and the window hands its focus to the first button in focus order when
// it is activated (which may come after it is shown).
void makeDefaultButton (juce::AlertWindow& dialog, const juce::String& text)
{
    for (auto* child : dialog.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            const auto isDefault = button->getButtonText() == text;
            button->setExplicitFocusOrder (isDefault ? 1 : 2);
            if (isDefault && button->isShowing())
                button->grabKeyboardFocus();
        }
    }
}
} // namespace

juce::File Editor::userPresetFolder()
{
    return settings::applicationDataFolder().getChildFile ("User");
}

bool Editor::writeUserPreset (const juce::File& presetFolder, const juce::String& name)
{
    return writeUserPresetFile (presetfiles::presetFileNamed (presetFolder, name), name);
}

bool Editor::writeUserPresetFile (const juce::File& file, const juce::String& name)
{
    if (const auto saved = presetfiles::saveUserPreset (processor, file, name); saved.failed())
    {
        showNotice (saved.getErrorMessage());
        return false;
    }
    auditionedPresetName.reset();
    refreshPresetDisplay();
    return true;
}

void Editor::saveCurrentPreset (bool askForName)
{
    const auto folder = userPresetFolder();
    presetfiles::openUserFolder (folder);

    auto name = processor.getPresetName();
    if (name.isEmpty())
        name = "untitled";

    // An auditioned sound is not the preset it is named after: it gets a name of its own.
    if (askForName || auditionedPresetName.has_value())
    {
        askForPresetName (folder, auditionedPresetName.value_or (name));
        return;
    }

    if (const auto ownFile = presetfiles::sourceFileIn (folder, processor.getPresetSource()); ownFile != juce::File())
        writeAfterAskingIfChanged (ownFile, name);
    else
        writeAfterAskingToReplace (presetfiles::presetFileNamed (folder, name), name);
}

void Editor::writeAfterAskingToReplace (const juce::File& file, const juce::String& name)
{
    if (!file.existsAsFile())
    {
        writeUserPresetFile (file, name);
        return;
    }

    juce::Component::SafePointer<Editor> safeThis (this);
    askToReplace (presetfiles::replaceQuestion (file), [safeThis, file, name] (bool replace)
                  {
                      if (safeThis != nullptr && replace)
                          safeThis->writeUserPresetFile (file, name); });
}

void Editor::writeAfterAskingIfChanged (const juce::File& file, const juce::String& name)
{
    if (!presetfiles::changedOnDisk (processor, file))
    {
        writeUserPresetFile (file, name);
        return;
    }

    juce::Component::SafePointer<Editor> safeThis (this);
    askToReplace (presetfiles::changedOnDiskQuestion (file), [safeThis, file, name] (bool replace)
                  {
                      if (safeThis != nullptr && replace)
                          safeThis->writeUserPresetFile (file, name); });
}

void Editor::askForPresetName (const juce::File& folder, const juce::String& suggestedName)
{
    juce::Component::SafePointer<Editor> safeThis (this);
    auto onNamed = [safeThis, folder] (const juce::String& typed)
    {
        if (safeThis != nullptr && typed.isNotEmpty())
            safeThis->writeAfterAskingToReplace (presetfiles::presetFileNamed (folder, typed), typed);
    };

    if (const auto& answer = presetfiles::nameQuestionFunction())
    {
        answer (suggestedName, std::move (onNamed));
        return;
    }

    auto dialog = std::make_unique<juce::AlertWindow> ("Save preset", "Name your preset", juce::MessageBoxIconType::NoIcon, this);
    dialog->addTextEditor ("name", suggestedName, "Preset name:", false);
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    showPresetDialog (std::move (dialog), [onNamed] (juce::AlertWindow& closed, int result)
                      { onNamed (result == 1 ? closed.getTextEditorContents ("name").trim() : juce::String()); });
}

void Editor::askToReplace (const juce::String& question, std::function<void (bool)> onAnswer)
{
    if (const auto& answer = presetfiles::replaceQuestionFunction())
    {
        answer (question, std::move (onAnswer));
        return;
    }

    // Replace has no key of its own: a second Return after naming the preset must not replace a
    // file unasked. Cancel is the default: it holds the focus, so Return cancels (a Return
    // shortcut of its own would also fire while Tab has moved the focus to Replace); Escape
    // cancels too.
    auto dialog = std::make_unique<juce::AlertWindow> ("Save preset", question, juce::MessageBoxIconType::NoIcon, this);
    dialog->addButton ("Replace", 1);
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    auto* shown = dialog.get();
    showPresetDialog (std::move (dialog), [onAnswer] (juce::AlertWindow&, int result)
                      { onAnswer (result == 1); });
    makeDefaultButton (*shown, "Cancel");
}

void Editor::showPresetDialog (std::unique_ptr<juce::AlertWindow> dialog, std::function<void (juce::AlertWindow&, int)> onClosed)
{
    presetDialog = std::move (dialog);
    auto* shown = presetDialog.get();

    // The dialog may close after the editor is gone (the editor deletes it, which ends it with
    // result 0 later): then nothing is touched.
    juce::Component::SafePointer<Editor> safeThis (this);
    shown->enterModalState (true,
                            juce::ModalCallbackFunction::create ([safeThis, shown, onClosed] (int result)
                                                                 {
                                                                     if (safeThis == nullptr || safeThis->presetDialog.get() != shown)
                                                                         return;

                                                                     // Kept until the handler is done with it; the handler may open the next dialog.
                                                                     const auto finished = std::move (safeThis->presetDialog);
                                                                     onClosed (*shown, result); }),
                            false);
}

void Editor::onPresetAuditioned (const juce::String& presetId)
{
    const auto* entry = catalogue.findByXml (presetId);
    auditionedPresetName = entry != nullptr ? entry->displayName : presetId;
}

void Editor::loadPresetFromFile()
{
    const auto folder = userPresetFolder();
    presetfiles::openUserFolder (folder);

    juce::Component::SafePointer<Editor> safeThis (this);
    presetfiles::choosePresetFile (folder, [safeThis] (const juce::File& chosen)
                                   {
                                       if (safeThis != nullptr && chosen != juce::File())
                                           safeThis->loadUserPresetFile (chosen); });
}

bool Editor::loadUserPresetFile (const juce::File& chosenFile)
{
    if (const auto loaded = presetfiles::loadUserPreset (processor, chosenFile); loaded.failed())
    {
        showNotice (loaded.getErrorMessage());
        return false;
    }
    auditionedPresetName.reset();
    refreshPresetDisplay();
    return true;
}

void Editor::revealUserPresetFolder()
{
    const auto folder = userPresetFolder();
    if (folder.createDirectory().failed())
    {
        showNotice ("Preset folder " + folder.getFullPathName() + " cannot be created");
        return;
    }
    presetfiles::openUserFolder (folder);
    presetfiles::revealFolder (folder);
}

void Editor::loadFactoryPreset (int index)
{
    const auto entries = catalogue.allEntries();
    if (entries.empty())
        return;

    // No wrap-around: stepping past either end reloads the end preset.
    const auto position = juce::jlimit (1, static_cast<int> (entries.size()), index);
    const auto& entry = *entries[static_cast<size_t> (position - 1)];
    presetIndex = position;

    // A preset that cannot be applied keeps the sound and its name; the position still moves so
    // that the arrows step past it.
    if (const auto applied = presetfiles::applyFactoryPreset (processor, entry); applied.failed())
        showNotice (applied.getErrorMessage());
    else
        auditionedPresetName.reset();

    refreshPresetDisplay();
}

void Editor::onFactoryPresetLoaded (const juce::String& presetId)
{
    selectPresetByXmlName (presetId);

    const auto* entry = catalogue.findByXml (presetId);
    processor.setPresetNameAndSource (entry != nullptr ? entry->displayName : juce::String(), "factory:" + presetId);
    auditionedPresetName.reset();
    refreshPresetDisplay();
}

} // namespace kestrix::ui
