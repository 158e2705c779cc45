/*
 * Checks how favourite marks reach the settings file. Each mark is written at once as "1" or "0"
 * under "fav_" plus the preset file name. Values stored elsewhere are read leniently. A write
 * keeps keys that another process added to the same file. The fixture redirects the store into a
 * scratch folder of its own for each test.
 */
#include "BrowserTestSupport.h"

#include "ui/browser/Favourites.h"

namespace
{
using namespace kestrix::ui::views;

class FavouritesTest : public browsertest::IsolatedStoreTest
{
protected:
    // Opens a second reader on the file itself rather than asking the store, so a value only
    // counts once it is on disk; a key that is not there reads as "<absent>".
    juce::String onDisk (const juce::String& key) const
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile reader (settingsFile(), options);
        return reader.getValue (key, "<absent>");
    }
};

TEST_F (FavouritesTest, MarksAreWrittenToTheFileAtOnceAsOneAndZero)
{
    setFavouritePreset ("init_clean.xml", true);
    EXPECT_EQ (onDisk ("fav_init_clean.xml"), "1");
    EXPECT_TRUE (isFavouritePreset ("init_clean.xml"));

    setFavouritePreset ("init_clean.xml", false);
    EXPECT_EQ (onDisk ("fav_init_clean.xml"), "0");
    EXPECT_FALSE (isFavouritePreset ("init_clean.xml"));
    EXPECT_FALSE (isFavouritePreset ("never_marked.xml"));
}

TEST_F (FavouritesTest, OlderAndDamagedValuesAreReadTolerantly)
{
    // Only "1" and "true" in any case, with surrounding spaces trimmed, count as set; "yes", "2",
    // empty text and markup all read as unset, as does a key never written.
    const std::pair<const char*, bool> cases[] = {
        { "1", true },
        { "0", false },
        { "true", true },
        { "TRUE", true },
        { " True ", true },
        { "false", false },
        { "False", false },
        { "yes", false },
        { "2", false },
        { "", false },
        { "<x>", false },
    };

    juce::PropertySet store;
    for (const auto& [text, expected] : cases)
    {
        store.setValue ("fav_a.xml", text);
        EXPECT_EQ (readStoredFlag (store, "fav_a.xml"), expected) << "'" << text << "'";
    }
    EXPECT_FALSE (readStoredFlag (store, "fav_missing.xml"));
}

// The favourite write must keep the file's newer content: saving from a copy taken before windowX
// reached the file would drop that key.
TEST_F (FavouritesTest, AnotherWritersKeysSurviveAFavourite)
{
    kestrix::ui::settings::writeValue ("displayScale", 1.25);
    {
        // Another process adds a key behind this process's back.
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile other (settingsFile(), options);
        other.setValue ("windowX", 40);
        ASSERT_TRUE (other.saveIfNeeded());
    }

    setFavouritePreset ("lead.xml", true);
    EXPECT_EQ (onDisk ("displayScale"), "1.25");
    EXPECT_EQ (onDisk ("windowX"), "40");
    EXPECT_EQ (onDisk ("fav_lead.xml"), "1");
}

} // namespace
