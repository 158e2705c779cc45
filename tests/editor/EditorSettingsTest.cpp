/*
 * Checks what the editor's settings writes leave in the shared file on disk. Keys the editor does
 * not own survive its writes. Two editors write through one store, and the later change to a key
 * wins. A key that another process saved between two of the editor's writes is kept. Every check
 * reads the file with a PropertiesFile of its own, so it sees what was saved, not what the store
 * holds in memory.
 */
#include "EditorTestSupport.h"

using editortest::EditorFixture;

namespace
{

// The settings file as another process (or a fresh start) reads it from disk.
juce::StringPairArray settingsOnDisk()
{
    const auto file = kestrix::ui::settings::applicationDataFolder().getChildFile ("Kestrix.settings");
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // Reading must never write the file back and disturb what the test checks.
    options.doNotSave = true;
    return juce::PropertiesFile (file, options).getAllProperties();
}

// Writes a key into the settings file the way another process does: its own object, saved at
// once.
void writeAsAnotherProcess (const juce::String& key, const juce::String& value)
{
    const auto file = kestrix::ui::settings::applicationDataFolder().getChildFile ("Kestrix.settings");
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // With no delay and an explicit save, the key is on disk before the editor's next write.
    options.millisecondsBeforeSaving = 0;
    juce::PropertiesFile other (file, options);
    other.setValue (key, value);
    ASSERT_TRUE (other.saveIfNeeded());
}

} // namespace

TEST_F (EditorFixture, EditorWritesKeepTheWrappersKeys)
{
    auto& store = kestrix::ui::settings::sharedStore();
    // Written through the store before any editor opens. These keys must still be on disk after
    // the editor's own writes.
    store.setValue ("audioSetup", "<DEVICESETUP deviceType=\"ALSA\"/>");
    store.setValue ("windowX", 120);

    auto& opened = openEditor();
    opened.setDisplayScale (1.5f);
    opened.setShowTooltips (false);

    const auto onDisk = settingsOnDisk();
    EXPECT_EQ (onDisk["audioSetup"], "<DEVICESETUP deviceType=\"ALSA\"/>");
    EXPECT_EQ (onDisk["windowX"], "120");
    EXPECT_EQ (onDisk["displayScale"], "1.5");
    // A false bool is stored as the text "0".
    EXPECT_EQ (onDisk["showTooltips"], "0");
}

TEST_F (EditorFixture, TwoEditorsShareOneStore)
{
    KestrixAudioProcessor secondProcessor;
    auto& first = openEditor();
    // This editor has its own processor but writes through the same shared store.
    auto second = std::make_unique<kestrix::ui::Editor> (secondProcessor);

    // The calls interleave, so the last write to each key decides: displayScale ends at 0.75 from
    // the second editor, showTooltips at true from the first.
    first.setDisplayScale (1.25f);
    second->setShowTooltips (false);
    first.setShowTooltips (true);
    second->setDisplayScale (0.75f);

    const auto onDisk = settingsOnDisk();
    EXPECT_EQ (onDisk["displayScale"], "0.75");
    EXPECT_EQ (onDisk["showTooltips"], "1");

    // A third editor opens with what the other two left.
    second.reset();
    // Both editors are gone before the third opens, so it can only learn the values from the
    // store.
    editor.reset();
    auto& third = openEditor();
    EXPECT_FLOAT_EQ (third.getDisplayScale(), 0.75f);
    EXPECT_TRUE (third.isShowingTooltips());
}

TEST_F (EditorFixture, AKeyAnotherProcessWroteInBetweenSurvivesTheEditorsWrites)
{
    auto& opened = openEditor();
    opened.setDisplayScale (1.25f);

    writeAsAnotherProcess ("fav_acid_lead.xml", "1");
    // The other process also changes displayScale. The scale is checked only after the editor's
    // own later change.
    writeAsAnotherProcess ("displayScale", "1.5");

    // This save has to merge with the file on disk, or it would drop the other process's key.
    opened.setShowTooltips (false);

    auto onDisk = settingsOnDisk();
    EXPECT_EQ (onDisk["fav_acid_lead.xml"], "1");
    EXPECT_EQ (onDisk["showTooltips"], "0");

    // The editor's own scale, changed after the other write, wins.
    opened.setDisplayScale (1.0f);
    onDisk = settingsOnDisk();
    EXPECT_EQ (onDisk["displayScale"], "1.0");
    EXPECT_EQ (onDisk["fav_acid_lead.xml"], "1");
}
