/*
 * Saves, loads and steps through presets for the editor, and asks the save flow's questions.
 * saveCurrentPreset takes one of three paths: a naming dialog, a check on the preset's own file,
 * or a check for an existing file of the chosen name; each ends in writeUserPresetFile. Questions
 * go through showPresetDialog, which owns one AlertWindow at a time in presetDialog, unless
 * presetfiles supplies a question function that answers instead. A successful write or load clears
 * auditionedPresetName and refreshes the header; a failure shows its message through showNotice.
 * Callbacks that may run after the editor is gone hold a SafePointer and do nothing once it is
 * null.
 */
#include "editor/Editor.h"
#include "editor/UserPresetFiles.h"

#include "ui/files/ReplaceQuestion.h"
#include "ui/settings/SettingsStore.h"

namespace kestrix::ui
{

juce::File Editor::userPresetFolder()
{
    // A folder named User inside the application data folder; this call does not create it.
    return settings::applicationDataFolder().getChildFile ("User");
}

bool Editor::writeUserPreset (const juce::File& presetFolder, const juce::String& name)
{
    // Writes at once, without the replace or changed-on-disk questions of saveCurrentPreset.
    return writeUserPresetFile (presetfiles::presetFileNamed (presetFolder, name), name);
}

bool Editor::writeUserPresetFile (const juce::File& file, const juce::String& name)
{
    // On failure nothing else changes: the auditioned name stays, so the next save still asks for
    // a name.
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

    // An empty preset name falls back to untitled, which becomes both the suggestion and the file
    // stem.
    auto name = processor.getPresetName();
    if (name.isEmpty())
        name = "untitled";

    // An auditioned sound is not the preset it is named after: it gets a name of its own.
    if (askForName || auditionedPresetName.has_value())
    {
        // The auditioned preset's display name, when set, is suggested instead of the processor's
        // name.
        askForPresetName (folder, auditionedPresetName.value_or (name));
        return;
    }

    // A preset whose source is a file in the user folder is saved back over that file, asking
    // first only when changedOnDisk reports a change. Any other preset goes to the file named
    // after it and asks before replacing one that exists. A default File means no own file was
    // found.
    if (const auto ownFile = presetfiles::sourceFileIn (folder, processor.getPresetSource()); ownFile != juce::File())
        writeAfterAskingIfChanged (ownFile, name);
    else
        writeAfterAskingToReplace (presetfiles::presetFileNamed (folder, name), name);
}

void Editor::writeAfterAskingToReplace (const juce::File& file, const juce::String& name)
{
    if (!file.existsAsFile())
    {
        // A file that does not exist yet is written without a question.
        writeUserPresetFile (file, name);
        return;
    }

    juce::Component::SafePointer<Editor> safeThis (this);
    askToReplace (presetfiles::replaceQuestion (file), [safeThis, file, name] (bool replace)
                  {
                      // The answer may come after the editor is deleted; the write happens only if
                      // it still exists and the answer was replace.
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
        // An empty name, typed or from Cancel, writes nothing. A typed name still goes through the
        // replace question, since it may name an existing file.
        if (safeThis != nullptr && typed.isNotEmpty())
            safeThis->writeAfterAskingToReplace (presetfiles::presetFileNamed (folder, typed), typed);
    };

    // A name question function, when set, is asked instead of the dialog and gets the same
    // callback.
    if (const auto& answer = presetfiles::nameQuestionFunction())
    {
        answer (suggestedName, std::move (onNamed));
        return;
    }

    auto dialog = std::make_unique<juce::AlertWindow> ("Save preset", "Name your preset", juce::MessageBoxIconType::NoIcon, this);
    dialog->addTextEditor ("name", suggestedName, "Preset name:", false);
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // Typing replaces the suggested name at once: the field opens focused, its text selected.
    files::putFirstInFocusOrder (*dialog, *dialog->getTextEditor ("name"));
    dialog->getTextEditor ("name")->addKeyListener (&dialogShortcuts);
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

    // Only the result files::replaceTheFile counts as yes; Cancel and a deleted dialog both mean
    // no.
    showPresetDialog (files::makeReplaceQuestion ("Save preset", question, this), [onAnswer] (juce::AlertWindow&, int result)
                      { onAnswer (result == files::replaceTheFile); });
}

void Editor::showPresetDialog (std::unique_ptr<juce::AlertWindow> dialog, std::function<void (juce::AlertWindow&, int)> onClosed)
{
    // Drawn by the editor's look and feel, so that the button holding the focus shows its ring.
    dialog->setLookAndFeel (&lookAndFeel);
    // A dialog still open here is replaced and so deleted; its callback then finds presetDialog
    // pointing elsewhere and returns.
    presetDialog = std::move (dialog);
    auto* shown = presetDialog.get();
    // Taken before enterModalState moves the focus into the dialog, while the user's control still
    // holds it.
    const auto focusAfterwards = focusToReturnTo();

    // The dialog may close after the editor is gone (the editor deletes it, which ends it with
    // result 0 later): then nothing is touched.
    juce::Component::SafePointer<Editor> safeThis (this);
    // The last argument is false: the dialog is not deleted on dismissal, because presetDialog
    // owns it.
    shown->enterModalState (true,
                            juce::ModalCallbackFunction::create ([safeThis, shown, onClosed, focusAfterwards] (int result)
                                                                 {
                                                                     if (safeThis == nullptr || safeThis->presetDialog.get() != shown)
                                                                         return;

                                                                     // Kept until the handler is done with it; the handler may open the next dialog.
                                                                     const auto finished = std::move (safeThis->presetDialog);
                                                                     onClosed (*shown, result);

                                                                     // Focus goes back only when the handler opened no
                                                                     // further dialog; otherwise the new dialog keeps it.
                                                                     // safeThis is checked again after the handler has
                                                                     // run.
                                                                     if (safeThis != nullptr && safeThis->presetDialog == nullptr)
                                                                         safeThis->returnFocusTo (focusAfterwards); }),
                            false);
}

void Editor::onPresetAuditioned (const juce::String& presetId)
{
    const auto* entry = catalogue.findByXml (presetId);
    // An id missing from the catalogue stands as its own name.
    auditionedPresetName = entry != nullptr ? entry->displayName : presetId;
}

void Editor::loadPresetFromFile()
{
    const auto folder = userPresetFolder();
    presetfiles::openUserFolder (folder);

    juce::Component::SafePointer<Editor> safeThis (this);
    presetfiles::choosePresetFile (folder, presetChooser, [safeThis, focusAfterwards = focusToReturnTo()] (const juce::File& chosen)
                                   {
                                       if (safeThis == nullptr)
                                           return;
                                       // Focus is restored for a cancelled choice too; a default
                                       // File means nothing was chosen.
                                       safeThis->returnFocusTo (focusAfterwards);
                                       if (chosen != juce::File())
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
    // createDirectory succeeds for a folder that already exists, so only a folder that cannot be
    // made stops here.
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

    // No wrap-around: a step past either end loads nothing and keeps the sound as it is.
    if (index < 1 || index > static_cast<int> (entries.size()))
        return;

    // index is 1-based: index 3 loads entries[2].
    const auto& entry = *entries[static_cast<size_t> (index - 1)];
    presetIndex = index;

    // A preset that cannot be applied keeps the sound and its name; the position still moves so
    // that the arrows step past it.
    if (const auto applied = presetfiles::applyFactoryPreset (processor, entry); applied.failed())
        showNotice (applied.getErrorMessage());
    else
        auditionedPresetName.reset();

    // Refreshed whether or not the preset applied, so the header follows the new position.
    refreshPresetDisplay();
}

void Editor::onFactoryPresetLoaded (const juce::String& presetId)
{
    // The position moves to the loaded preset first. The processor is then named with the
    // catalogue's display name and given the source "factory:" plus the id; an id not in the
    // catalogue gives an empty name.
    selectPresetByXmlName (presetId);

    const auto* entry = catalogue.findByXml (presetId);
    processor.setPresetNameAndSource (entry != nullptr ? entry->displayName : juce::String(), "factory:" + presetId);
    auditionedPresetName.reset();
    refreshPresetDisplay();
}

} // namespace kestrix::ui
