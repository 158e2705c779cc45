#include "editor/Editor.h"
#include "editor/UserPresetFiles.h"

#include "ui/settings/SettingsStore.h"

namespace kestrix::ui
{

juce::File Editor::userPresetFolder()
{
    return settings::applicationDataFolder().getChildFile ("User");
}

bool Editor::writeUserPreset (const juce::File& presetFolder, const juce::String& name)
{
    if (const auto saved = presetfiles::saveUserPreset (processor, presetFolder, name); saved.failed())
    {
        showNotice (saved.getErrorMessage());
        return false;
    }
    refreshPresetDisplay();
    return true;
}

void Editor::saveCurrentPreset (bool askForName)
{
    const auto folder = userPresetFolder();
    folder.createDirectory();

    auto name = processor.getPresetName();
    if (name.isEmpty())
        name = "untitled";

    if (!askForName)
    {
        writeUserPreset (folder, name);
        return;
    }

    presetNameDialog = std::make_unique<juce::AlertWindow> ("Save preset", "Name your preset", juce::MessageBoxIconType::NoIcon, this);
    auto* dialog = presetNameDialog.get();
    dialog->addTextEditor ("name", name, "Preset name:", false);
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The dialog may close after the editor is gone (the editor deletes it, which ends it with
    // result 0 later): then nothing is touched.
    juce::Component::SafePointer<Editor> safeThis (this);
    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create ([safeThis, dialog, folder] (int result)
                                                                  {
                                                                      if (safeThis == nullptr || safeThis->presetNameDialog.get() != dialog)
                                                                          return;

                                                                      const auto typed = dialog->getTextEditorContents ("name").trim();
                                                                      const auto finished = std::move (safeThis->presetNameDialog);
                                                                      if (result == 1 && typed.isNotEmpty())
                                                                          safeThis->writeUserPreset (folder, typed); }),
                             false);
}

void Editor::loadPresetFromFile()
{
    const auto folder = userPresetFolder();
    folder.createDirectory();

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

    refreshPresetDisplay();
}

void Editor::onFactoryPresetLoaded (const juce::String& presetId)
{
    selectPresetByXmlName (presetId);

    const auto* entry = catalogue.findByXml (presetId);
    processor.setPresetNameAndSource (entry != nullptr ? entry->displayName : juce::String(), "factory:" + presetId);
    refreshPresetDisplay();
}

} // namespace kestrix::ui
