/*
 * Tests the user preset file path: where the folder lies, what a written file holds, and how a
 * load takes over values, name and source and clears the dirty mark. Malformed, hostile,
 * over-large, deeply nested and non-regular files must be refused with a "Preset not loaded"
 * notice and no change to the PresetSnapshot. Failed saves must leave existing files and folders
 * as they were. Further tests cover chooser callbacks after cancel or after the editor is gone,
 * revealing the folder, and stepping through factory presets. A small helper, leftovers, finds
 * hidden or temporary files a save may leave behind.
 */
#include "PresetFilesTestSupport.h"
#include "presets/ElementDepth.h"
#include "support/HostileXml.h"
#include "support/NamedPipe.h"

#include <optional>

namespace
{
using presetfilestest::PresetFilesTest;
using presetfilestest::PresetSnapshot;
using presetfilestest::rawValues;
using presetfilestest::setDistinctValues;
namespace presetfiles = kestrix::ui::presetfiles;

// Hidden or temporary files a save may have left in a folder.
juce::StringArray leftovers (const juce::File& folder)
{
    // Lists files and folders, not recursively. It matches names that start with '.' or contain
    // "_temp".
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        if (entry.getFile().getFileName().startsWithChar ('.') || entry.getFile().getFileName().contains ("_temp"))
            names.add (entry.getFile().getFileName());
    return names;
}

TEST_F (PresetFilesTest, UserFolderIsKestrixUserInTheApplicationDataFolder)
{
    // With the fixture's redirection in place, the folder is the test folder's userFolder().
    EXPECT_EQ (kestrix::ui::Editor::userPresetFolder(), userFolder());

    // Without redirection: the framework's user application-data folder, ~/.config on Linux,
    // for the standalone program and the plug-in alike. Only the path is computed here.
    kestrix::ui::settings::redirectForTests ({});
    const auto real = kestrix::ui::Editor::userPresetFolder();
    // Redirection is put back right after the real path is computed, so the rest of the test uses
    // the test folder again.
    kestrix::ui::settings::redirectForTests (folder);
    EXPECT_EQ (real, juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Kestrix/User"));
#if JUCE_LINUX
    EXPECT_EQ (real, juce::File ("~/.config/Kestrix/User"));
#endif
}

TEST_F (PresetFilesTest, SavedFileLoadsBackEveryParameterItsNameAndACleanState)
{
    auto& editor = openEditor();
    setDistinctValues (*processor, 0.31f);
    const auto saved = rawValues (*processor);

    // ':' and '/' each become '_' in the file name, while the preset keeps the name as typed.
    EXPECT_TRUE (editor.writeUserPreset (userFolder(), "Bass: Low/Hi"));
    const auto file = userFolder().getChildFile ("Bass_ Low_Hi.xml");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (processor->getPresetName(), "Bass: Low/Hi");
    EXPECT_EQ (processor->getPresetSource(), "user:" + file.getFullPathName());
    EXPECT_FALSE (processor->presetDirty.load());

    // Changing values, name, source and dirty mark, then asserting the values differ, makes every
    // check after the load depend on the file.
    setDistinctValues (*processor, 0.77f);
    processor->setPresetNameAndSource ("other", "factory:init_clean.xml");
    processor->presetDirty = true;
    ASSERT_NE (rawValues (*processor), saved);

    EXPECT_TRUE (editor.loadUserPresetFile (file));
    EXPECT_EQ (rawValues (*processor), saved);
    EXPECT_EQ (processor->getPresetName(), "Bass: Low/Hi");
    EXPECT_EQ (processor->getPresetSource(), "user:" + file.getFullPathName());
    EXPECT_FALSE (processor->presetDirty.load());
    // A successful load leaves no notice.
    EXPECT_TRUE (notice().isEmpty());
}

TEST_F (PresetFilesTest, UserFileHoldsOnlyTheParametersAndTheDisplayName)
{
    auto& editor = openEditor();
    // What a restored state may leave in the live tree.
    processor->parameters.state.appendChild (juce::ValueTree ("MIDILEARN"), nullptr);
    processor->parameters.state.appendChild (juce::ValueTree ("UISTATE"), nullptr);
    processor->parameters.state.setProperty ("version", 3, nullptr);

    editor.writeUserPreset (userFolder(), "plain");
    const auto file = userFolder().getChildFile ("plain.xml");

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    // The file starts with an XML declaration followed by CRLF, and every line ends in CRLF, since
    // removing CRLF leaves no other newline.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_NE ((juce::uint8) bytes[0], 0xef); // no byte-order mark

    const auto xml = juce::XmlDocument::parse (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMS"));
    EXPECT_EQ (xml->getNumAttributes(), 1);
    EXPECT_EQ (xml->getStringAttribute ("displayName"), "plain");
    // One PARAM child for each parameter, and nothing else.
    EXPECT_EQ (xml->getNumChildElements(), (int) processor->getParameters().size());
    for (const auto* child : xml->getChildIterator())
        EXPECT_TRUE (child->hasTagName ("PARAM"));
}

TEST_F (PresetFilesTest, FileWithoutADisplayNameOrAnEmptyOneIsNamedAfterTheFile)
{
    struct Case
    {
        const char* label;
        std::optional<juce::String> displayName; // the attribute, or none
        juce::String shown;
    };
    const Case cases[] {
        { "no display name", std::nullopt, "Night Drive" },
        { "an empty display name", juce::String(), "Night Drive" },
        { "a display name", juce::String ("Dusk"), "Dusk" },
    };

    auto& editor = openEditor();
    // Writes a valid file once, so each case edits a copy of real saved parameters.
    ASSERT_TRUE (editor.writeUserPreset (userFolder(), "first"));
    const auto state = juce::XmlDocument::parse (userFolder().getChildFile ("first.xml"));
    const auto file = userFolder().getChildFile ("Night Drive.xml");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Away from the first factory preset, whose name an empty name used to show.
        editor.loadFactoryPreset (3);
        // A copy, so each case starts from the unmodified document without leftovers from the
        // previous case.
        auto xml = std::make_unique<juce::XmlElement> (*state);
        xml->removeAttribute ("displayName");
        if (c.displayName.has_value())
            xml->setAttribute ("displayName", *c.displayName);
        ASSERT_TRUE (file.replaceWithText (xml->toString()));

        ASSERT_TRUE (editor.loadUserPresetFile (file));
        EXPECT_EQ (processor->getPresetName(), c.shown);
        EXPECT_EQ (editor.getHeader().getPresetNavStrip().getPresetName(), c.shown);

        // The state a host saves carries the name, and the next save writes it into the file.
        juce::MemoryBlock saved;
        processor->getStateInformation (saved);
        KestrixAudioProcessor restored;
        restored.setStateInformation (saved.getData(), (int) saved.getSize());
        // A state round trip through a new processor carries the shown name, even when the file
        // had no display name.
        EXPECT_EQ (restored.getPresetName(), c.shown);

        // The source is Night Drive.xml, so a plain save rewrites that file and fills in the
        // display name the file lacked.
        editor.saveCurrentPreset (false);
        EXPECT_EQ (juce::XmlDocument::parse (file)->getStringAttribute ("displayName"), c.shown);
    }
}

TEST_F (PresetFilesTest, NamesWithoutTheDialogFollowTheProcessorsName)
{
    auto& editor = openEditor();

    // Sounds that came from no user file: the file is named after the preset.
    processor->setPresetNameAndSource ({}, "factory:init_clean.xml");
    editor.saveCurrentPreset (false);
    EXPECT_TRUE (userFolder().getChildFile ("untitled.xml").existsAsFile());
    EXPECT_EQ (processor->getPresetName(), "untitled");

    processor->setPresetNameAndSource ("   ", "factory:init_clean.xml");
    editor.saveCurrentPreset (false);
    EXPECT_TRUE (userFolder().getChildFile ("preset.xml").existsAsFile());
    EXPECT_EQ (juce::XmlDocument::parse (userFolder().getChildFile ("preset.xml"))->getStringAttribute ("displayName"), "   ");

    // Saving twice under one name replaces the file, the second time as the preset's own.
    processor->setPresetNameAndSource ("twice", "factory:init_clean.xml");
    // The first save makes twice.xml the preset's source, so the second save replaces it without a
    // question.
    editor.saveCurrentPreset (false);
    processor->getParameters()[0]->setValueNotifyingHost (0.9f);
    editor.saveCurrentPreset (false);
    const auto xml = juce::XmlDocument::parse (userFolder().getChildFile ("twice.xml"));
    // Compares the first PARAM's value with the live value of the parameter that PARAM names,
    // looked up by its id.
    EXPECT_EQ (xml->getChildElement (0)->getDoubleAttribute ("value"),
               (double) processor->parameters.getRawParameterValue (xml->getChildElement (0)->getStringAttribute ("id"))->load());
    EXPECT_TRUE (leftovers (userFolder()).isEmpty());
    EXPECT_TRUE (replaceQuestions.isEmpty());
}

TEST_F (PresetFilesTest, BadFilesChangeNothingAndSaySo)
{
    auto& editor = openEditor();
    userFolder().createDirectory();
    editor.writeUserPreset (userFolder(), "good");
    const auto good = juce::XmlDocument::parse (userFolder().getChildFile ("good.xml"));

    // A file outside the presets, named in doctype-file.xml's declaration. The load must be
    // refused rather than reading it.
    const auto secret = folder.getChildFile ("secret.txt");
    secret.replaceWithText ("outside");

    auto withinCap = good->toString();
    // maxPresetFileBytes spaces in front of a valid document push it past the size cap while
    // keeping it well-formed.
    const auto padding = juce::String::repeatedString (" ", (int) presetfiles::maxPresetFileBytes);

    const std::pair<const char*, juce::String> cases[] = {
        { "not-xml.xml", "this is not XML at all" },
        { "wrong-root.xml", "<?xml version=\"1.0\"?><THEME><PARAM id=\"filterCutoff\" value=\"100\"/></THEME>" },
        { "empty.xml", "" },
        { "huge.xml", withinCap.replace ("<PARAMS", padding + "<PARAMS") },
        { "doctype-zero.xml", "<?xml version=\"1.0\"?><!DOCTYPE PARAMS SYSTEM \"/dev/zero\"><PARAMS/>" },
        { "doctype-file.xml", "<?xml version=\"1.0\"?><!doctype PARAMS SYSTEM \"" + secret.getFullPathName() + "\"><PARAMS/>" },
        { "binary.xml", juce::String::fromUTF8 ("<PARAMS>\xff\xfe</PARAMS>") },
        { "endless.xml", "<?xml version=\"1.0\"?><PARAMS><PARAM id=\"drive\" value=\"1\"/><?edited?>text</PARAMS>" },
    };

    processor->getParameters()[3]->setValueNotifyingHost (0.42f);
    const PresetSnapshot before (*processor);

    for (const auto& [name, content] : cases)
    {
        const auto file = folder.getChildFile (name);
        // Written as raw bytes, because writing these as text would re-encode the invalid bytes.
        if (juce::String (name) == "binary.xml")
        {
            const char bytes[] = "<PARAMS>\xff\xfe</PARAMS>";
            file.replaceWithData (bytes, sizeof (bytes) - 1);
        }
        else
        {
            file.replaceWithText (content, false, false, nullptr);
        }

        EXPECT_FALSE (editor.loadUserPresetFile (file)) << name;
        EXPECT_TRUE (PresetSnapshot (*processor) == before) << name;
        EXPECT_TRUE (notice().startsWith ("Preset not loaded")) << name << ": " << notice();
        // A refused load reports through the notice alone and leaves no modal window open.
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << name;
    }

    // Every hostile document is refused with the document type message, whatever the declaration
    // holds.
    for (const auto& document : testsupport::hostileXmlDocuments ("PARAMS", "PARAM", "value"))
    {
        const auto file = folder.getChildFile ("declared.xml");
        file.replaceWithData (document.bytes.getData(), document.bytes.getSize());
        EXPECT_FALSE (editor.loadUserPresetFile (file)) << document.name;
        EXPECT_TRUE (PresetSnapshot (*processor) == before) << document.name;
        EXPECT_EQ (notice(), "Preset not loaded: declared.xml has a document type declaration") << document.name;
    }

    for (const auto& document : testsupport::brokenEncodingDocuments ("PARAMS", "PARAM", "value"))
    {
        const auto file = folder.getChildFile ("broken.xml");
        file.replaceWithData (document.bytes.getData(), document.bytes.getSize());
        EXPECT_FALSE (editor.loadUserPresetFile (file)) << document.name;
        EXPECT_TRUE (PresetSnapshot (*processor) == before) << document.name;
        EXPECT_EQ (notice(), "Preset not loaded: broken.xml is not text in UTF-8, or in UTF-16 with a byte-order mark") << document.name;
    }

    // A missing file and a folder are refused and keep the state; their notices are not checked
    // here.
    EXPECT_FALSE (editor.loadUserPresetFile (folder.getChildFile ("absent.xml")));
    EXPECT_TRUE (PresetSnapshot (*processor) == before);
    EXPECT_FALSE (editor.loadUserPresetFile (userFolder()));
    EXPECT_TRUE (PresetSnapshot (*processor) == before);

    // A named pipe picked as a preset would keep the editor waiting for a writer.
    const testsupport::NamedPipe pipe (folder.getChildFile ("pipe.xml"));
    ASSERT_TRUE (pipe.exists());
    bool loaded = true;
    // readsWithoutWaiting runs the load and checks that opening the pipe did not block.
    EXPECT_TRUE (pipe.readsWithoutWaiting ([&]
                                           { loaded = editor.loadUserPresetFile (pipe.file); }));
    EXPECT_FALSE (loaded);
    EXPECT_TRUE (PresetSnapshot (*processor) == before);
    EXPECT_EQ (notice(), "Preset not loaded: pipe.xml is not a regular file");
}

// The parser recurses once per element that holds others, without a bound: a preset nested a few
// ten thousand deep (some hundred kilobytes, under the size cap) would overflow the stack. Depth
// is what counts, not the number of elements or of tags.
TEST_F (PresetFilesTest, PresetsNestedTooDeeplyAreRefusedAndSaySoWhileWideOnesLoad)
{
    auto& editor = openEditor();
    const auto limit = kestrix::presets::maxElementDepth;
    const auto param = juce::String ("<PARAM id=\"drive\" value=\"0.5\"/>");

    // The preset's root and `depth` - 1 elements inside it, each holding `inside`.
    const auto nested = [&] (int depth, const juce::String& inside)
    {
        juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMS displayName=\"deep\">" + param);
        for (int level = 2; level <= depth; ++level)
            text << "<group level=\"" << level << "\">" << inside;
        for (int level = 2; level <= depth; ++level)
            text << "</group>";
        return text + "</PARAMS>";
    };
    const auto selfClosing = juce::String::repeatedString ("<note/>", 20);
    // Tags inside a comment or an attribute value must not count toward depth. Each level
    // therefore holds 20 "<group>" strings that are not elements.
    const auto comment = "<!-- " + juce::String::repeatedString ("<group>", 20) + " -->";
    const auto quoted = "<note text=\"" + juce::String::repeatedString ("<group>", 20) + "\" more='>>>'/>";
    // Many siblings right under the root stay at a depth of 2, however many there are.
    const auto wide = [&] (const juce::String& element, int count)
    { return "<PARAMS displayName=\"wide\">" + param + juce::String::repeatedString (element, count) + "</PARAMS>"; };

    const std::pair<const char*, juce::String> loaded[] {
        { "at the limit", nested (limit, {}) },
        { "at the limit, self-closing elements in each", nested (limit, selfClosing) },
        { "at the limit, comments holding tags in each", nested (limit, comment) },
        { "at the limit, values holding tags and > in each", nested (limit, quoted) },
        { "5000 self-closing elements", wide ("<note/>", 5000) },
        { "1001 closed elements", wide ("<note></note>", 1001) },
    };
    for (const auto& [name, text] : loaded)
    {
        const auto file = folder.getChildFile ("deep.xml");
        ASSERT_TRUE (file.replaceWithText (text));
        // Reset before each load, so the source check after it shows this load succeeded.
        processor->setPresetNameAndSource ("before", "factory:init_clean.xml");
        EXPECT_TRUE (editor.loadUserPresetFile (file)) << name << ": " << notice();
        EXPECT_EQ (processor->getPresetSource(), "user:" + file.getFullPathName()) << name;
    }

    processor->setPresetNameAndSource ("kept", "factory:init_clean.xml");
    const PresetSnapshot before (*processor);
    const std::pair<const char*, juce::String> refused[] {
        { "just over the limit", nested (limit + 1, {}) },
        { "over the limit, self-closing elements in each", nested (limit + 1, selfClosing) },
        { "over the limit, comments holding tags in each", nested (limit + 1, comment) },
        { "over the limit, values holding tags and > in each", nested (limit + 1, quoted) },
        { "30000 deep, where the parser's stack runs out", "<PARAMS>" + juce::String::repeatedString ("<a>", 30000) + juce::String::repeatedString ("</a>", 30000) + "</PARAMS>" },
    };
    for (const auto& [name, text] : refused)
    {
        const auto file = folder.getChildFile ("deep.xml");
        ASSERT_TRUE (file.replaceWithText (text));
        EXPECT_FALSE (editor.loadUserPresetFile (file)) << name;
        EXPECT_TRUE (PresetSnapshot (*processor) == before) << name;
        EXPECT_EQ (notice(), "Preset not loaded: deep.xml nests elements too deeply") << name;
    }
}

TEST_F (PresetFilesTest, FailedSavesKeepTheOldFileAndTheStateAndSaySo)
{
    auto& editor = openEditor();
    processor->setPresetNameAndSource ("kept", "factory:init_clean.xml");
    processor->presetDirty = true;
    const PresetSnapshot before (*processor);

    // The folder's place holds a plain file: nothing can be created in it, not even by root.
    const auto plainFile = folder.getChildFile ("not-a-folder");
    plainFile.replaceWithText ("x");
    EXPECT_FALSE (editor.writeUserPreset (plainFile, "sound"));
    EXPECT_TRUE (PresetSnapshot (*processor) == before);
    EXPECT_TRUE (notice().startsWith ("Preset not saved")) << notice();
    EXPECT_EQ (plainFile.loadFileAsString(), "x");

    // A folder stands where the preset file goes: no rename can replace it, not even as root.
    const auto presets = folder.getChildFile ("presets");
    // A folder named sound.xml stands where the file goes. It must remain a folder, with its own
    // contents untouched, and no temporary file may be left next to it.
    presets.getChildFile ("sound.xml").createDirectory();
    presets.getChildFile ("sound.xml").getChildFile ("inside.txt").replaceWithText ("kept");
    EXPECT_FALSE (editor.writeUserPreset (presets, "sound"));
    EXPECT_TRUE (PresetSnapshot (*processor) == before);
    EXPECT_TRUE (presets.getChildFile ("sound.xml").isDirectory());
    EXPECT_EQ (presets.getChildFile ("sound.xml/inside.txt").loadFileAsString(), "kept");
    EXPECT_TRUE (leftovers (presets).isEmpty()) << leftovers (presets).joinIntoString (", ");
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (PresetFilesTest, SavedPresetSurvivesARestart)
{
    auto& editor = openEditor();
    setDistinctValues (*processor, 0.55f);
    const auto saved = rawValues (*processor);
    editor.writeUserPreset (kestrix::ui::Editor::userPresetFolder(), "Keeper");

    // The processor's values after the restart must differ from the saved ones, so the load below
    // has something to prove.
    restart();
    ASSERT_NE (rawValues (*processor), saved);

    this->editor.reset();
    // A new editor starts the file chooser. The fixture records where it opens and holds the
    // callback, which is then called as if the user picked Keeper.xml.
    openEditor().loadPresetFromFile();
    EXPECT_EQ (chooserStart, userFolder());
    ASSERT_TRUE (pendingChoice != nullptr);
    pendingChoice (userFolder().getChildFile ("Keeper.xml"));

    EXPECT_EQ (rawValues (*processor), saved);
    EXPECT_EQ (processor->getPresetName(), "Keeper");
    EXPECT_FALSE (processor->presetDirty.load());
}

TEST_F (PresetFilesTest, ChooserResultsAfterCancelOrAfterTheEditorIsGoneTouchNothing)
{
    auto& editor = openEditor();
    editor.writeUserPreset (userFolder(), "stored");
    processor->getParameters()[5]->setValueNotifyingHost (0.2f);
    const PresetSnapshot before (*processor);

    editor.loadPresetFromFile();
    // An empty File stands for a cancelled chooser.
    pendingChoice (juce::File());
    EXPECT_TRUE (PresetSnapshot (*processor) == before);

    editor.loadPresetFromFile();
    // The callback is kept past the editor's destruction. Calling it then must leave the processor
    // as it was.
    auto late = pendingChoice;
    this->editor.reset();
    late (userFolder().getChildFile ("stored.xml"));
    EXPECT_TRUE (PresetSnapshot (*processor) == before);
}

TEST_F (PresetFilesTest, RevealCreatesTheFolderAndShowsIt)
{
    auto& editor = openEditor();
    // The folder must not exist beforehand, so the check below shows the reveal created it.
    ASSERT_FALSE (userFolder().exists());
    editor.revealUserPresetFolder();
    EXPECT_TRUE (userFolder().isDirectory());
    EXPECT_EQ (revealed, juce::StringArray { userFolder().getFullPathName() });
}

TEST_F (PresetFilesTest, FactoryStepsStopAtBothEndsAndCrossCategories)
{
    auto& editor = openEditor();
    const kestrix::presets::Catalogue catalogue;
    const auto entries = catalogue.allEntries();
    const int count = (int) entries.size();
    // Positions count from 1. With a first category of 8 presets, for example, this is 9, and
    // position p is entries[p - 1].
    const int firstOfSecondCategory = (int) catalogue.categories[0].presets.size() + 1;

    // A step past either end loads nothing: the position, the name and the unsaved edits stay.
    struct Step
    {
        int index, position;
        bool loads;
    };
    // Indexes 0 and -5 stay at position 1, and count + 1 stays at count. A step that loads nothing
    // keeps the dirty mark; a load clears it.
    const Step steps[] = {
        { 1, 1, true },
        { 0, 1, false },
        { -5, 1, false },
        { firstOfSecondCategory, firstOfSecondCategory, true },
        { count, count, true },
        { count + 1, count, false },
    };

    for (const auto& step : steps)
    {
        // Set before every step, so the dirty check tells whether that step loaded a preset.
        processor->presetDirty = true;
        editor.loadFactoryPreset (step.index);
        const auto& entry = *entries[(size_t) step.position - 1];
        EXPECT_EQ (editor.getPresetIndex(), step.position) << step.index;
        EXPECT_EQ (processor->getPresetName(), entry.displayName) << step.index;
        EXPECT_EQ (processor->getPresetSource(), "factory:" + entry.xml) << step.index;
        EXPECT_EQ (processor->presetDirty.load(), !step.loads) << step.index;
    }

    // Loads the last preset of the first category, so the next step crosses into the second
    // category.
    editor.loadFactoryPreset (firstOfSecondCategory - 1);
    // The header's next arrow from the last preset of the first category.
    editor.loadFactoryPreset (editor.getPresetIndex() + 1);
    EXPECT_EQ (processor->getPresetSource(), "factory:" + entries[(size_t) firstOfSecondCategory - 1]->xml);
}

TEST_F (PresetFilesTest, FactoryEntriesThatCannotBeAppliedChangeNothing)
{
    openEditor();
    // One entry is marked unavailable, and one is marked available but names no existing file.
    // Both must fail with a message naming the entry, and leave the state as it was.
    kestrix::presets::Catalogue::Entry unavailable;
    unavailable.xml = "init_shape.xml";
    unavailable.displayName = "switched off";
    unavailable.available = false;

    kestrix::presets::Catalogue::Entry missing;
    missing.xml = "no_such_preset.xml";
    missing.displayName = "claimed";
    missing.available = true;

    processor->getParameters()[2]->setValueNotifyingHost (0.6f);
    const PresetSnapshot before (*processor);

    for (const auto* entry : { &unavailable, &missing })
    {
        const auto result = presetfiles::applyFactoryPreset (*processor, *entry);
        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (entry->displayName));
        EXPECT_TRUE (PresetSnapshot (*processor) == before) << entry->displayName;
    }

    // A copy of the available entry with a real file name, to show that a well-formed entry does
    // apply.
    kestrix::presets::Catalogue::Entry real = missing;
    real.xml = "init_shape.xml";
    real.displayName = "init shape";
    EXPECT_TRUE (presetfiles::applyFactoryPreset (*processor, real).wasOk());
    EXPECT_EQ (processor->getPresetSource(), "factory:init_shape.xml");
}

TEST_F (PresetFilesTest, BrowserLoadTakesOverNameSourceAndPosition)
{
    auto& editor = openEditor();
    // Loaded by file name, as the browser reports it. The editor must then show the 1-based
    // position of that entry in allEntries.
    editor.onFactoryPresetLoaded ("dub_glacier.xml");
    const kestrix::presets::Catalogue catalogue;
    const auto entries = catalogue.allEntries();
    const auto position = (int) (std::find_if (entries.begin(), entries.end(), [] (auto* e)
                                               { return e->xml == "dub_glacier.xml"; }) -
                                 entries.begin()) +
                          1;
    EXPECT_EQ (editor.getPresetIndex(), position);
    EXPECT_EQ (processor->getPresetName(), catalogue.findByXml ("dub_glacier.xml")->displayName);
    EXPECT_EQ (processor->getPresetSource(), "factory:dub_glacier.xml");
}

} // namespace
