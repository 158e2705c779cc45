#include "SettingsStore.h"

#include "ui/files/RegularFileReader.h"
#include "ui/files/WholeFileWriter.h"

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

// Far more copies than anyone keeps by choice: past them, the unreadable file stays where it is.
constexpr int maxKeptAsideCopies = 1000;

// "<name>.unreadable" for the first copy kept aside, then "<name>.unreadable-2", "-3", ...
juce::String keptAsideName (const juce::File& file, int copy)
{
    const auto name = file.getFileName() + ".unreadable";
    return copy == 1 ? name : name + "-" + juce::String (copy);
}

SettingsMap toMap (const juce::StringPairArray& keys)
{
    SettingsMap map;
    for (int i = 0; i < keys.size(); ++i)
        map.insert_or_assign (keys.getAllKeys()[i], keys.getAllValues()[i]);
    return map;
}

} // namespace

SettingsStore::SettingsStore (const juce::File& settingsFile)
    : juce::PropertiesFile (juce::File(), storeOptions())
    , file (settingsFile)
{
    const juce::ScopedLock storeLock (getLock());
    removeLeftoverTemporariesBesideFile();
    takeIn (readSettingsFile (file));
}

SettingsStore::~SettingsStore()
{
    saveIfNeeded();
}

void SettingsStore::mergeFromDisk()
{
    const juce::ScopedLock storeLock (getLock());

    if (stampOf (file) != lastStamp)
        takeIn (readSettingsFile (file));
}

bool SettingsStore::save()
{
    const juce::ScopedLock storeLock (getLock());
    mergeFromDisk();

    const auto written = writeToDisk();
    unsaved = written.failed();

    // Once per run of failures: every later change would say the same.
    if (written.failed() && !lastWriteFailed)
        notices.add ("Settings cannot be saved: " + written.getErrorMessage());

    lastWriteFailed = written.failed();
    return written.wasOk();
}

bool SettingsStore::saveIfNeeded()
{
    const juce::ScopedLock storeLock (getLock());
    return !unsaved || save();
}

juce::String SettingsStore::takeNotice()
{
    const juce::ScopedLock storeLock (getLock());

    if (notices.isEmpty())
        return {};

    const auto notice = notices[0];
    notices.remove (0);
    return notice;
}

void SettingsStore::propertyChanged()
{
    const juce::ScopedLock storeLock (getLock());
    unsaved = true;
    save();
    sendChangeMessage();
}

void SettingsStore::takeIn (SettingsRead read)
{
    lastStamp = read.stamp;
    unreadableOnDisk = read.outcome == SettingsRead::Outcome::unreadable;

    // Without a settings document there is nothing to take in: the keys in memory stand.
    if (read.outcome != SettingsRead::Outcome::document)
        return;

    // The keys this process changed or removed since the last document win; every other key
    // takes the file's value.
    const auto inMemory = toMap (getAllProperties());
    auto merged = read.keys;

    for (const auto& [key, value] : inMemory)
        if (const auto before = synced.find (key); before == synced.end() || before->second != value)
            merged.insert_or_assign (key, value);

    for (const auto& entry : synced)
        if (inMemory.count (entry.first) == 0)
            merged.erase (entry.first);

    synced = std::move (read.keys);
    replaceKeysInMemory (merged);
}

juce::Result SettingsStore::writeToDisk()
{
    const auto folder = file.getParentDirectory();
    if (folder.createDirectory().failed())
        return juce::Result::fail ("its folder " + folder.getFullPathName() + " cannot be created");

    if (unreadableOnDisk)
        if (auto kept = keepUnreadableFileAside(); kept.failed())
            return kept;

    const auto bytes = settingsFileBytes (getAllProperties());
    if (auto replaced = files::replaceFileWhole (file, bytes.getData(), bytes.getSize()); replaced.failed())
        return replaced;

    lastStamp = stampOf (file);
    synced = toMap (getAllProperties());
    return juce::Result::ok();
}

juce::Result SettingsStore::keepUnreadableFileAside()
{
    // Gone since it was read (another store kept it aside): nothing is left to keep.
    if (!file.exists())
    {
        unreadableOnDisk = false;
        return juce::Result::ok();
    }

    // A linked file is kept aside beside its target, so the link stays for the next write to fill.
    juce::File onDisk;
    if (auto followed = files::followLinks (file, onDisk); followed.failed())
        return juce::Result::fail ("the unreadable file cannot be kept aside (" + followed.getErrorMessage() + ")");

    // What a link leads to outside our keeping (a device, a pipe) stays where it is.
    if (file.isSymbolicLink() && !files::isRegularFile (onDisk))
        return juce::Result::fail ("it links to " + onDisk.getFullPathName() + ", which is not a regular file");

    // An older copy is a user's file too (a hand edit with one typo, say): the new one takes
    // the first free name, and the rename never replaces what took a name meanwhile.
    for (int copy = 1; copy <= maxKeptAsideCopies; ++copy)
    {
        const auto aside = onDisk.getSiblingFile (keptAsideName (onDisk, copy));
        const auto renamed = files::renameWithoutReplacing (onDisk, aside);
        if (renamed.wasOk())
        {
            unreadableOnDisk = false;
            lastStamp = {};
            notices.add ("Settings could not be read: the file was kept as " + aside.getFileName());
            return juce::Result::ok();
        }
        if (aside.exists() || aside.isSymbolicLink())
            continue;
        return juce::Result::fail ("the unreadable file cannot be kept aside (" + renamed.getErrorMessage() + ")");
    }
    return juce::Result::fail ("the unreadable file cannot be kept aside (" + juce::String (maxKeptAsideCopies) + " copies are kept already)");
}

void SettingsStore::removeLeftoverTemporariesBesideFile() const
{
    files::removeLeftoverTemporaries (file.getParentDirectory());

    // A linked file's temporaries lie beside the file that the link finally names.
    juce::File onDisk;
    if (files::followLinks (file, onDisk).wasOk() && onDisk.getParentDirectory() != file.getParentDirectory())
        files::removeLeftoverTemporaries (onDisk.getParentDirectory());
}

void SettingsStore::replaceKeysInMemory (const SettingsMap& keys)
{
    // addMap takes the keys in one pass; set() would search every key for each.
    juce::StringPairArray fresh (getAllProperties().getIgnoresCase());
    fresh.addMap (keys);
    getAllProperties() = fresh;
}

//==============================================================================
namespace
{

// Deleted with the framework's other shutdown objects, so the store never outlives the message
// manager its timer and change broadcaster belong to.
struct StoreHolder : private juce::DeletedAtShutdown
{
    explicit StoreHolder (const juce::File& file)
        : store (file)
    {
    }
    ~StoreHolder() override;

    SettingsStore store;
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

} // namespace

SettingsStore& sharedStore()
{
    const std::lock_guard<std::mutex> lock (storeMutex);

    if (holder == nullptr)
        holder = new StoreHolder (userApplicationDataFolder().getChildFile ("Kestrix").getChildFile ("Kestrix.settings"));

    return holder->store;
}

void writeValue (const juce::String& key, const juce::var& value)
{
    auto& store = sharedStore();
    const juce::ScopedLock storeLock (store.getLock());
    store.mergeFromDisk();
    store.setValue (key, value);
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
