#include "SettingsStore.h"

#include <juce_events/juce_events.h>

#include <mutex>

namespace kestrix::ui::settings
{
namespace
{

juce::PropertiesFile::Options storeOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Kestrix";
    options.filenameSuffix = "settings";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 0;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

juce::StringPairArray readFromDisk (const juce::File& file)
{
    auto options = storeOptions();
    options.doNotSave = true;
    juce::PropertiesFile onDisk (file, options);
    return onDisk.getAllProperties();
}

// A properties file that merges with the file on disk before each save: the keys this process
// changed since its last load or save win, every other key takes the value on disk. Every
// writer goes through propertyChanged (setValue, removeValue, clear), so the framework's own
// writers get the same treatment as ours.
class MergingPropertiesFile : public juce::PropertiesFile
{
public:
    explicit MergingPropertiesFile (const juce::File& settingsFile)
        : juce::PropertiesFile (settingsFile, storeOptions())
        , synced (getAllProperties())
    {
    }

    ~MergingPropertiesFile() override
    {
        // A change made while saving was off would otherwise be written back unmerged by the
        // base destructor.
        if (needsToBeSaved())
            mergeAndSave();
    }

    // Takes in what other processes wrote, keeping this process's unsaved changes.
    void mergeFromDisk()
    {
        const juce::ScopedLock storeLock (getLock());
        auto merged = readFromDisk (getFile());
        const auto& current = getAllProperties();

        for (auto& key : current.getAllKeys())
            if (!synced.containsKey (key) || synced[key] != current[key])
                merged.set (key, current[key]);

        for (auto& key : synced.getAllKeys())
            if (!current.containsKey (key))
                merged.remove (juce::StringRef (key));

        getAllProperties() = merged;
        synced = merged;
    }

protected:
    void propertyChanged() override
    {
        const juce::ScopedLock storeLock (getLock());
        mergeAndSave();
        sendChangeMessage();
    }

private:
    void mergeAndSave()
    {
        mergeFromDisk();
        setNeedsToBeSaved (true);
        save();
    }

    juce::StringPairArray synced;
};

// Deleted with the framework's other shutdown objects, so the store never outlives the message
// manager its timer and change broadcaster belong to.
struct StoreHolder : private juce::DeletedAtShutdown
{
    explicit StoreHolder (const juce::File& file)
        : store (file)
    {
    }
    ~StoreHolder() override;

    MergingPropertiesFile store;
};

std::mutex storeMutex;
StoreHolder* holder = nullptr;
juce::File redirectedFolder;

StoreHolder::~StoreHolder()
{
    if (holder == this)
        holder = nullptr;
}

juce::File userApplicationDataFolder()
{
    if (redirectedFolder != juce::File())
        return redirectedFolder;

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

MergingPropertiesFile& store()
{
    const std::lock_guard<std::mutex> lock (storeMutex);

    if (holder == nullptr)
        holder = new StoreHolder (userApplicationDataFolder().getChildFile ("Kestrix").getChildFile ("Kestrix.settings"));

    return holder->store;
}

} // namespace

juce::PropertiesFile& sharedStore()
{
    return store();
}

void writeValue (const juce::String& key, const juce::var& value)
{
    auto& file = store();
    const juce::ScopedLock storeLock (file.getLock());
    file.mergeFromDisk();
    file.setValue (key, value);
}

juce::File applicationDataFolder()
{
    const std::lock_guard<std::mutex> lock (storeMutex);
    return userApplicationDataFolder().getChildFile ("Kestrix");
}

void redirectForTests (const juce::File& folder)
{
    const std::lock_guard<std::mutex> lock (storeMutex);
    delete holder;
    holder = nullptr;
    redirectedFolder = folder;
}

} // namespace kestrix::ui::settings
