#include "editor/Editor.h"

#include "ui/settings/SettingsStore.h"
#include "ui/theme/BuiltInThemes.h"
#include "ui/theme/ThemeJson.h"
#include "ui/theme/ThemeWalk.h"

namespace kestrix::ui
{
namespace
{
namespace store = kestrix::ui::settings;

// The "Themes" folder, created with the template on first use; an existing folder is left
// as it is, even without its template.
juce::File preparedThemesFolder()
{
    const auto folder = store::applicationDataFolder().getChildFile ("Themes");

    if (!folder.isDirectory() && folder.createDirectory())
        folder.getChildFile (theme::themeTemplateFileName).replaceWithText (theme::themeTemplateText(), false, false, "\r\n");

    return folder;
}
} // namespace

void Editor::showWorkflowMenu()
{
    juce::PopupMenu menu;
    menu.addItem ("Open matrix", [safeThis = SafePointer<Editor> (this)]
                  {
                      if (safeThis != nullptr)
                          safeThis->showView (View::Matrix); });
    menu.addItem ("Open browser", [safeThis = SafePointer<Editor> (this)]
                  {
                      if (safeThis != nullptr)
                          safeThis->showView (View::Browse); });

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&header.getWorkflowButton()));
}

void Editor::captureSnapshot (Snapshot which)
{
    (which == Snapshot::A ? snapshotA : snapshotB) = processor.parameters.copyState();
}

void Editor::recallSnapshot (Snapshot which)
{
    const auto& snapshot = which == Snapshot::A ? snapshotA : snapshotB;

    if (!snapshot.isValid())
        return;

    processor.parameters.replaceState (snapshot.createCopy());
    refreshPresetDisplay();
}

void Editor::morphSnapshots (float)
{
}

void Editor::randomiseGroup (const juce::String&)
{
}

void Editor::randomiseChoice (const juce::String&)
{
}

void Editor::applyMacro (int index, float value, widgets::StatusFooter::MacroGesture)
{
    if (index >= 0 && index < static_cast<int> (macroValues.size()))
        macroValues[static_cast<size_t> (index)] = juce::jlimit (0.0f, 1.0f, value);
}

void Editor::chooseBuiltInTheme (const juce::String& themeId)
{
    auto chosen = themeId;

    if (!theme::applyBuiltInTheme (chosen))
    {
        chosen = theme::darkThemeId;
        theme::applyBuiltInTheme (chosen);
    }

    theme::syncLibraryTheme();
    setTheme (chosen, {});
    theme::applyThemeToTree (content);
    repaint();
}

void Editor::chooseThemeJson()
{
    auto chooser = std::make_shared<juce::FileChooser> ("Import Kestrix theme", preparedThemesFolder(), "*.json", true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safeThis = SafePointer<Editor> (this), chooser] (const juce::FileChooser& result)
                          {
                              const auto file = result.getResult();

                              if (safeThis != nullptr && file != juce::File())
                                  safeThis->applyThemeFile (file);
                          });
}

void Editor::applyThemeFile (const juce::File& file)
{
    if (!file.existsAsFile())
        return;

    juce::String error;

    if (!theme::parseThemeJsonFile (file, &error))
    {
        showNotice ("Theme not imported: " + error);
        return;
    }

    theme::syncLibraryTheme();
    setTheme (theme::customThemeId, file.loadFileAsString());
    theme::applyThemeToTree (content);
    repaint();
}

void Editor::revealThemesFolder()
{
    preparedThemesFolder().revealToUser();
}

void Editor::setTheme (const juce::String& themeId, const juce::String& themeJson)
{
    themeName = themeId;

    if (settings != nullptr)
    {
        store::writeValue ("themeName", themeName);

        if (themeJson.isNotEmpty())
            store::writeValue ("themeJson", themeJson);
    }

    settingsPanel.setCurrentTheme (themeName);
}

} // namespace kestrix::ui
