/*
 * Finds the themes folder under the application data folder and, on the call that creates it,
 * writes the theme template into it. Every call then clears leftover temporary files from the
 * folder.
 */
#include "editor/workflow/ThemesFolder.h"

#include "ui/files/WholeFileWriter.h"
#include "ui/settings/SettingsStore.h"
#include "ui/theme/ThemeJson.h"

namespace kestrix::ui::workflow
{

juce::File themesFolder()
{
    return settings::applicationDataFolder().getChildFile ("Themes");
}

juce::File prepareThemesFolder (const std::function<void (const juce::String& notice)>& onFailure)
{
    const auto folder = themesFolder();

    // The template is written only when this call made the folder, so a template deleted from an
    // existing folder stays deleted.
    if (!folder.isDirectory() && folder.createDirectory())
    {
        // Reducing CRLF to LF first keeps existing CRLF pairs from becoming CR CR LF.
        const auto text = theme::themeTemplateText().replace ("\r\n", "\n").replace ("\n", "\r\n");
        const auto file = folder.getChildFile (theme::themeTemplateFileName);
        if (const auto written = files::replaceFileWhole (file, text); written.failed() && onFailure)
            onFailure ("Theme template not written: " + written.getErrorMessage() + " (" + file.getFileName() + ")");
    }

    files::removeLeftoverTemporaries (folder);
    return folder;
}

} // namespace kestrix::ui::workflow
