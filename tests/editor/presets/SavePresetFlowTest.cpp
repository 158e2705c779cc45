/*
 * Tests which user preset file "Save preset" and "Save preset as…" write, and when they stop to
 * ask first. Each case sets a preset name, source and sound, then calls saveCurrentPreset. It
 * answers any pending name or replace question through answerName or answerReplace. It then
 * compares folderBytes taken before and after, so changedFiles names exactly the files the save
 * wrote. When nothing is written, the PresetSnapshot taken before the save must still match. When
 * a file is written, the processor must take it as its source, clear the dirty mark, and load the
 * same raw values back from it.
 */
#include "PresetFilesTestSupport.h"

#include "ui/browser/BrowseViewImpl.h"
#include "ui/files/WholeFileWriter.h"

#include "support/StreamThatStopsShort.h"

#include <optional>
#include <sys/stat.h>
#include <utility>

// Declared so the restore test can build processors the way a host does, through the plug-in's
// factory function.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

// Which file "Save preset" and "Save preset as…" write, and when they ask first: after an
// audition, over an existing file, and when the write fails.
namespace
{
using presetfilestest::PresetFilesTest;
using presetfilestest::PresetSnapshot;
using presetfilestest::rawValues;
using presetfilestest::setDistinctValues;
namespace files = kestrix::ui::files;

// Every file of a folder with its bytes.
std::map<juce::String, juce::MemoryBlock> folderBytes (const juce::File& folder)
{
    // Keyed by file name, so changedFiles reports names in sorted order. The iteration is not
    // recursive and lists only files, so subfolders are ignored. bytes[name] creates an entry even
    // when loadFileAsData fails, which leaves an empty block.
    std::map<juce::String, juce::MemoryBlock> bytes;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        entry.getFile().loadFileAsData (bytes[entry.getFile().getFileName()]);
    return bytes;
}

// The names of the files that are new or changed between two looks at a folder.
juce::StringArray changedFiles (const std::map<juce::String, juce::MemoryBlock>& before, const std::map<juce::String, juce::MemoryBlock>& after)
{
    // Only names present in `after` are checked, so a deleted file is never reported. For example,
    // before {A:x, B:y} and after {A:x, B:z, C:w} give {B, C}.
    juce::StringArray changed;
    for (const auto& [name, bytes] : after)
        if (const auto old = before.find (name); old == before.end() || old->second != bytes)
            changed.add (name);
    return changed;
}

// Adds helpers for preparing a loaded user preset, restoring a host state, reaching the browser,
// and answering the questions the fixture holds pending.
class SavePresetFlowTest : public PresetFilesTest
{
protected:
    // A user preset "MyBass" saved into the User folder and loaded from there, as a user has it.
    juce::File loadMyBass()
    {
        // The editor is dropped before the folder is deleted and reopened, so each call starts
        // with a fresh editor and an empty User folder. Loading the written file makes its path
        // the preset's source, as a real load would.
        editor.reset();
        userFolder().deleteRecursively();
        auto& opened = openEditor();
        setDistinctValues (*processor, 0.23f);
        EXPECT_TRUE (opened.writeUserPreset (userFolder(), "MyBass"));
        const auto file = userFolder().getChildFile ("MyBass.xml");
        EXPECT_TRUE (opened.loadUserPresetFile (file));
        return file;
    }

    // The host restores a state saved with another preset and a clean mark, as it does when a
    // project opens, and the editor's timer, which has seen the unsaved sound before, notices it.
    void restoreStateNamed (const juce::String& name, const juce::String& source = "factory:init_clean.xml")
    {
        // The restored state comes from a fresh processor, so its parameters are that processor's
        // own values. Only the name and source are set deliberately.
        editor->timerCallback();
        KestrixAudioProcessor other;
        other.setPresetNameAndSource (name, source);
        juce::MemoryBlock state;
        other.getStateInformation (state);
        processor->setStateInformation (state.getData(), (int) state.getSize());
        editor->timerCallback();
    }

    kestrix::ui::views::BrowseView::Impl& browser() { return editor->getBrowseView()->getImpl(); }

    // The browser's first row that holds an available preset.
    int firstAvailableRow()
    {
        // Returns -1 when no row is available.
        const auto& rows = browser().getList().rows;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->available)
                return (int) i;
        return -1;
    }

    void answerName (const juce::String& typed)
    {
        // An ASSERT failure here returns only from this helper, not from the test. std::exchange
        // clears the pending callback before calling it. Answering a name can raise a replace
        // question, which sets a new pendingReplace, and clearing afterwards would wipe it.
        ASSERT_TRUE (pendingName != nullptr);
        std::exchange (pendingName, nullptr) (typed);
    }

    void answerReplace (bool replace)
    {
        ASSERT_TRUE (pendingReplace != nullptr);
        std::exchange (pendingReplace, nullptr) (replace);
    }

    // Called at the start of every case, so questions recorded or left pending by the previous
    // case never count in the next one.
    void forgetQuestions()
    {
        suggestedNames.clear();
        replaceQuestions.clear();
        pendingName = nullptr;
        pendingReplace = nullptr;
    }
};

// An audition keeps the loaded preset's name and source but marks the sound unsaved. Until the
// next load or save, "Save preset" asks for a name and suggests the auditioned row's name instead
// of writing to the loaded file.
TEST_F (SavePresetFlowTest, AfterAnAuditionSaveAsksForANameUntilTheNextLoadOrSave)
{
    struct Case
    {
        const char* label;
        // Runs after the audition and before the folder is sampled, so files it writes itself are
        // not counted as the save's.
        std::function<void()> beforeSave; // what the user does between the audition and "Save preset"
        std::function<void()> answer;     // how the user answers the questions, if asked
        bool asksForName;
        std::function<juce::String()> writtenFile; // the one file written (named after the save), or empty
    };

    // Captured by reference in the "suggested name" case and filled in each iteration before that
    // case's answer runs.
    juce::String auditionedName;
    const auto none = []
    { return juce::String(); };
    const auto named = [] (const char* fileName)
    { return [fileName]
      { return juce::String (fileName); }; };
    // Evaluated after the save, so it reads the name the processor holds then. After a browser
    // LOAD, for example, that is the loaded factory preset's name.
    const auto namedAfterThePreset = [this]
    { return kestrix::ui::sanitisePresetFileName (processor->getPresetName()) + ".xml"; };
    // Makes the sound unsaved again after a load or save in beforeSave, so the save under test has
    // a changed sound to write.
    const auto nudge = [this]
    { processor->getParameters()[0]->setValueNotifyingHost (0.61f); };

    // An empty answer cancels the save. Typing "MyBass" collides with the existing MyBass.xml, so
    // a replace question follows, and declining it writes nothing. The cases after the audition
    // that load, save or restore make the next save go to the preset's own file without asking.
    const std::vector<Case> cases {
        { "cancelled", [] {}, [this]
          { answerName ({}); },
          true, none },
        { "a new name", [] {}, [this]
          { answerName ("Night Lead"); },
          true, named ("Night Lead.xml") },
        { "the suggested name", [] {}, [&]
          { answerName (auditionedName); },
          true, namedAfterThePreset },
        { "the loaded preset's name, not replaced", [] {}, [this]
          { answerName ("MyBass"); answerReplace (false); },
          true, none },
        { "after the browser's LOAD", [this]
          { browser().loadAndClose (firstAvailableRow()); },
          [] {}, false, namedAfterThePreset },
        { "after loading the user file again", [&]
          { editor->loadUserPresetFile (userFolder().getChildFile ("MyBass.xml")); nudge(); },
          [] {}, false, named ("MyBass.xml") },
        { "after a save under a new name", [&]
          { editor->saveCurrentPreset (false); answerName ("First"); forgetQuestions(); nudge(); },
          [] {}, false, named ("First.xml") },
        { "after the host restored a state", [this]
          { restoreStateNamed ("Restored Pad"); },
          [] {}, false, named ("Restored Pad.xml") },
        { "after a restored state of the name and source shown", [this]
          { restoreStateNamed ("MyBass", "user:" + userFolder().getChildFile ("MyBass.xml").getFullPathName()); },
          [] {}, false, named ("MyBass.xml") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        forgetQuestions();
        const auto myBass = loadMyBass();

        // Something undoable, which the audition's load clears like every preset load.
        processor->parameters.state.setProperty ("probe", 1, &processor->undoManager);
        // Makes sure there is an undo step, so the check after the audition shows the audition
        // cleared it.
        ASSERT_TRUE (processor->undoManager.canUndo());

        const auto row = firstAvailableRow();
        ASSERT_GE (row, 0);
        // Read before the audition, because the suggestion the save offers must match this row's
        // name.
        auditionedName = browser().getList().rows[(size_t) row]->displayName;
        browser().audition (row);

        // The audition changes the sound only: name and source stay MyBass's, and the dirty mark
        // is set.
        EXPECT_EQ (processor->getPresetName(), "MyBass");
        EXPECT_EQ (processor->getPresetSource(), "user:" + myBass.getFullPathName());
        EXPECT_TRUE (processor->presetDirty.load());
        EXPECT_FALSE (processor->undoManager.canUndo());

        c.beforeSave();
        const auto before = folderBytes (userFolder());
        const PresetSnapshot state (*processor);
        const auto soundAtSave = rawValues (*processor);

        editor->saveCurrentPreset (false);
        if (c.asksForName)
            EXPECT_EQ (suggestedNames, juce::StringArray { auditionedName });
        else
            EXPECT_TRUE (suggestedNames.isEmpty()) << suggestedNames.joinIntoString (", ");
        c.answer();

        const auto expected = c.writtenFile();
        const auto changed = changedFiles (before, folderBytes (userFolder()));
        // A save writes at most one file. An empty expected name means no file may change.
        EXPECT_EQ (changed, expected.isEmpty() ? juce::StringArray {} : juce::StringArray { expected }) << changed.joinIntoString (", ");

        if (expected.isEmpty())
        {
            // Nothing was written, so a cancelled or declined save must leave the snapshot taken
            // before the save untouched.
            EXPECT_TRUE (PresetSnapshot (*processor) == state);
            continue;
        }

        // The file holds the sound of the moment of saving, and it became the preset's own.
        const auto written = userFolder().getChildFile (expected);
        EXPECT_EQ (processor->getPresetSource(), "user:" + written.getFullPathName());
        EXPECT_FALSE (processor->presetDirty.load());
        // Overwriting every value first means that matching soundAtSave after the load can only
        // come from the file's contents.
        setDistinctValues (*processor, 0.9f);
        ASSERT_TRUE (editor->loadUserPresetFile (written));
        EXPECT_EQ (rawValues (*processor), soundAtSave);
    }
}

// A plain save writes to the preset's own user file when it has one; otherwise it writes into the
// User folder under the sanitised name. It asks before replacing any existing file that is not the
// preset's own. "Save preset as…" always asks for a name and treats every existing target as
// another file.
TEST_F (SavePresetFlowTest, SaveWritesToThePresetsOwnFileAndAsksBeforeReplacingAnother)
{
    struct Case
    {
        const char* label;
        bool saveAs;
        const char* name;
        // Paths are relative to the test folder. A null source stands for the factory source
        // "factory:init_clean.xml".
        const char* source;          // "user:" + this path below the test folder; a factory preset when null
        const char* typedName;       // the answer to "Save preset as…"
        std::optional<bool> replace; // the question asked and its answer; not asked when empty
        const char* writtenFile;     // below the test folder, or none
    };
    const Case cases[] {
        { "the loaded file, named otherwise", false, "MyBass", "Kestrix/User/Pad v2.xml", nullptr, std::nullopt, "Kestrix/User/Pad v2.xml" },
        { "the last saved file after a rename", false, "Renamed", "Kestrix/User/MyBass.xml", nullptr, std::nullopt, "Kestrix/User/MyBass.xml" },
        { "a factory preset with a new name", false, "Acid Line", nullptr, nullptr, std::nullopt, "Kestrix/User/Acid Line.xml" },
        { "a factory preset named like a user file, replaced", false, "MyBass", nullptr, nullptr, true, "Kestrix/User/MyBass.xml" },
        { "a factory preset named like a user file, kept", false, "MyBass", nullptr, nullptr, false, nullptr },
        { "a file loaded from elsewhere", false, "MyBass", "elsewhere/MyBass.xml", nullptr, false, nullptr },
        { "save as a new name", true, "MyBass", "Kestrix/User/MyBass.xml", "Fresh", std::nullopt, "Kestrix/User/Fresh.xml" },
        { "save as the preset's own file", true, "MyBass", "Kestrix/User/MyBass.xml", "MyBass", false, nullptr },
        { "save as a name that cleans up to an existing file, replaced", true, "MyBass", "Kestrix/User/MyBass.xml", "a:b", true, "Kestrix/User/a_b.xml" },
        { "save as a name that cleans up to an existing file, kept", true, "MyBass", "Kestrix/User/MyBass.xml", "a:b", false, nullptr },
    };

    openEditor();
    // Every existing file starts with this content, so any write by the save changes its bytes.
    const juce::String oldText ("<PARAMS displayName=\"old\"/>");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        forgetQuestions();
        // All four files are recreated for each case, because an earlier case may have replaced
        // one of them.
        for (const auto* path : { "Kestrix/User/MyBass.xml", "Kestrix/User/Pad v2.xml", "Kestrix/User/a_b.xml", "elsewhere/MyBass.xml" })
        {
            folder.getChildFile (path).deleteFile();
            ASSERT_TRUE (folder.getChildFile (path).create());
            ASSERT_TRUE (folder.getChildFile (path).replaceWithText (oldText));
        }
        // Removes files an earlier case may have added, so these names count as new when a case
        // writes them.
        for (const auto* added : { "Acid Line.xml", "Fresh.xml" })
            userFolder().getChildFile (added).deleteFile();

        const auto source = c.source != nullptr ? "user:" + folder.getChildFile (c.source).getFullPathName() : juce::String ("factory:init_clean.xml");
        processor->setPresetNameAndSource (c.name, source);
        // Changes a value after setting the name and source, so the snapshot includes an unsaved
        // change that a declined save must keep.
        processor->getParameters()[1]->setValueNotifyingHost (0.37f);
        const PresetSnapshot state (*processor);
        const auto beforeUser = folderBytes (userFolder());
        const auto beforeElsewhere = folderBytes (folder.getChildFile ("elsewhere"));

        editor->saveCurrentPreset (c.saveAs);
        EXPECT_EQ (suggestedNames.size(), c.saveAs ? 1 : 0);
        if (c.saveAs)
            answerName (c.typedName);

        EXPECT_EQ (replaceQuestions.size(), c.replace.has_value() ? 1 : 0);
        if (c.replace.has_value())
        {
            // The question names the sanitised file. For example, typing "a:b" asks about
            // "a_b.xml".
            const auto asked = c.saveAs ? kestrix::ui::sanitisePresetFileName (c.typedName) : kestrix::ui::sanitisePresetFileName (c.name);
            EXPECT_EQ (replaceQuestions[0], "A preset file named " + juce::String::fromUTF8 ("\xe2\x80\x9c") + asked + ".xml" + juce::String::fromUTF8 ("\xe2\x80\x9d") + " exists. Replace it?");
            answerReplace (*c.replace);
        }

        auto changed = changedFiles (beforeUser, folderBytes (userFolder()));
        for (const auto& name : changedFiles (beforeElsewhere, folderBytes (folder.getChildFile ("elsewhere"))))
            changed.add ("elsewhere/" + name);
        // Only the file name is compared. Any change under "elsewhere" is prefixed with
        // "elsewhere/", so it cannot match an expected name.
        EXPECT_EQ (changed, c.writtenFile != nullptr ? juce::StringArray { folder.getChildFile (c.writtenFile).getFileName() } : juce::StringArray {}) << changed.joinIntoString (", ");

        if (c.writtenFile == nullptr)
        {
            EXPECT_TRUE (PresetSnapshot (*processor) == state);
            continue;
        }

        const auto written = folder.getChildFile (c.writtenFile);
        const auto savedName = c.saveAs ? juce::String (c.typedName) : juce::String (c.name);
        // The file keeps the name as typed. "a:b" is stored as the displayName of a_b.xml.
        EXPECT_EQ (juce::XmlDocument::parse (written)->getStringAttribute ("displayName"), savedName);
        EXPECT_EQ (processor->getPresetName(), savedName);
        EXPECT_EQ (processor->getPresetSource(), "user:" + written.getFullPathName());
        EXPECT_FALSE (processor->presetDirty.load());
    }
}

// A write that fails partway leaves the old file's bytes, no temporary file, and the unchanged
// processor state. It reports a reason naming the file and never turns into a replace question.
TEST_F (SavePresetFlowTest, AFailedWriteKeepsTheOldFileAndTheStateAndSaysWhyFirst)
{
    struct Case
    {
        const char* label;
        std::function<void (const juce::File& folder)> breakIt;
        std::function<void (const juce::File& folder)> mendIt;
        juce::String reason;
    };
    // breakIt runs just before the save and mendIt just after it. The opener receives the
    // temporary file the save writes first, so a short or null stream fails before MyBass.xml is
    // touched.
    const std::vector<Case> cases {
        { "a full disk: the stream stops after 4,096 bytes",
          [] (const juce::File&)
          { files::setStreamOpenerForTests ([] (const juce::File& temporary)
                                            { return std::make_unique<testsupport::StreamThatStopsShort> (temporary, 4096); }); },
          [] (const juce::File&)
          { files::setStreamOpenerForTests ({}); },
          "the disk is full or the file was cut short" },
        { "a folder that refuses new files",
          [] (const juce::File&)
          { files::setStreamOpenerForTests ([] (const juce::File&)
                                            { return std::unique_ptr<juce::OutputStream>(); }); },
          [] (const juce::File&)
          { files::setStreamOpenerForTests ({}); },
          "its folder cannot be written" },
        // Decided from the mode bits, which do not stop an administrator's open.
        { "a read-only folder",
          [] (const juce::File& folder)
          { chmod (folder.getFullPathName().toRawUTF8(), 0555); },
          [] (const juce::File& folder)
          { chmod (folder.getFullPathName().toRawUTF8(), 0755); },
          "its folder is read-only" },
        { "a read-only file",
          [] (const juce::File& folder)
          { chmod (folder.getChildFile ("MyBass.xml").getFullPathName().toRawUTF8(), 0444); },
          [] (const juce::File& folder)
          { chmod (folder.getChildFile ("MyBass.xml").getFullPathName().toRawUTF8(), 0644); },
          "the file is read-only" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto myBass = loadMyBass();
        juce::MemoryBlock oldBytes;
        ASSERT_TRUE (myBass.loadFileAsData (oldBytes));
        // The file must be longer than 4,096 bytes, or the stream that stops at 4,096 would not
        // cut the write short.
        ASSERT_GT (oldBytes.getSize(), 4096u);

        processor->getParameters()[4]->setValueNotifyingHost (0.71f);
        const PresetSnapshot state (*processor);
        // The state must be dirty, so the check after the failure also shows the dirty mark was
        // kept.
        ASSERT_TRUE (state.dirty);

        c.breakIt (userFolder());
        editor->saveCurrentPreset (false);
        // Mended before any ASSERT can return early, so a failed case never leaves the test opener
        // or the mode bits in place for the next case.
        c.mendIt (userFolder());

        juce::MemoryBlock bytesAfter;
        ASSERT_TRUE (myBass.loadFileAsData (bytesAfter));
        EXPECT_EQ (bytesAfter, oldBytes);
        // Only MyBass.xml itself may remain in the folder.
        EXPECT_EQ (folderBytes (userFolder()).size(), 1u) << "no temporary file is left";
        EXPECT_TRUE (PresetSnapshot (*processor) == state);
        EXPECT_EQ (notice(), "Preset not saved: " + c.reason + " (MyBass.xml)");
        EXPECT_TRUE (replaceQuestions.isEmpty());
    }
}

// Two instances (a host running two of them, or the plug-in beside the standalone program) with
// one user preset open: a save over the other's change, or over a change made by hand, asks.
TEST_F (SavePresetFlowTest, SaveAsksBeforeReplacingAFileThatChangedOnDiskSinceItWasLoaded)
{
    // Two processor and editor pairs load the same file. Each editor compares the file with what
    // it last loaded or wrote and asks when they differ.
    const auto myBass = loadMyBass();
    KestrixAudioProcessor otherProcessor;
    auto otherEditor = std::make_unique<kestrix::ui::Editor> (otherProcessor);
    ASSERT_TRUE (otherEditor->loadUserPresetFile (myBass));

    const auto changedQuestion = juce::String::fromUTF8 ("\xe2\x80\x9c") + "MyBass.xml" + juce::String::fromUTF8 ("\xe2\x80\x9d") + " changed on disk since it was loaded. Replace it?";
    const auto bytesOf = [&myBass]
    {
        juce::MemoryBlock bytes;
        myBass.loadFileAsData (bytes);
        return bytes;
    };

    struct Step
    {
        const char* label;
        kestrix::ui::Editor* saver;
        KestrixAudioProcessor* sound;
        std::optional<bool> replace; // the question asked and its answer; not asked when empty
    };
    // First saves over its own load: no question. Second, which loaded before that save, is asked,
    // and declining leaves its view unchanged, so the next save asks again and replaces. Second
    // then saves over its own write without a question. First, whose last view predates second's
    // write, is asked again.
    const Step steps[] {
        { "the first instance saves: nothing changed since it loaded", editor.get(), processor.get(), std::nullopt },
        { "the second instance saves over it: asks, and keeps the first one's file", otherEditor.get(), &otherProcessor, false },
        { "asked again on the next save, and replaced", otherEditor.get(), &otherProcessor, true },
        { "the second instance saves again: its own file", otherEditor.get(), &otherProcessor, std::nullopt },
        { "the first instance now saves over the second one's", editor.get(), processor.get(), true },
    };

    // Starts at 0.2 on the first step and rises by 0.1 each step, so every save carries a value
    // different from the last one written.
    float nudge = 0.1f;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.label);
        forgetQuestions();
        step.sound->getParameters()[2]->setValueNotifyingHost (nudge += 0.1f);
        const auto soundAtSave = rawValues (*step.sound);
        const auto before = bytesOf();
        const PresetSnapshot state (*step.sound);

        step.saver->saveCurrentPreset (false);
        EXPECT_EQ (replaceQuestions, step.replace.has_value() ? juce::StringArray { changedQuestion } : juce::StringArray {});
        if (step.replace.has_value())
            answerReplace (*step.replace);

        // True only for a question answered no. An empty optional compares unequal to false, so
        // unasked steps go on to the written-file checks.
        if (step.replace == false)
        {
            EXPECT_EQ (bytesOf(), before);
            EXPECT_TRUE (PresetSnapshot (*step.sound) == state);
            continue;
        }

        EXPECT_FALSE (step.sound->presetDirty.load());
        // A fresh processor reads the file, so the check depends only on the bytes on disk, not on
        // either editor.
        KestrixAudioProcessor reader;
        ASSERT_TRUE (kestrix::ui::presetfiles::loadUserPreset (reader, myBass).wasOk());
        EXPECT_EQ (rawValues (reader), soundAtSave);
    }

    // A change by hand asks as well.
    forgetQuestions();
    const auto text = myBass.loadFileAsString();
    ASSERT_TRUE (text.contains ("MyBass"));
    // Changes the file's bytes after the first instance's last write in the loop, so its next save
    // must ask.
    ASSERT_TRUE (myBass.replaceWithText (text.replace ("MyBass", "MyBasS")));
    editor->saveCurrentPreset (false);
    EXPECT_EQ (replaceQuestions, juce::StringArray { changedQuestion });
    answerReplace (false);

    // A file removed since holds nothing to lose: it is written again without a question.
    forgetQuestions();
    // The second instance last wrote this file, but with the file gone there is nothing to compare
    // against, and the save recreates it.
    ASSERT_TRUE (myBass.deleteFile());
    otherEditor->saveCurrentPreset (false);
    EXPECT_TRUE (replaceQuestions.isEmpty());
    EXPECT_TRUE (myBass.existsAsFile());

    otherEditor.reset();
}

// A state restored by a host (a project opening, two instances in one project) or by the
// standalone program names a user preset: the file is taken as it is on disk at the restore, so
// another instance's save after that asks, as it does after a load.
TEST_F (SavePresetFlowTest, ARestoredStateAsksBeforeReplacingAFileThatChangedOnDiskSinceTheRestore)
{
    // The state now names MyBass and its user path as the source. Restoring it into other
    // instances makes them point at the same file.
    const auto myBass = loadMyBass();
    juce::MemoryBlock state;
    processor->getStateInformation (state);

    // The restore path uses the same "changed on disk since it was loaded" wording as a load.
    const auto changedQuestion = juce::String::fromUTF8 ("\xe2\x80\x9c") + "MyBass.xml" + juce::String::fromUTF8 ("\xe2\x80\x9d") + " changed on disk since it was loaded. Replace it?";
    const auto bytesOfMyBass = [&myBass]
    {
        juce::MemoryBlock bytes;
        myBass.loadFileAsData (bytes);
        return bytes;
    };

    // Two instances made as a host makes them, each with its editor open.
    struct Instance
    {
        // Each instance is built through the factory and cast to the concrete processor type,
        // which the editor and the steps need.
        std::unique_ptr<KestrixAudioProcessor> processor { dynamic_cast<KestrixAudioProcessor*> (createPluginFilter()) };
        std::unique_ptr<kestrix::ui::Editor> editor { std::make_unique<kestrix::ui::Editor> (*processor) };

        // Releases the editor before the processor it was built on.
        ~Instance() { editor.reset(); }
    };
    Instance first, second;

    struct Step
    {
        const char* label;
        std::function<void()> before; // what happens on disk or in the instances first
        Instance* saver;
        std::optional<bool> replace; // the question asked and its answer; not asked when empty
    };
    // Each restore records the file as it is on disk at that moment. Later steps depend on which
    // instance restored last relative to each hand edit.
    const auto restoreIn = [&state] (Instance& instance)
    { instance.processor->setStateInformation (state.getData(), (int) state.getSize()); };
    // An ASSERT failure here returns only from this lambda.
    const auto editByHand = [&myBass]
    { ASSERT_TRUE (myBass.replaceWithText (myBass.loadFileAsString().replace ("MyBass", "MyBasS"))); };

    // Step 3 edits the file, then restores into the second instance, so the edited file is the one
    // second knows and it saves without asking. Step 4 restores into the first instance first and
    // edits afterwards, so its save is asked about.
    const std::vector<Step> steps {
        { "the first instance saves after both restored: nothing changed since", [&]
          { restoreIn (first); restoreIn (second); },
          &first, std::nullopt },
        { "the second instance saves over it: asks, and keeps the first one's file", [] {}, &second, false },
        { "a hand edit, then a restore: the file as it is at the restore is the one known", [&]
          { editByHand(); restoreIn (second); },
          &second, std::nullopt },
        { "a hand edit after the restore asks", [&]
          { restoreIn (first); editByHand(); },
          &first, true },
    };

    float nudge = 0.1f;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.label);
        forgetQuestions();
        step.before();
        step.saver->processor->getParameters()[2]->setValueNotifyingHost (nudge += 0.1f);
        const auto soundAtSave = rawValues (*step.saver->processor);
        const auto before = bytesOfMyBass();

        step.saver->editor->saveCurrentPreset (false);
        // A restored state with a user source makes a plain save write to that file, so no name is
        // ever asked for.
        EXPECT_TRUE (suggestedNames.isEmpty());
        EXPECT_EQ (replaceQuestions, step.replace.has_value() ? juce::StringArray { changedQuestion } : juce::StringArray {});
        if (step.replace.has_value())
            answerReplace (*step.replace);

        if (step.replace == false)
        {
            EXPECT_EQ (bytesOfMyBass(), before);
            continue;
        }

        KestrixAudioProcessor reader;
        ASSERT_TRUE (kestrix::ui::presetfiles::loadUserPreset (reader, myBass).wasOk());
        EXPECT_EQ (rawValues (reader), soundAtSave);
    }
}

} // namespace
