#include "editor/workflow/ThemesFolder.h"

#include "ui/settings/SettingsStore.h"
#include "ui/theme/ThemeJson.h"

namespace kestrix::ui::workflow
{

juce::File themesFolder()
{
    return settings::applicationDataFolder().getChildFile ("Themes");
}

juce::File prepareThemesFolder()
{
    const auto folder = themesFolder();

    if (!folder.isDirectory() && folder.createDirectory())
        folder.getChildFile (theme::themeTemplateFileName)
            .replaceWithText (theme::themeTemplateText(), false, false, "\r\n");

    return folder;
}

} // namespace kestrix::ui::workflow
