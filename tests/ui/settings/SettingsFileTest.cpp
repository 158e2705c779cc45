/*
 * Tests the settings file reader and writer against the framework's own properties file and
 * against things at the path that are not settings documents. The writer's bytes must equal what
 * the framework saves for the same keys, and the reader must return those keys unchanged.
 * readSettingsFile sorts what stands at the path into missing, folder, unreadable or document,
 * fills keys only for a document, and returns a stamp that matches stampOf. Declarations, deep
 * nesting, broken encodings, mixed content and pipes must all read as unreadable, and the stamp
 * must change with every write.
 */
#include "ui/settings/SettingsFile.h"

#include <gtest/gtest.h>

#include "support/HostileXml.h"
#include "support/NamedPipe.h"

#include <juce_data_structures/juce_data_structures.h>

#include <filesystem>

namespace
{
namespace settings = kestrix::ui::settings;
using Outcome = settings::SettingsRead::Outcome;

// Each test gets a hidden temporary folder, created in SetUp, that holds the settings file under a
// fixed name.
class SettingsFileTest : public ::testing::Test
{
protected:
    // An ASSERT in SetUp stops the test if the folder cannot be made, so no case runs against a
    // missing directory.
    void SetUp() override { ASSERT_TRUE (folder.getFile().createDirectory()); }

    juce::File file() const { return folder.getFile().getChildFile ("Kestrix.settings"); }

    // The framework's properties file over the test file, saving at once.
    std::unique_ptr<juce::PropertiesFile> frameworkFile() const
    {
        juce::PropertiesFile::Options options;
        options.millisecondsBeforeSaving = 0;
        // XML storage, because settingsFileBytes is compared against this format byte for byte.
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        return std::make_unique<juce::PropertiesFile> (file(), options);
    }

    // Only names a path until SetUp creates it as a directory.
    juce::TemporaryFile folder { "", juce::TemporaryFile::useHiddenFile };
};

// Values of every kind the store holds: numbers, flags, paths, a device setup as XML, text that
// needs escaping and text that only looks like XML.
const std::pair<const char*, const char*> mixedKeys[] {
    { "displayScale", "1.25" },
    { "showTooltips", "0" },
    { "themeJson", "{ \"bg\": { \"ground\": \"#102030\" }, \"note\": \"a < b & c > d\" }" },
    { "lastStateFile", "/home/user/Gr\xc3\xbcn & \"Blau\".xml" },
    { "audioSetup", "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"default\"/>" },
    { "filterState", "  <not xml" },
    { "multiLine", "one\r\ntwo\ttabbed" },
    { "empty", "" },
    { "fav_init_clean.xml", "1" },
};

TEST_F (SettingsFileTest, WritesTheFrameworksDocumentByteForByteAndReadsItBack)
{
    auto framework = frameworkFile();
    for (const auto& [key, value] : mixedKeys)
        framework->setValue (key, juce::String::fromUTF8 (value));
    // With no save delay this writes the file now, so its bytes can be loaded straight afterwards.
    ASSERT_TRUE (framework->saveIfNeeded());

    juce::MemoryBlock frameworkBytes;
    ASSERT_TRUE (file().loadFileAsData (frameworkBytes));
    // The writer is given the same property set the framework saved and must produce the same
    // bytes.
    EXPECT_EQ (settings::settingsFileBytes (framework->getAllProperties()), frameworkBytes);

    const auto read = settings::readSettingsFile (file());
    ASSERT_EQ (read.outcome, Outcome::document);
    // A fresh framework reader supplies the expected keys as the framework itself parses them
    // back, including the escaped and multi-line values.
    const auto reader = frameworkFile();
    const auto& expected = reader->getAllProperties();
    // Equal counts, plus each expected key found with its value, mean that no key was added or
    // lost.
    ASSERT_EQ ((int) read.keys.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (read.keys.at (expected.getAllKeys()[i]), expected.getAllValues()[i]) << expected.getAllKeys()[i];
}

TEST_F (SettingsFileTest, TellsADocumentFromEverythingElse)
{
    const auto validDocument = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"a\" val=\"1\"/></PROPERTIES>";
    // Replacing the one value with maxSettingsFileBytes copies of x makes a valid document that is
    // larger than the cap by the length of the rest of its markup.
    const auto padded = juce::String (validDocument).replace ("val=\"1\"", "val=\"" + juce::String::repeatedString ("x", (int) settings::maxSettingsFileBytes) + "\"");

    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> put;
        Outcome expected;
    };
    const Case cases[] {
        { "missing", [] (const juce::File&) {}, Outcome::missing },
        { "a folder", [] (const juce::File& f)
          { f.createDirectory(); },
          Outcome::folder },
        { "0 bytes", [] (const juce::File& f)
          { f.create(); },
          Outcome::unreadable },
        { "the XML header alone", [] (const juce::File& f)
          { f.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"); },
          Outcome::unreadable },
        { "garbage", [] (const juce::File& f)
          { f.replaceWithText ("\x01\x02 not a settings file at all"); },
          Outcome::unreadable },
        { "cut short", [&] (const juce::File& f)
          { f.replaceWithText (juce::String (validDocument).dropLastCharacters (20)); },
          Outcome::unreadable },
        { "another root", [] (const juce::File& f)
          { f.replaceWithText ("<PARAMS><PARAM id=\"a\" value=\"1\"/></PARAMS>"); },
          Outcome::unreadable },
        { "a document over the size cap", [&] (const juce::File& f)
          { f.replaceWithText (padded); },
          Outcome::unreadable },
        { "a document", [&] (const juce::File& f)
          { f.replaceWithText (validDocument); },
          Outcome::document },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Clears whatever the previous case left at the path, whether a file or a folder, so each
        // case starts from nothing.
        std::filesystem::remove_all (file().getFullPathName().toStdString());
        c.put (file());

        const auto read = settings::readSettingsFile (file());
        EXPECT_EQ (read.outcome, c.expected);
        // Keys are filled only for a document; every other outcome leaves them empty.
        EXPECT_EQ (read.keys.empty(), c.expected != Outcome::document);
        // The stamp in the result must describe the same state that stampOf sees afterwards,
        // including for a missing path or a folder.
        EXPECT_EQ (read.stamp, settings::stampOf (file()));
    }
}

// The framework's parser would expand a declared entity without end (or recurse through elements
// nested without end), and the framework's properties parse a value that starts with "<" (the
// device setup) as XML again: a declaration in the document or in such a value makes the whole
// file unreadable, and a pipe is not waited on. So do bytes that are no text, which the
// framework's strings would read past their end.
TEST_F (SettingsFileTest, DeclarationsInTheDocumentOrInAnXmlValueBrokenTextAndPipesAreUnreadable)
{
    auto documents = testsupport::hostileXmlDocuments ("PROPERTIES", "VALUE", "val");
    for (auto& broken : testsupport::brokenEncodingDocuments ("PROPERTIES", "VALUE", "val"))
        documents.push_back (std::move (broken));
    const auto asBytes = testsupport::utf8Bytes;
    // Escaped, so it is plain attribute text in the document; it becomes a declaration only once
    // the value itself is parsed as XML.
    const auto escapedSetup = juce::String ("&lt;!DOCTYPE DEVICESETUP [&lt;!ENTITY a &quot;x&amp;a;&quot;&gt;]&gt;&lt;DEVICESETUP deviceType=&quot;&amp;a;&quot;/&gt;");
    documents.push_back ({ "a declaration in a value read as XML", asBytes ("<PROPERTIES><VALUE name=\"audioSetup\" val=\"" + escapedSetup + "\"/></PROPERTIES>") });
    // Nesting placed in the document itself rather than in a value.
    documents.push_back ({ "elements nested 300000 deep", asBytes (testsupport::deeplyNestedXml ("PROPERTIES")) });
    const auto nestedSetup = testsupport::deeplyNestedXmlEscaped ("DEVICESETUP");
    // The same nesting, escaped into the device setup value.
    documents.push_back ({ "elements nested 300000 deep in a value read as XML", asBytes ("<PROPERTIES><VALUE name=\"audioSetup\" val=\"" + nestedSetup + "\"/></PROPERTIES>") });
    documents.push_back ({ "text after an instruction, which the parser never finishes", asBytes ("<PROPERTIES><?x?>t</PROPERTIES>") });
    documents.push_back ({ "text beside elements in a value's element, which the framework cannot write on one line",
                           asBytes ("<PROPERTIES><VALUE name=\"audioSetup\"><DEVICESETUP>t<MIDIINPUT><a/></MIDIINPUT></DEVICESETUP></VALUE></PROPERTIES>") });
    documents.push_back ({ "the same deeper in a value's element", asBytes ("<PROPERTIES><VALUE name=\"audioSetup\"><DEVICESETUP><a><b/>t<c><d/></c></a></DEVICESETUP></VALUE></PROPERTIES>") });

    for (const auto& document : documents)
    {
        SCOPED_TRACE (document.name);
        // Writes the raw bytes, so broken encodings reach the reader unchanged.
        ASSERT_TRUE (file().replaceWithData (document.bytes.getData(), document.bytes.getSize()));
        EXPECT_EQ (settings::readSettingsFile (file()).outcome, Outcome::unreadable);
    }

    // A value's element with text alone, or elements alone, is read.
    ASSERT_TRUE (file().replaceWithText ("<PROPERTIES><VALUE name=\"a\"><b>t</b></VALUE><VALUE name=\"c\"><d><e><f/></e></d></VALUE></PROPERTIES>"));
    const auto withElements = settings::readSettingsFile (file());
    EXPECT_EQ (withElements.outcome, Outcome::document);
    // A value held as child elements comes back as that markup written out as a string.
    EXPECT_EQ (withElements.keys.at ("a"), "<b>t</b>");
    EXPECT_EQ (withElements.keys.at ("c"), "<d><e><f/></e></d>");

    // Text that is not read as XML may mention anything.
    ASSERT_TRUE (file().replaceWithText ("<PROPERTIES><VALUE name=\"themeJson\" val=\"{ &quot;note&quot;: &quot;&lt;!DOCTYPE&quot; }\"/></PROPERTIES>"));
    // This value does not start with markup, so it is not parsed, and escaped declaration text
    // inside it stays plain text.
    EXPECT_EQ (settings::readSettingsFile (file()).outcome, Outcome::document);

    ASSERT_TRUE (file().deleteFile());
    // A named pipe stands at the path in place of the file; opening it for reading could block
    // until a writer appears.
    const testsupport::NamedPipe pipe (file());
    ASSERT_TRUE (pipe.exists());
    settings::SettingsRead read;
    // The read runs inside readsWithoutWaiting, which must report true here.
    EXPECT_TRUE (pipe.readsWithoutWaiting ([&]
                                           { read = settings::readSettingsFile (file()); }));
    EXPECT_EQ (read.outcome, Outcome::unreadable);
}

TEST_F (SettingsFileTest, TheStampChangesWithEveryWriteOfTheFile)
{
    ASSERT_TRUE (file().replaceWithText ("<PROPERTIES/>"));
    const auto first = settings::stampOf (file());
    EXPECT_TRUE (first.exists);
    // Two stamps of an unchanged file compare equal.
    EXPECT_EQ (settings::stampOf (file()), first);

    // A replacement of the same size within the same clock tick still shows.
    ASSERT_TRUE (file().replaceWithText ("<PROPERTIES/>"));
    // The content and size are identical, yet the stamp must differ, so a rewrite of the file can
    // be detected.
    EXPECT_NE (settings::stampOf (file()), first);

    // So does an edit in place.
    const auto replaced = settings::stampOf (file());
    // Truncating to 5 bytes changes the file without replacing it.
    std::filesystem::resize_file (file().getFullPathName().toStdString(), 5);
    EXPECT_NE (settings::stampOf (file()), replaced);

    ASSERT_TRUE (file().deleteFile());
    // After deletion the stamp reports that no file exists.
    EXPECT_FALSE (settings::stampOf (file()).exists);
}

} // namespace
