/*
 * Tests the process-wide settings store, which opens "Kestrix/Kestrix.settings" under a
 * redirectable application-data folder and is shared by every caller in the process. Each test
 * first redirects that folder into its own fresh temporary folder. It then writes through
 * settings::writeValue or through the store's own setValue and removeValue. A second
 * PropertiesFile opened on the same path, acting as another process or a later start, checks what
 * reached the disk and what survives writes made in between.
 */
#include "ui/settings/SettingsStore.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
namespace settings = kestrix::ui::settings;

// These options are used only by the test's own reader and writer: XML storage, and a delay of 0,
// so each change is written at once.
juce::PropertiesFile::Options plainOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Kestrix";
    options.filenameSuffix = "settings";
    options.millisecondsBeforeSaving = 0;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

// Every test gets an empty application-data folder of its own.
class SettingsStoreTest : public ::testing::Test
{
protected:
    // From here on, sharedStore() and applicationDataFolder() resolve under this test's temporary
    // folder, so nothing touches the user's real settings.
    void SetUp() override { settings::redirectForTests (folder.getFile()); }
    // Points the store at a child path of this test's folder rather than leaving it on the folder
    // itself; the next test's SetUp redirects it again.
    void TearDown() override { settings::redirectForTests (folder.getFile().getChildFile ("unused")); }

    // The path the store is expected to use: <data folder>/Kestrix/Kestrix.settings.
    juce::File settingsFile() const { return folder.getFile().getChildFile ("Kestrix").getChildFile ("Kestrix.settings"); }

    // What a fresh reader (another process, or the next start) finds in the file.
    juce::StringPairArray onDisk() const
    {
        // A new PropertiesFile loads the file when it is constructed, so it sees only what was
        // saved, never values the shared store holds just in memory.
        juce::PropertiesFile reader (settingsFile(), plainOptions());
        return reader.getAllProperties();
    }

    // A second process writing the same file through its own properties-file object.
    void writeFromOtherProcess (const juce::String& key, const juce::String& value) const
    {
        juce::PropertiesFile other (settingsFile(), plainOptions());
        other.setValue (key, value);
        ASSERT_TRUE (other.saveIfNeeded());
    }

    juce::TemporaryFile folder { "", juce::TemporaryFile::useHiddenFile };
};

TEST_F (SettingsStoreTest, LivesInTheKestrixFolderOfTheApplicationDataFolder)
{
    // Only the folder is derived here; the second check shows the store opens the file inside it.
    EXPECT_EQ (settings::applicationDataFolder(), folder.getFile().getChildFile ("Kestrix"));
    EXPECT_EQ (settings::sharedStore().getFile(), settingsFile());

    settings::writeValue ("displayScale", 1.25);
    // The file exists right after one writeValue, with no explicit save, so writes are saved at
    // once.
    EXPECT_TRUE (settingsFile().existsAsFile());
    EXPECT_EQ (onDisk()["displayScale"], "1.25");
}

TEST_F (SettingsStoreTest, WithoutRedirectionTheFolderIsTheUsersApplicationData)
{
    // An empty File switches redirection off, and the folder falls back to the platform's user
    // application-data directory.
    settings::redirectForTests ({});
    EXPECT_EQ (settings::applicationDataFolder(),
               juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Kestrix"));
}

TEST_F (SettingsStoreTest, EveryUserOfTheProcessSharesOneStore)
{
    auto& editorStore = settings::sharedStore();
    auto& browserStore = settings::sharedStore();
    // Both calls return the same object, so a value written by one caller is read at once by the
    // other.
    ASSERT_EQ (&editorStore, &browserStore);

    settings::writeValue ("fav_init_clean.xml", true);
    EXPECT_TRUE (editorStore.getBoolValue ("fav_init_clean.xml"));

    settings::writeValue ("displayScale", 0.75);
    settings::writeValue ("showTooltips", false);
    EXPECT_DOUBLE_EQ (browserStore.getDoubleValue ("displayScale"), 0.75);

    const auto saved = onDisk();
    // Bools are stored as "1" and "0", and doubles in their shortest text form, e.g. 0.75 as
    // "0.75".
    EXPECT_EQ (saved["fav_init_clean.xml"], "1");
    EXPECT_EQ (saved["displayScale"], "0.75");
    EXPECT_EQ (saved["showTooltips"], "0");
}

TEST_F (SettingsStoreTest, EditorWritesKeepTheWindowWrappersKeys)
{
    // The standalone window keeps its own keys through the same object, with plain setValue.
    auto& wrapper = settings::sharedStore();
    // The window writes through the plain PropertiesFile interface; a later writeValue must not
    // drop these keys.
    wrapper.setValue ("audioSetup", "<DEVICESETUP deviceType=\"ALSA\"/>");
    wrapper.setValue ("windowX", 40);
    wrapper.setValue ("windowY", 60);

    settings::writeValue ("displayScale", 1.5);
    settings::writeValue ("themeName", "velvetReactor");

    const auto saved = onDisk();
    EXPECT_EQ (saved["windowX"], "40");
    EXPECT_EQ (saved["windowY"], "60");
    EXPECT_TRUE (saved["audioSetup"].contains ("ALSA"));
    EXPECT_EQ (saved["displayScale"], "1.5");
    EXPECT_EQ (saved["themeName"], "velvetReactor");
}

TEST_F (SettingsStoreTest, KeysOfAnEarlierRunSurviveTheFirstWrite)
{
    // The file holds a key before this process first writes; the store must keep it rather than
    // replace the file with only its own keys.
    writeFromOtherProcess ("filterState", "abcd");
    settings::writeValue ("displayScale", 1.0);
    EXPECT_EQ (onDisk()["filterState"], "abcd");
}

// Whoever writes through the store (the editor's writeValue, or the framework's window with
// setValue and removeValue), what another process saved in between must not be lost.
struct Writer
{
    // Becomes the suffix of the generated test name.
    const char* name;
    // The single write under test, run after the other process has saved.
    std::function<void()> write;
};

class StoreWriterTest : public SettingsStoreTest, public ::testing::WithParamInterface<Writer>
{
};

TEST_P (StoreWriterTest, KeysAnotherProcessWroteInBetweenSurvive)
{
    // This process now holds showTooltips=1 and themeName=dark.
    settings::writeValue ("showTooltips", true);
    settings::writeValue ("themeName", "dark");

    // The plug-in in a host, meanwhile: a new key, and a new value of a key this process holds.
    writeFromOtherProcess ("fav_acid_line.xml", "1");
    // The other process saved a full file, which includes this process's showTooltips and its own
    // new themeName.
    writeFromOtherProcess ("themeName", "arcticDusk");

    GetParam().write();

    const auto saved = onDisk();
    EXPECT_EQ (saved["fav_acid_line.xml"], "1");
    EXPECT_EQ (saved["themeName"], "arcticDusk");
    EXPECT_EQ (saved["showTooltips"], "1");
    // The merge also refreshes memory: the store now reports the other process's themeName, not
    // its stale "dark".
    EXPECT_EQ (settings::sharedStore().getValue ("themeName"), "arcticDusk");
}

// The removeValue writer first sets the key so that removing it is a real change. The last writer
// writes a value the store already holds. The name lambda turns each Writer into a readable test
// suffix.
INSTANTIATE_TEST_SUITE_P (
    Writers, StoreWriterTest,
    ::testing::Values (
        Writer { "writeValue", []
                 { settings::writeValue ("displayScale", 1.25); } },
        Writer { "setValue", []
                 { settings::sharedStore().setValue ("windowX", 12); } },
        Writer { "removeValue", []
                 { settings::sharedStore().setValue ("lastStateFile", "/tmp/a"); settings::sharedStore().removeValue ("lastStateFile"); } },
        Writer { "writeValueOfAnUnchangedKey", []
                 { settings::writeValue ("showTooltips", true); } }),
    [] (const auto& info)
    { return std::string (info.param.name); });

TEST_F (SettingsStoreTest, ThisProcessesOwnChangeWinsOverTheOldValueOnDisk)
{
    settings::writeValue ("displayScale", 1.0);
    writeFromOtherProcess ("displayScale", "0.75");

    // This process changed displayScale after the other process saved 0.75, so its own newer value
    // replaces the one on disk.
    settings::writeValue ("displayScale", 1.5);
    EXPECT_EQ (onDisk()["displayScale"], "1.5");

    settings::sharedStore().removeValue ("displayScale");
    // A removal made in this process also takes the key off the disk, even though the file had it.
    EXPECT_FALSE (onDisk().containsKey ("displayScale"));
}

TEST_F (SettingsStoreTest, RedirectingOpensTheStoreOfTheNewFolder)
{
    settings::writeValue ("themeName", "light");

    juce::TemporaryFile second { "", juce::TemporaryFile::useHiddenFile };
    settings::redirectForTests (second.getFile());
    // After redirection the store holds only the new folder's file, which is empty, so the first
    // folder's key is gone.
    EXPECT_FALSE (settings::sharedStore().containsKey ("themeName"));
    EXPECT_EQ (settings::sharedStore().getFile(), second.getFile().getChildFile ("Kestrix/Kestrix.settings"));

    settings::redirectForTests (folder.getFile());
    // Redirecting back reopens the first file, and the value written before comes back from disk.
    EXPECT_EQ (settings::sharedStore().getValue ("themeName"), "light");
}

TEST_F (SettingsStoreTest, AnUnreadableFileGivesAnEmptyStoreThatWritesAtTheFirstChange)
{
    ASSERT_TRUE (settingsFile().create());
    // A file that is not valid XML stands in the store's place before it is first opened.
    ASSERT_TRUE (settingsFile().replaceWithText ("not xml at all"));

    // The store opens with no properties instead of failing, and the first write replaces the bad
    // content with a readable file.
    EXPECT_EQ (settings::sharedStore().getAllProperties().size(), 0);
    settings::writeValue ("displayScale", 1.25);
    EXPECT_EQ (onDisk()["displayScale"], "1.25");
}

} // namespace
