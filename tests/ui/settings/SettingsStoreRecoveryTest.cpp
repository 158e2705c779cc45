#include "ui/files/WholeFileWriter.h"
#include "ui/settings/SettingsStore.h"

#include <gtest/gtest.h>

#include "support/HostileXml.h"
#include "support/NamedPipe.h"
#include "support/StreamThatStopsShort.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
namespace settings = kestrix::ui::settings;
namespace files = kestrix::ui::files;
using settings::SettingsStore;

// What the user had set before the file went wrong: a theme, tooltips off, a favourite and the
// standalone window's device setup (a value stored as XML).
const std::pair<const char*, const char*> earlierKeys[] {
    { "themeName", "velvetReactor" },
    { "showTooltips", "0" },
    { "fav_init_clean.xml", "1" },
    { "audioSetup", "<DEVICESETUP deviceType=\"ALSA\"/>" },
};

class SettingsStoreRecoveryTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        files::setStreamOpenerForTests ({});
        std::filesystem::remove_all (folder.getFile().getFullPathName().toStdString());
    }

    juce::File settingsFile() const { return folder.getFile().getChildFile ("Kestrix").getChildFile ("Kestrix.settings"); }
    juce::File keptAside() const { return settingsFile().getSiblingFile ("Kestrix.settings.unreadable"); }

    static void setEarlierKeys (SettingsStore& store)
    {
        for (const auto& [key, value] : earlierKeys)
            store.setValue (key, value);
    }

    // What a fresh reader (another process, or the next start) finds in the file.
    juce::StringPairArray onDisk() const
    {
        juce::PropertiesFile::Options options;
        options.doNotSave = true;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        return juce::PropertiesFile (settingsFile(), options).getAllProperties();
    }

    static void expectEarlierKeysIn (const juce::StringPairArray& keys, const char* where)
    {
        for (const auto& [key, value] : earlierKeys)
            EXPECT_EQ (keys.getValue (key, "(missing)"), value) << key << " " << where;
    }

    static juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    // Files beside the settings file other than the file kept aside: what a write must not leave.
    juce::Array<juce::File> strayFiles() const
    {
        auto all = settingsFile().getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false);
        all.removeFirstMatchingValue (settingsFile());
        all.removeFirstMatchingValue (keptAside());
        return all;
    }

    void removeEverything() const
    {
        std::filesystem::remove_all (settingsFile().getParentDirectory().getFullPathName().toStdString());
    }

    juce::TemporaryFile folder { "", juce::TemporaryFile::useHiddenFile };
};

// The process's file-creation mask for the scope, restored afterwards.
struct ScopedFileCreationMask
{
    explicit ScopedFileCreationMask (mode_t mask)
        : before (umask (mask))
    {
    }
    ~ScopedFileCreationMask() { umask (before); }

    const mode_t before;
};

juce::MemoryBlock randomBytes (int count)
{
    juce::Random random (25);
    juce::MemoryBlock bytes ((size_t) count);
    random.fillBitsRandomly (bytes.getData(), bytes.getSize());
    return bytes;
}

// A settings document, valid but bigger than any settings file of ours.
juce::String documentOverTheSizeCap()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"themeName\" val=\"" + juce::String::repeatedString ("x", (int) settings::maxSettingsFileBytes) + "\"/>\n</PROPERTIES>\n";
}

void cutInPlace (const juce::File& file, std::uintmax_t size)
{
    std::filesystem::resize_file (file.getFullPathName().toStdString(), size);
}

TEST_F (SettingsStoreRecoveryTest, EveryEarlierKeySurvivesWhateverIsOnDiskAtAChange)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> putOnDisk;
        bool unreadable;  // the bytes are kept aside
        bool fileInPlace; // a file, not a folder, stands at the settings path
    };
    const Case cases[] {
        { "garbage", [] (const juce::File& f)
          { f.replaceWithData (randomBytes (3000).getData(), 3000); },
          true, true },
        { "an empty file", [] (const juce::File& f)
          { f.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"); },
          true, true },
        { "0 bytes", [] (const juce::File& f)
          { cutInPlace (f, 0); },
          true, true },
        { "truncated XML", [] (const juce::File& f)
          { cutInPlace (f, 100); },
          true, true },
        { "XML of another root", [] (const juce::File& f)
          { f.replaceWithText ("<PARAMS><PARAM id=\"cutoff\" value=\"0.5\"/></PARAMS>"); },
          true, true },
        { "a directory", [] (const juce::File& f)
          { f.deleteFile(); f.createDirectory(); },
          false, false },
        { "a file over the size cap", [] (const juce::File& f)
          { f.replaceWithText (documentOverTheSizeCap()); },
          true, true },
        { "a file written by another store", [] (const juce::File& f)
          { SettingsStore (f).setValue ("fav_acid_line.xml", "1"); },
          false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        removeEverything();
        SettingsStore store (settingsFile());
        setEarlierKeys (store);

        c.putOnDisk (settingsFile());
        const auto damaged = bytesOf (settingsFile());
        store.setValue ("displayScale", "1.25");

        expectEarlierKeysIn (store.getAllProperties(), "in memory");
        EXPECT_EQ (store.getValue ("displayScale"), "1.25");

        if (c.fileInPlace)
        {
            EXPECT_EQ (store.takeNotice().contains ("kept as Kestrix.settings.unreadable"), c.unreadable);
        }
        else
        {
            // Nothing can be written until the folder goes; then everything is.
            EXPECT_TRUE (store.takeNotice().contains ("a folder stands where the file should be"));
            EXPECT_TRUE (settingsFile().isDirectory());
            ASSERT_TRUE (settingsFile().deleteRecursively());
            EXPECT_TRUE (store.saveIfNeeded());
        }

        const auto saved = onDisk();
        expectEarlierKeysIn (saved, "on disk");
        EXPECT_EQ (saved["displayScale"], "1.25");
        EXPECT_EQ (store.takeNotice(), juce::String());

        if (c.unreadable)
            // As text: the framework's comparison hands two empty blocks' null data to memcmp.
            EXPECT_EQ (bytesOf (keptAside()).toBase64Encoding(), damaged.toBase64Encoding());
        else
            EXPECT_FALSE (keptAside().exists());

        // A later change neither keeps the (now good) file aside nor loses the other store's key.
        store.setValue ("displayScale", "1.5");
        EXPECT_EQ (onDisk()["displayScale"], "1.5");
        if (c.unreadable)
            // As text: the framework's comparison hands two empty blocks' null data to memcmp.
            EXPECT_EQ (bytesOf (keptAside()).toBase64Encoding(), damaged.toBase64Encoding());
        if (std::string (c.name) == "a file written by another store")
            EXPECT_EQ (onDisk()["fav_acid_line.xml"], "1");

        EXPECT_TRUE (strayFiles().isEmpty());
    }
}

TEST_F (SettingsStoreRecoveryTest, AnUnreadableFileAtStartIsKeptAsideAtTheFirstWriteBesideAnOlderCopy)
{
    struct Case
    {
        const char* name;
        juce::MemoryBlock content;
    };
    std::vector<Case> cases {
        { "cut short", testsupport::utf8Bytes ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"themeName\" val=\"velvetRe") },
        { "over the size cap", testsupport::utf8Bytes (documentOverTheSizeCap()) },
    };
    for (const auto& document : testsupport::hostileXmlDocuments ("PROPERTIES", "VALUE", "val"))
        cases.push_back ({ document.name, document.bytes });
    for (const auto& document : testsupport::brokenEncodingDocuments ("PROPERTIES", "VALUE", "val"))
        cases.push_back ({ document.name, document.bytes });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        removeEverything();
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (keptAside().replaceWithText ("an older unreadable file"));
        ASSERT_TRUE (settingsFile().replaceWithData (c.content.getData(), c.content.getSize()));
        const auto unreadable = bytesOf (settingsFile());

        {
            // Opened and closed without a change: the file is left as it is.
            SettingsStore store (settingsFile());
            EXPECT_EQ (store.getAllProperties().size(), 0);
        }
        EXPECT_TRUE (bytesOf (settingsFile()) == unreadable);

        SettingsStore store (settingsFile());
        store.setValue ("showTooltips", "0");

        EXPECT_EQ (keptAside().loadFileAsString(), "an older unreadable file");
        EXPECT_TRUE (bytesOf (keptAside().getSiblingFile ("Kestrix.settings.unreadable-2")) == unreadable);
        EXPECT_EQ (onDisk()["showTooltips"], "0");
        EXPECT_EQ (store.takeNotice(), "Settings could not be read: the file was kept as Kestrix.settings.unreadable-2");
        EXPECT_EQ (store.takeNotice(), juce::String());
    }
}

// A hand edit with a typo, kept aside, then another one: every unreadable file is a user's work,
// and each is kept under a name of its own; nothing that stands at a name is replaced, not even
// a link that leads nowhere.
TEST_F (SettingsStoreRecoveryTest, UnreadableFilesInARowAreAllKept)
{
    removeEverything();
    ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
    const auto asideNamed = [this] (const char* suffix)
    { return settingsFile().getSiblingFile (juce::String ("Kestrix.settings.unreadable") + suffix); };
    ASSERT_EQ (symlink ("nowhere", asideNamed ("-3").getFullPathName().toRawUTF8()), 0);

    struct Edit
    {
        const char* text; // what the hand edit leaves in the settings file
        const char* keptAs;
    };
    const Edit edits[] {
        { "<PROPERTIES><VALUE name=\"themeName\" val=\"dark\"></PROPERTIES>", "" },
        { "<PROPERTIES><VALUE name=\"themeName\" val=\"dark\"/>", "-2" },
        { "themeName = dark", "-4" },
    };

    SettingsStore store (settingsFile());
    store.setValue ("showTooltips", "0");
    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.text);
        ASSERT_TRUE (settingsFile().replaceWithText (edit.text));

        store.setValue ("showTooltips", store.getValue ("showTooltips") == "0" ? "1" : "0");

        EXPECT_EQ (store.takeNotice(), "Settings could not be read: the file was kept as " + asideNamed (edit.keptAs).getFileName());
        EXPECT_EQ (onDisk()["showTooltips"], store.getValue ("showTooltips"));
    }

    for (const auto& edit : edits)
        EXPECT_EQ (asideNamed (edit.keptAs).loadFileAsString(), edit.text) << edit.keptAs;
    EXPECT_TRUE (asideNamed ("-3").isSymbolicLink());
    EXPECT_EQ (asideNamed ("-3").getNativeLinkedTarget(), "nowhere");
}

// A named pipe at the settings path would keep every start waiting for a writer, with no window:
// it is read as unreadable without being waited on, and kept aside at the first change.
TEST_F (SettingsStoreRecoveryTest, APipeAtTheSettingsPathIsNotWaitedOnAndIsKeptAside)
{
    removeEverything();
    const testsupport::NamedPipe pipe (settingsFile());
    ASSERT_TRUE (pipe.exists());

    std::unique_ptr<SettingsStore> store;
    ASSERT_TRUE (pipe.readsWithoutWaiting ([&]
                                           { store = std::make_unique<SettingsStore> (settingsFile()); }));
    EXPECT_TRUE (pipe.readsWithoutWaiting ([&]
                                           { store->setValue ("showTooltips", "0"); }));

    EXPECT_EQ (std::filesystem::status (keptAside().getFullPathName().toStdString()).type(), std::filesystem::file_type::fifo);
    EXPECT_EQ (onDisk()["showTooltips"], "0");
    EXPECT_EQ (store->takeNotice(), "Settings could not be read: the file was kept as Kestrix.settings.unreadable");
    EXPECT_TRUE (keptAside().deleteFile());
}

// A socket is no settings file either; the framework takes it for a folder, which would leave it
// in the way of every save.
TEST_F (SettingsStoreRecoveryTest, ASocketAtTheSettingsPathIsKeptAsideLikeAPipe)
{
    removeEverything();
    settingsFile().getParentDirectory().createDirectory();
    const auto socketPath = settingsFile().getFullPathName().toStdString();
    const int socketHandle = ::socket (AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE (socketHandle, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    ASSERT_LT (socketPath.size(), sizeof (address.sun_path));
    std::strcpy (address.sun_path, socketPath.c_str());
    ASSERT_EQ (::bind (socketHandle, reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
    ::close (socketHandle);

    SettingsStore store (settingsFile());
    store.setValue ("showTooltips", "0");

    EXPECT_EQ (std::filesystem::symlink_status (keptAside().getFullPathName().toStdString()).type(), std::filesystem::file_type::socket);
    EXPECT_EQ (onDisk()["showTooltips"], "0");
    EXPECT_EQ (store.takeNotice(), "Settings could not be read: the file was kept as Kestrix.settings.unreadable");
    EXPECT_TRUE (std::filesystem::remove (keptAside().getFullPathName().toStdString()));
}

// A settings file linked to a pipe or a device (a link to /dev/null keeps a file from being
// written) leaves what the link names in its place: nothing is renamed or replaced there, and the
// change stays in memory with word of why it was not saved.
TEST_F (SettingsStoreRecoveryTest, ALinkToAPipeLeavesThePipeWhereItIs)
{
    removeEverything();
    const auto elsewhere = folder.getFile().getChildFile ("elsewhere").getChildFile ("pipe");
    const testsupport::NamedPipe pipe (elsewhere);
    ASSERT_TRUE (pipe.exists());
    settingsFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (elsewhere.createSymbolicLink (settingsFile(), true));

    std::unique_ptr<SettingsStore> store;
    ASSERT_TRUE (pipe.readsWithoutWaiting ([&]
                                           { store = std::make_unique<SettingsStore> (settingsFile()); }));
    EXPECT_TRUE (pipe.readsWithoutWaiting ([&]
                                           { store->setValue ("showTooltips", "0"); }));

    EXPECT_EQ (std::filesystem::symlink_status (elsewhere.getFullPathName().toStdString()).type(), std::filesystem::file_type::fifo);
    EXPECT_TRUE (settingsFile().isSymbolicLink());
    EXPECT_FALSE (elsewhere.getSiblingFile ("pipe.unreadable").exists());
    EXPECT_EQ (store->getValue ("showTooltips"), "0");
    EXPECT_EQ (store->takeNotice(), "Settings cannot be saved: it links to " + elsewhere.getFullPathName() + ", which is not a regular file");
}

TEST_F (SettingsStoreRecoveryTest, AShortWriteLeavesTheOldFileByteForByteAndIsTriedAgain)
{
    SettingsStore store (settingsFile());
    setEarlierKeys (store);
    const auto before = bytesOf (settingsFile());
    ASSERT_GT (before.getSize(), 100u);

    files::setStreamOpenerForTests ([] (const juce::File& temporary)
                                    { return std::make_unique<testsupport::StreamThatStopsShort> (temporary, 100); });
    store.setValue ("fav_acid_line.xml", "1");
    store.setValue ("displayScale", "0.75");

    EXPECT_TRUE (bytesOf (settingsFile()) == before);
    EXPECT_TRUE (strayFiles().isEmpty());
    EXPECT_EQ (store.getValue ("fav_acid_line.xml"), "1");
    EXPECT_EQ (store.takeNotice(), "Settings cannot be saved: the disk is full or the file was cut short");
    EXPECT_EQ (store.takeNotice(), juce::String());

    files::setStreamOpenerForTests ({});
    store.setValue ("themeName", "arcticDusk");

    const auto saved = onDisk();
    EXPECT_EQ (saved["fav_acid_line.xml"], "1");
    EXPECT_EQ (saved["displayScale"], "0.75");
    EXPECT_EQ (saved["themeName"], "arcticDusk");
    EXPECT_EQ (saved["audioSetup"], "<DEVICESETUP deviceType=\"ALSA\"/>");
}

// Makes the settings folder unwritable for as long as it lives. Permission bits do not stop
// root (as these tests run in CI), so for root the writer's stream cannot be opened instead,
// which is what a read-only folder does to it.
class UnwritableFolder
{
public:
    explicit UnwritableFolder (const juce::File& folderToLock)
        : folder (folderToLock)
    {
        if (runsAsRoot)
            files::setStreamOpenerForTests ([] (const juce::File&)
                                            { return std::unique_ptr<juce::OutputStream>(); });
        else
            folder.setReadOnly (true);
    }

    ~UnwritableFolder()
    {
        if (runsAsRoot)
            files::setStreamOpenerForTests ({});
        else
            folder.setReadOnly (false);
    }

    const bool runsAsRoot = geteuid() == 0;

private:
    juce::File folder;
};

TEST_F (SettingsStoreRecoveryTest, AReadOnlyFolderKeepsTheChangeInMemoryAndSaysSoOnce)
{
    SettingsStore store (settingsFile());
    setEarlierKeys (store);

    {
        const UnwritableFolder unwritable (settingsFile().getParentDirectory());
        SCOPED_TRACE (unwritable.runsAsRoot ? "as root: the stream cannot be opened" : "folder mode 0555");

        EXPECT_NO_THROW (store.setValue ("themeName", "arcticDusk"));
        EXPECT_NO_THROW (store.setValue ("fav_acid_line.xml", "1"));
        EXPECT_FALSE (store.saveIfNeeded());

        EXPECT_EQ (store.getValue ("themeName"), "arcticDusk");
        EXPECT_EQ (store.getValue ("fav_acid_line.xml"), "1");
        EXPECT_EQ (onDisk()["themeName"], "velvetReactor");
        EXPECT_TRUE (store.takeNotice().startsWith ("Settings cannot be saved: "));
        EXPECT_EQ (store.takeNotice(), juce::String());
        EXPECT_TRUE (strayFiles().isEmpty());
    }

    EXPECT_TRUE (store.saveIfNeeded());
    EXPECT_EQ (onDisk()["themeName"], "arcticDusk");
    EXPECT_EQ (onDisk()["fav_acid_line.xml"], "1");

    // A later failure is reported again.
    const UnwritableFolder unwritable (settingsFile().getParentDirectory());
    store.setValue ("showTooltips", "1");
    EXPECT_TRUE (store.takeNotice().startsWith ("Settings cannot be saved: "));
}

// Settings kept in a dotfiles folder and linked into the settings folder: every write goes to the
// link's target, which keeps its mode; an unreadable target is kept aside beside itself.
TEST_F (SettingsStoreRecoveryTest, ALinkedFileStaysLinkedAndItsTargetKeepsItsMode)
{
    const auto dotfiles = folder.getFile().getChildFile ("dotfiles");
    const auto target = dotfiles.getChildFile ("Kestrix.settings");
    const auto modeOf = [] (const juce::File& file)
    { return (int) (std::filesystem::status (file.getFullPathName().toStdString()).permissions() & std::filesystem::perms::mask); };

    struct Case
    {
        const char* label;
        juce::String targetText;
        int targetMode;
        int modeAfter; // an unreadable file is kept aside, and its successor is a new file
        bool written;
        const char* notice;
    };
    const juce::String document ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"showTooltips\" val=\"0\"/>\n</PROPERTIES>\n");
    const Case cases[] {
        { "a private settings file", document, 0600, 0600, true, nullptr },
        { "a read-only settings file", document, 0444, 0444, false, "Settings cannot be saved: the file is read-only" },
        { "an unreadable settings file", "not a settings document", 0640, 0600, true, "Settings could not be read: the file was kept as Kestrix.settings.unreadable" },
    };

    // A new file takes the mode the file-creation mask leaves: a private one here.
    const ScopedFileCreationMask mask (077);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        removeEverything();
        dotfiles.deleteRecursively();
        ASSERT_TRUE (dotfiles.createDirectory());
        ASSERT_TRUE (settingsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (target.replaceWithText (c.targetText));
        std::filesystem::permissions (target.getFullPathName().toStdString(), (std::filesystem::perms) c.targetMode);
        ASSERT_TRUE (target.createSymbolicLink (settingsFile(), true));
        const auto bytesBefore = target.loadFileAsString();

        {
            SettingsStore store (settingsFile());
            store.setValue ("themeName", "arcticDusk");
            EXPECT_EQ (store.takeNotice(), juce::String (c.notice));
        }

        EXPECT_TRUE (settingsFile().isSymbolicLink());
        EXPECT_EQ (settingsFile().getLinkedTarget(), target);
        EXPECT_EQ (modeOf (target), c.modeAfter);
        EXPECT_EQ (onDisk()["themeName"], c.written ? "arcticDusk" : "");
        if (!c.written)
            EXPECT_EQ (target.loadFileAsString(), bytesBefore);
        if (juce::String (c.targetText) != document)
            EXPECT_EQ (dotfiles.getChildFile ("Kestrix.settings.unreadable").loadFileAsString(), bytesBefore);

        for (const auto& entry : juce::RangedDirectoryIterator (folder.getFile(), true, "*", juce::File::findFiles))
            EXPECT_FALSE (files::isTemporaryName (entry.getFile().getFileName())) << entry.getFile().getFullPathName();
    }
}

TEST_F (SettingsStoreRecoveryTest, TwoStoresOnOneFileKeepEachOthersKeysAndTheLastChangeWins)
{
    SettingsStore first (settingsFile());
    SettingsStore second (settingsFile());

    for (int i = 0; i < 100; ++i)
    {
        first.setValue ("first" + juce::String (i), i);
        first.setValue ("lastWriter", "first " + juce::String (i));
        second.setValue ("second" + juce::String (i), i);
        second.setValue ("lastWriter", "second " + juce::String (i));
    }

    // A removal is a change as well: the other store does not bring the key back.
    first.removeValue ("second7");
    second.setValue ("second50", "changed");
    first.mergeFromDisk();

    const auto saved = onDisk();
    for (const auto* keys : std::initializer_list<const juce::StringPairArray*> { &saved, &first.getAllProperties(), &second.getAllProperties() })
    {
        EXPECT_EQ (keys->size(), 200);
        for (int i = 0; i < 100; ++i)
        {
            const auto n = juce::String (i);
            EXPECT_EQ ((*keys)["first" + n], n);
            if (i != 7 && i != 50)
                EXPECT_EQ ((*keys)["second" + n], n);
        }
        EXPECT_FALSE (keys->containsKey ("second7"));
        EXPECT_EQ ((*keys)["second50"], "changed");
        EXPECT_EQ ((*keys)["lastWriter"], "second 99");
    }
}

} // namespace
