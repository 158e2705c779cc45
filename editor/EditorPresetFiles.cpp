#include "editor/Editor.h"

#include "ui/settings/SettingsStore.h"

namespace kestrix::ui
{

juce::String sanitisePresetFileName (const juce::String& name)
{
    const auto trimmed = name.trim();

    if (trimmed.isEmpty())
        return "preset";

    juce::String stem;

    for (auto character : trimmed)
    {
        const bool keep = juce::CharacterFunctions::isLetterOrDigit (character) || character == ' '
                          || character == '-' || character == '.' || character == '_';
        stem += keep ? character : juce::juce_wchar ('_');
    }

    return stem;
}

juce::File Editor::userPresetFolder()
{
    return settings::applicationDataFolder().getChildFile ("User");
}

void Editor::writeUserPreset (const juce::File&, const juce::String&)
{
}

void Editor::saveCurrentPreset (bool)
{
}

void Editor::loadPresetFromFile()
{
}

void Editor::loadUserPresetFile (const juce::File&)
{
}

void Editor::revealUserPresetFolder()
{
    auto folder = userPresetFolder();

    if (folder.createDirectory())
        folder.revealToUser();
}

void Editor::loadFactoryPreset (int index)
{
    const auto entries = catalogue.allEntries();

    if (entries.empty())
        return;

    const auto position = juce::jlimit (1, static_cast<int> (entries.size()), index);
    const auto& entry = *entries[static_cast<size_t> (position - 1)];
    presetIndex = position;

    if (! entry.available)
    {
        processor.setPresetNameAndSource ({}, {});
        refreshPresetDisplay();
        return;
    }

    if (auto xml = presets::getEmbeddedPresetXml (entry.xml.toRawUTF8()))
        processor.applyPresetXml (*xml);

    processor.setPresetNameAndSource (entry.displayName, "factory:" + entry.xml);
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
