#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The one settings file of the process: the editor, the preset browser and the standalone
// program's window all read and write it through the same object, so that a save never writes
// back an older copy of another writer's keys. The file is also shared with other processes
// (a host running the plug-in beside the standalone program): every change reloads the file
// first and lays only this process's own changes over what is on disk.
namespace kestrix::ui::settings
{

// The process-wide store, created on first use in applicationDataFolder() + "Kestrix.settings".
juce::PropertiesFile& sharedStore();

// Reloads the file, sets the key and saves at once.
void writeValue (const juce::String& key, const juce::var& value);

// The user's application-data folder + "Kestrix"; user presets live in its "User" subfolder,
// themes in "Themes".
juce::File applicationDataFolder();

// Moves the store and the application-data folder under `folder` (which stands in for the user's
// application-data folder). For tests: call it before first use or between tests, while nothing
// holds a reference to the store.
void redirectForTests (const juce::File& folder);

} // namespace kestrix::ui::settings
