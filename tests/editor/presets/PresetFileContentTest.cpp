/*
 * Checks what the editor accepts in a user preset file and what it writes back. The cases are
 * unknown or repeated parameter ids, files in several Unicode encodings, very long preset names,
 * and leftover temporary files that opening the user folder, the themes folder or the settings
 * store removes. Each test writes files into the fixture's private folder, either through the
 * editor or by hand, then loads or saves them. It then compares parameter raw values, the preset
 * name and the notice text. The helpers before the tests build a preset's raw bytes in UTF-16 or
 * one byte per character, and swap the display name in a saved preset's text.
 */
#include "PresetFilesTestSupport.h"

#include "editor/workflow/ThemesFolder.h"

#include "ui/files/WholeFileWriter.h"

// What a user preset file may hold and be called: the program loads every file it saved, and
// files that editors elsewhere saved in another Unicode encoding.
namespace
{
using presetfilestest::PresetFilesTest;
using presetfilestest::PresetSnapshot;
using presetfilestest::rawValues;
using presetfilestest::setDistinctValues;

// The test checks this count against the processor's parameter list as well as against the saved
// file.
constexpr int layoutParameterCount = 157;

// Counts only direct children tagged PARAM; other elements are ignored.
int countParams (const juce::XmlElement& preset)
{
    int count = 0;
    for (const auto* child : preset.getChildIterator())
        count += child->hasTagName ("PARAM") ? 1 : 0;
    return count;
}

// Writes a byte-order mark and then every UTF-16 unit high byte first. For little-endian it
// afterwards swaps every byte pair, the mark included, so the mark becomes 0xff 0xfe.
juce::MemoryBlock utf16Bytes (const juce::String& text, bool bigEndian)
{
    juce::MemoryBlock bytes;
    const juce::uint8 mark[] { 0xfe, 0xff };
    bytes.append (mark, 2);
    for (auto unit = text.toUTF16(); !unit.isEmpty(); ++unit)
    {
        // Surrogate pairs come out of the pointer as whole characters: split them again.
        const auto c = (juce::uint32) *unit;
        // A code point c at or above 0x10000 becomes two units taken from c - 0x10000: the top ten
        // bits are added to 0xd800 and the low ten to 0xdc00. For example, 0x10437 gives 0xd801
        // and 0xdc37.
        const auto units = c >= 0x10000 ? std::vector<juce::uint32> { 0xd800 + ((c - 0x10000) >> 10), 0xdc00 + ((c - 0x10000) & 0x3ff) }
                                        : std::vector<juce::uint32> { c };
        for (const auto u : units)
        {
            const juce::uint8 pair[] { (juce::uint8) (u >> 8), (juce::uint8) (u & 0xff) };
            bytes.append (pair, 2);
        }
    }

    // The loop steps by byte pairs and stops before a lone final byte, though every unit appended
    // above has two bytes.
    if (!bigEndian)
        for (size_t i = 0; i + 1 < bytes.getSize(); i += 2)
            std::swap (bytes[i], bytes[i + 1]);
    return bytes;
}

juce::String withDisplayName (const juce::String& presetText, const juce::String& name)
{
    // Expects the text to hold a displayName attribute. 13 is the length of displayName=" so start
    // is the value's first character, and everything up to the closing quote is replaced by name.
    const auto start = presetText.indexOf ("displayName=\"") + 13;
    return presetText.substring (0, start) + name + presetText.substring (presetText.indexOfChar (start, '"'));
}

// Keeps only the low byte of each character; for characters below 256 that is their Latin-1 byte.
juce::MemoryBlock latin1Bytes (const juce::String& text)
{
    juce::MemoryBlock bytes;
    for (const auto c : text)
    {
        const auto byte = (juce::uint8) c;
        bytes.append (&byte, 1);
    }
    return bytes;
}

TEST_F (PresetFilesTest, UnknownIdsAreDroppedOnLoadingAndTheSavedFileHoldsTheLayoutsParameters)
{
    auto& editor = openEditor();
    setDistinctValues (*processor, 0.41f);
    const auto sound = rawValues (*processor);
    ASSERT_TRUE (editor.writeUserPreset (userFolder(), "Base"));

    // 2,000 ids of no parameter, and a second "filterCutoff" that the first one wins over.
    auto crowded = juce::XmlDocument::parse (userFolder().getChildFile ("Base.xml"));
    // The file the editor just saved must parse before it is extended.
    ASSERT_NE (crowded, nullptr);
    for (int i = 0; i < 2000; ++i)
    {
        auto* param = crowded->createNewChildElement ("PARAM");
        param->setAttribute ("id", "unknown" + juce::String (i));
        param->setAttribute ("value", i);
    }
    // Its value of 123 would change the sound if this later occurrence were the one applied, so
    // the equality check after loading catches that.
    auto* second = crowded->createNewChildElement ("PARAM");
    second->setAttribute ("id", "filterCutoff");
    second->setAttribute ("value", 123.0);
    const auto crowdedFile = userFolder().getChildFile ("Crowded.xml");
    ASSERT_TRUE (crowdedFile.replaceWithText (crowded->toString()));

    ASSERT_TRUE (editor.loadUserPresetFile (crowdedFile)) << notice();
    EXPECT_EQ (rawValues (*processor), sound);

    // Saving again after the crowded load must write only the layout's parameters: one PARAM each,
    // no unknown id, no other child element, under 16 KiB.
    ASSERT_TRUE (editor.writeUserPreset (userFolder(), "Trimmed"));
    const auto trimmedFile = userFolder().getChildFile ("Trimmed.xml");
    const auto trimmed = juce::XmlDocument::parse (trimmedFile);
    ASSERT_NE (trimmed, nullptr);
    EXPECT_EQ (countParams (*trimmed), layoutParameterCount);
    EXPECT_EQ ((int) processor->getParameters().size(), layoutParameterCount);
    EXPECT_EQ (trimmed->getNumChildElements(), layoutParameterCount);
    EXPECT_LT (trimmedFile.getSize(), 16 * 1024);

    // The values are scrambled before loading, so the equality check shows that the file restored
    // the sound, not leftover state.
    setDistinctValues (*processor, 0.8f);
    ASSERT_TRUE (editor.loadUserPresetFile (trimmedFile)) << notice();
    EXPECT_EQ (rawValues (*processor), sound);
    EXPECT_EQ (processor->getPresetName(), "Trimmed");
}

TEST_F (PresetFilesTest, UnicodeFilesWithOrWithoutAByteOrderMarkLoadAndOtherEncodingsAreRefused)
{
    auto& editor = openEditor();
    setDistinctValues (*processor, 0.17f);
    const auto sound = rawValues (*processor);
    const juce::String name (juce::CharPointer_UTF8 ("Gr\xc3\xbcn Bass \xf0\x9f\x8e\xb9"));
    ASSERT_TRUE (editor.writeUserPreset (userFolder(), name));
    // The program writes characters beyond ASCII as references; editors elsewhere write them as
    // they are, in the file's encoding.
    const auto saved = userFolder().getChildFile (kestrix::ui::sanitisePresetFileName (name) + ".xml").loadFileAsString();
    // Puts the name back as raw characters in place of the references the program wrote, so every
    // encoding below carries the name in its own bytes.
    const auto text = withDisplayName (saved, name);
    ASSERT_TRUE (text.contains (name));
    // The same text, declaring UTF-16, for the UTF-16 cases.
    const auto utf16Text = text.replace ("encoding=\"UTF-8\"", "encoding=\"UTF-16\"");

    juce::MemoryBlock utf8WithMark;
    const juce::uint8 mark[] { 0xef, 0xbb, 0xbf };
    utf8WithMark.append (mark, 3);
    // The UTF-8 mark comes first, then the text's UTF-8 bytes unchanged.
    utf8WithMark.append (text.toRawUTF8(), text.getNumBytesAsUTF8());

    const juce::String latinName (juce::CharPointer_UTF8 ("Gr\xc3\xbcn Bass"));
    // This text is declared ISO-8859-1 and written one byte per character by latin1Bytes; the
    // expected result is refusal.
    const auto latinText = withDisplayName (saved, latinName).replace ("encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\"");

    // Valid big-endian UTF-16 followed by one more unit in the high-surrogate range 0xd800..0xdbff
    // with nothing after it, so the last pair is incomplete.
    auto loneSurrogate = utf16Bytes (utf16Text, true);
    const juce::uint8 highSurrogate[] { 0xd8, 0x00 };
    loneSurrogate.append (highSurrogate, 2);

    struct Case
    {
        const char* label;
        juce::MemoryBlock bytes;
        juce::String expectedName; // empty: refused
    };
    const Case cases[] {
        { "UTF-8", juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), name },
        { "UTF-8 with a byte-order mark", utf8WithMark, name },
        { "UTF-16 little-endian with a byte-order mark", utf16Bytes (utf16Text, false), name },
        { "UTF-16 big-endian with a byte-order mark", utf16Bytes (utf16Text, true), name },
        { "Latin-1", latin1Bytes (latinText), {} },
        { "UTF-16 ending in half a surrogate pair", loneSurrogate, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto file = folder.getChildFile ("encoded.xml");
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        setDistinctValues (*processor, 0.66f);
        // A name and source unlike anything in the file, so the snapshot shows whether a refused
        // load touched them.
        processor->setPresetNameAndSource ("before", "factory:init_clean.xml");
        const PresetSnapshot before (*processor);

        const auto loaded = editor.loadUserPresetFile (file);
        // An empty expected name marks a case that must be refused.
        EXPECT_EQ (loaded, c.expectedName.isNotEmpty()) << notice();
        if (loaded)
        {
            EXPECT_EQ (rawValues (*processor), sound);
            EXPECT_EQ (processor->getPresetName(), c.expectedName);
            continue;
        }

        // A refused load leaves values, name, source and dirty flag as they were, and the notice
        // names the file and the accepted encodings.
        EXPECT_TRUE (PresetSnapshot (*processor) == before);
        EXPECT_EQ (notice(), "Preset not loaded: encoded.xml is not text in UTF-8, or in UTF-16 with a byte-order mark");
    }
}

TEST_F (PresetFilesTest, LongNamesSaveWithinTheFileNameLimitAndLoadAgain)
{
    auto& editor = openEditor();
    const auto cjk = juce::String (juce::CharPointer_UTF8 ("\xe9\x9f\xb3"));

    // 200, 238 and 251 single-byte characters fit the 251-byte stem whole, while 300 are cut; 80
    // three-byte characters take 240 bytes and fit, while 90 take 270 and are cut.
    const juce::String names[] {
        juce::String::repeatedString ("a", 200),
        juce::String::repeatedString ("b", 238),
        juce::String::repeatedString ("c", 300),
        juce::String::repeatedString ("d", 251),
        juce::String::repeatedString (cjk, 80),
        juce::String::repeatedString (cjk, 90),
    };

    for (const auto& name : names)
    {
        SCOPED_TRACE (name.length());
        // The seed grows with the name length; the fmod in setDistinctValues keeps every value
        // below 1 even at 300 * 0.05.
        setDistinctValues (*processor, 0.05f * (float) name.length());
        const auto sound = rawValues (*processor);

        ASSERT_TRUE (editor.writeUserPreset (userFolder(), name)) << notice();
        // The file is looked up through presetFileNamed rather than built from the name here,
        // because the stem may have been cut.
        const auto file = kestrix::ui::presetfiles::presetFileNamed (userFolder(), name);
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_LE (file.getFileName().getNumBytesAsUTF8(), 255u);

        setDistinctValues (*processor, 0.5f);
        ASSERT_TRUE (editor.loadUserPresetFile (file)) << notice();
        // The loaded preset keeps the full name even when its file name was cut.
        EXPECT_EQ (processor->getPresetName(), name);
        EXPECT_EQ (rawValues (*processor), sound);
    }

    // 251 bytes of stem leave room for ".xml": 83 characters of 3 bytes, cut between characters.
    const auto cjkStem = kestrix::ui::sanitisePresetFileName (juce::String::repeatedString (cjk, 90));
    EXPECT_EQ (cjkStem, juce::String::repeatedString (cjk, 83)) << "cut between characters";
}

TEST_F (PresetFilesTest, OpeningTheUserFolderRemovesOurTemporariesOlderThanAMinute)
{
    auto& editor = openEditor();
    const auto now = juce::Time::getCurrentTime();
    const auto twoMinutesAgo = now - juce::RelativeTime::minutes (2.0);

    struct Leftover
    {
        const char* name;
        juce::Time modified;
        bool removed;
    };
    // Only the first entry is expected to go. The second has the same form but is too young; the
    // other dot files and the ordinary preset have other forms.
    const Leftover leftovers[] {
        { ".kestrix-0123abcd.tmp", twoMinutesAgo, true },
        { ".kestrix-fedcba98.tmp", now, false }, // a save that may still be running
        { ".hidden.xml", twoMinutesAgo, false },
        { ".Bass_tempA.xml", twoMinutesAgo, false }, // the user's own drafts
        { ".draft_temp2024.xml", twoMinutesAgo, false },
        { ".MyBass_temp0123abcd.xml", twoMinutesAgo, false },
        { "MyBass.xml", twoMinutesAgo, false },
    };

    const std::pair<const char*, std::function<void()>> commands[] {
        { "reveal the folder", [&]
          { editor.revealUserPresetFolder(); } },
        { "load from a file", [&]
          { editor.loadPresetFromFile(); } },
        { "save", [&]
          { editor.saveCurrentPreset (false); } },
    };

    for (const auto& [command, run] : commands)
    {
        SCOPED_TRACE (command);
        // Files are recreated and aged before each command, so each command has to do the cleaning
        // on its own.
        ASSERT_TRUE (userFolder().createDirectory());
        for (const auto& leftover : leftovers)
        {
            const auto file = userFolder().getChildFile (leftover.name);
            ASSERT_TRUE (file.replaceWithText ("x"));
            // Modification time is the only thing separating the first two entries, so it is set
            // explicitly for every file.
            ASSERT_TRUE (file.setLastModificationTime (leftover.modified));
        }

        run();

        for (const auto& leftover : leftovers)
            EXPECT_NE (userFolder().getChildFile (leftover.name).exists(), leftover.removed) << leftover.name;
    }
}

TEST_F (PresetFilesTest, TemporariesOlderThanAMinuteAreCleanedInThemesAndBesideTheSettingsFile)
{
    const auto kestrixFolder = folder.getChildFile ("Kestrix");
    const auto dotfiles = folder.getChildFile ("dotfiles");
    ASSERT_TRUE (kestrixFolder.createDirectory());
    ASSERT_TRUE (dotfiles.createDirectory());

    struct Place
    {
        const char* label;
        std::function<void()> arrange;
        juce::File cleaned;
        std::function<void()> use;
    };
    // The store cleans as it is made, as when the program starts.
    const auto openStore = [this]
    {
        // Redirects first, so that sharedStore is created over this test's folder.
        kestrix::ui::settings::redirectForTests (folder);
        (void) kestrix::ui::settings::sharedStore();
    };
    const auto linkSettingsFile = [&]
    {
        // Removes the real settings file so the link can take its place; the link is created in
        // kestrixFolder and points at Kestrix.settings in dotfiles.
        kestrixFolder.getChildFile ("Kestrix.settings").deleteFile();
        ASSERT_TRUE (dotfiles.getChildFile ("Kestrix.settings").createSymbolicLink (kestrixFolder.getChildFile ("Kestrix.settings"), true));
    };
    // For each place, arrange runs first, cleaned is the folder seeded with leftovers, and use is
    // the action expected to clean it.
    const Place places[] {
        { "Themes", [] {}, kestrixFolder.getChildFile ("Themes"), []
          { (void) kestrix::ui::workflow::prepareThemesFolder(); } },
        { "beside the settings file", [] {}, kestrixFolder, openStore },
        { "beside the file a linked settings file names", linkSettingsFile, dotfiles, openStore },
        { "beside the link itself", linkSettingsFile, kestrixFolder, openStore },
    };

    const auto twoMinutesAgo = juce::Time::getCurrentTime() - juce::RelativeTime::minutes (2.0);
    // All three are aged by two minutes; only the .tmp file is expected to go, while a
    // settings-shaped temporary and a user draft stay.
    const std::pair<const char*, bool> leftovers[] {
        { ".kestrix-0123abcd.tmp", true },
        { ".Bass_tempA.xml", false },
        { ".Kestrix_temp89abcdef.settings", false },
    };

    for (const auto& place : places)
    {
        SCOPED_TRACE (place.label);
        place.arrange();
        ASSERT_TRUE (place.cleaned.createDirectory());
        for (const auto& [name, removed] : leftovers)
        {
            ASSERT_TRUE (place.cleaned.getChildFile (name).replaceWithText ("x"));
            ASSERT_TRUE (place.cleaned.getChildFile (name).setLastModificationTime (twoMinutesAgo));
        }
        // Left at the current time, so it is too young to be removed even in a folder that gets
        // cleaned.
        const auto young = place.cleaned.getChildFile (".kestrix-89abcdef.tmp");
        ASSERT_TRUE (young.replaceWithText ("x"));

        place.use();

        for (const auto& [name, removed] : leftovers)
            EXPECT_NE (place.cleaned.getChildFile (name).exists(), removed) << name;
        EXPECT_TRUE (young.exists());
    }
}

} // namespace
