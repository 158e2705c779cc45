#pragma once

#include "ui/settings/SettingsFile.h"

#include <juce_data_structures/juce_data_structures.h>

// The one settings file of the process: the editor, the preset browser and the standalone
// program's window all read and write it through the same object, so that a save never writes
// back an older copy of another writer's keys. The file is also shared with other processes
// (a host running the plug-in beside the standalone program): before each write the store takes
// in what the file holds when it changed on disk, and lays only this process's own changes over
// it.
namespace kestrix::ui::settings
{

// A properties file that never loses a key it holds:
// - it takes in another process's keys only from a read that gave a settings document; after a
//   missing, damaged or oversized file the keys in memory stand, and the whole set is written;
// - an unreadable file is kept beside the settings file before the first write over it, as
//   "<name>.unreadable", or "<name>.unreadable-2", "-3", ... when older copies are kept there;
// - every write replaces the file whole or not at all; a failed write keeps the change in
//   memory and is tried again at the next change, at saveIfNeeded and on destruction.
// What the user should hear of (a file kept aside, settings that cannot be saved) is held as a
// notice until someone takes it.
//
// The framework's own file member is left empty, so that its save (which does not notice a
// short write) can never touch the file: getFile, save and saveIfNeeded below stand in for the
// framework's functions of the same names.
class SettingsStore : public juce::PropertiesFile
{
public:
    explicit SettingsStore (const juce::File& settingsFile);
    ~SettingsStore() override;

    [[nodiscard]] const juce::File& getFile() const noexcept { return file; }

    // Takes in what other processes wrote, keeping this process's changes that are not on disk
    // yet; reads the file only when it changed since this store last read or wrote it.
    void mergeFromDisk();

    // Merges and writes every key now. False when the file could not be written: the keys stay
    // in memory and a notice says why.
    bool save();

    // Writes when a change is not on disk yet (after a failed write).
    bool saveIfNeeded();

    // The oldest notice for the user, given out once; empty when there is none.
    [[nodiscard]] juce::String takeNotice();

protected:
    void propertyChanged() override;

private:
    void takeIn (SettingsRead read);
    [[nodiscard]] juce::Result writeToDisk();
    [[nodiscard]] juce::Result keepUnreadableFileAside();
    void removeLeftoverTemporariesBesideFile() const;
    void replaceKeysInMemory (const SettingsMap& keys);

    const juce::File file;
    FileStamp lastStamp;           // the file as this store last read or wrote it
    SettingsMap synced;            // the keys of the last settings document read or written
    bool unreadableOnDisk = false; // the file at lastStamp is no settings document, and not kept aside yet
    bool unsaved = false;
    bool lastWriteFailed = false;
    juce::StringArray notices;

    JUCE_DECLARE_NON_COPYABLE (SettingsStore)
};

// The process-wide store, created on first use in applicationDataFolder() + "Kestrix.settings".
SettingsStore& sharedStore();

// Takes in the file's changes, sets the key and saves at once.
void writeValue (const juce::String& key, const juce::var& value);

// The user's application-data folder + "Kestrix"; user presets live in its "User" subfolder,
// themes in "Themes".
juce::File applicationDataFolder();

// Moves the store and the application-data folder under `folder` (which stands in for the user's
// application-data folder). For tests: call it before first use or between tests, while nothing
// holds a reference to the store.
void redirectForTests (const juce::File& folder);

} // namespace kestrix::ui::settings
