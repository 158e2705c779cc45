#include "ui/files/WholeFileWriter.h"

#include <gtest/gtest.h>

#include "support/StreamThatStopsShort.h"
#include "support/UniqueTemporaryFolder.h"

#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
namespace files = kestrix::ui::files;

using testsupport::StreamThatStopsShort;

class WholeFileWriterTest : public ::testing::Test
{
protected:
    void TearDown() override { files::setStreamOpenerForTests ({}); }

    juce::File target() const { return folder.getFile().getChildFile ("Pad.xml"); }

    void writeOldContent() const
    {
        ASSERT_TRUE (folder.getFile().createDirectory());
        ASSERT_TRUE (target().replaceWithText (oldText));
    }

    // Every file in the folder but the target: what a failed write must not leave.
    juce::Array<juce::File> strayFiles() const
    {
        auto all = folder.getFile().findChildFiles (juce::File::findFilesAndDirectories, false);
        all.removeFirstMatchingValue (target());
        return all;
    }

    juce::TemporaryFile folder { "", juce::TemporaryFile::useHiddenFile };
    const juce::String oldText { "<PARAMS displayName=\"old\"/>" };
};

TEST_F (WholeFileWriterTest, ReplacesTheTargetAndLeavesNoTemporary)
{
    writeOldContent();

    const juce::String text (juce::CharPointer_UTF8 ("<PARAMS displayName=\"Gr\xc3\xbcn\"/>"));
    ASSERT_TRUE (files::replaceFileWhole (target(), text).wasOk());

    EXPECT_EQ (target().loadFileAsString(), text);
    EXPECT_TRUE (strayFiles().isEmpty());
}

TEST_F (WholeFileWriterTest, CreatesAMissingTarget)
{
    ASSERT_TRUE (folder.getFile().createDirectory());
    ASSERT_TRUE (files::replaceFileWhole (target(), juce::String ("abc")).wasOk());
    EXPECT_EQ (target().loadFileAsString(), "abc");
}

TEST_F (WholeFileWriterTest, AFailedWriteKeepsTheOldFileByteForByte)
{
    struct Case
    {
        const char* name;
        files::StreamOpener opener;
        const char* reason;
    };
    const std::vector<Case> cases {
        { "stops after 4 bytes", [] (const juce::File& f)
          { return std::make_unique<StreamThatStopsShort> (f, 4); },
          "cut short" },
        { "stops after 0 bytes", [] (const juce::File& f)
          { return std::make_unique<StreamThatStopsShort> (f, 0); },
          "cut short" },
        { "cannot be opened", [] (const juce::File&)
          { return std::unique_ptr<juce::OutputStream>(); },
          "cannot be written" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeOldContent();
        files::setStreamOpenerForTests (c.opener);

        const auto result = files::replaceFileWhole (target(), juce::String ("a much longer new content"));

        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << result.getErrorMessage();
        EXPECT_EQ (target().loadFileAsString(), oldText);
        EXPECT_TRUE (strayFiles().isEmpty());
    }
}

TEST_F (WholeFileWriterTest, RefusesAFolderInPlaceOfTheFileOrAMissingFolder)
{
    EXPECT_TRUE (files::replaceFileWhole (target(), juce::String ("x")).failed());

    ASSERT_TRUE (target().createDirectory());
    const auto result = files::replaceFileWhole (target(), juce::String ("x"));
    EXPECT_TRUE (result.failed());
    EXPECT_TRUE (target().isDirectory());
}

// Writes to the temporary file by its name, as the file stream does, and records the file's mode,
// owner and group when the first byte goes in: by then it must not be open to anyone the finished
// file is not.
class StreamThatSeesTheFile : public juce::OutputStream
{
public:
    StreamThatSeesTheFile (const juce::File& file, std::optional<struct stat>& statusAtFirstWrite)
        : temporary (file)
        , stream (file)
        , seenStatus (statusAtFirstWrite)
    {
    }

    bool write (const void* data, size_t numBytes) override
    {
        struct stat status
        {
        };
        if (!seenStatus.has_value() && stat (temporary.getFullPathName().toRawUTF8(), &status) == 0)
            seenStatus = status;
        return stream.write (data, numBytes);
    }

    void flush() override { stream.flush(); }
    bool setPosition (juce::int64 position) override { return stream.setPosition (position); }
    juce::int64 getPosition() override { return stream.getPosition(); }

private:
    juce::File temporary;
    juce::FileOutputStream stream;
    std::optional<struct stat>& seenStatus;
};

// The mode a new file gets under the process's file-creation mask.
int newFileMode()
{
    const auto mask = umask (0);
    umask (mask);
    return (int) (0666 & ~mask);
}

// The first names the writer draws for its temporary file, in order; later draws take the next.
const juce::StringArray firstTemporaryNames { ".kestrix-00000001.tmp", ".kestrix-00000002.tmp" };

// What users keep their files as: links from a dotfiles folder, private modes, read-only files
// and folders, names as long as the disk allows; and what someone else may have put where the
// writer's temporary file goes.
TEST (WholeFileWriterOnUsersFiles, FollowsLinksKeepsModesAndRefusesReadOnlyFiles)
{
    constexpr int modeOfANewFile = -2; // what the file-creation mask leaves of 666

    struct Case
    {
        const char* label;
        std::vector<std::pair<const char*, const char*>> links; // link, what it points to (as written in the link)
        std::vector<std::pair<const char*, int>> files;         // existing file (old bytes), its mode
        juce::String named;                                     // the name the writer is given
        juce::String written;                                   // the file that must hold the new bytes; refused when empty
        int mode;                                               // the written (or refused) file's mode afterwards
        const char* reason;                                     // what a refusal says
        int folderMode = 0755;
        bool namesDrawnInOrder = false;     // the temporary's names are firstTemporaryNames, then on
        bool modeSeenAtFirstWrite = false;  // the temporary already has `mode` when its first byte is written
        const char* neverCreated = nullptr; // a file the write must not bring into being
    };

    const auto longName = juce::String::repeatedString ("n", 246) + ".xml";
    const std::vector<Case> cases {
        { "a plain file", {}, { { "Pad.xml", 0644 } }, "Pad.xml", "Pad.xml", 0644, nullptr },
        { "a symbolic link", { { "Pad.xml", "dotfiles/Pad.xml" } }, { { "dotfiles/Pad.xml", 0644 } }, "Pad.xml", "dotfiles/Pad.xml", 0644, nullptr },
        { "a link to a link", { { "Pad.xml", "middle.xml" }, { "middle.xml", "dotfiles/Pad.xml" } }, { { "dotfiles/Pad.xml", 0600 } }, "Pad.xml", "dotfiles/Pad.xml", 0600, nullptr },
        { "a link given by its full path", { { "Pad.xml", "@/dotfiles/Pad.xml" } }, { { "dotfiles/Pad.xml", 0640 } }, "Pad.xml", "dotfiles/Pad.xml", 0640, nullptr },
        { "a dangling link into a folder", { { "Pad.xml", "dotfiles/New.xml" } }, { { "dotfiles/other.xml", 0644 } }, "Pad.xml", "dotfiles/New.xml", modeOfANewFile, nullptr },
        { "a dangling link into a missing folder", { { "Pad.xml", "missing/Pad.xml" } }, {}, "Pad.xml", {}, -1, "it links into a folder that does not exist" },
        { "links that loop", { { "Pad.xml", "Loop.xml" }, { "Loop.xml", "Pad.xml" } }, {}, "Pad.xml", {}, -1, "circle" },
        { "mode 600", {}, { { "Pad.xml", 0600 } }, "Pad.xml", "Pad.xml", 0600, nullptr },
        { "mode 640", {}, { { "Pad.xml", 0640 } }, "Pad.xml", "Pad.xml", 0640, nullptr },
        { "mode 444", {}, { { "Pad.xml", 0444 } }, "Pad.xml", {}, 0444, "the file is read-only" },
        { "a link to a mode-444 file", { { "Pad.xml", "dotfiles/Pad.xml" } }, { { "dotfiles/Pad.xml", 0444 } }, "Pad.xml", {}, 0444, "the file is read-only" },
        { "a 250-byte name", {}, { { longName.toRawUTF8(), 0600 } }, longName, longName, 0600, nullptr },
        { "a read-only folder", {}, { { "Pad.xml", 0644 } }, "Pad.xml", {}, 0644, "its folder is read-only", 0555 },
        { "mode 600, already on the temporary at its first write", {}, { { "Pad.xml", 0600 } }, "Pad.xml", "Pad.xml", 0600, nullptr, 0755, false, true },
        { "mode 4755, already on the temporary at its first write", {}, { { "Pad.xml", 04755 } }, "Pad.xml", "Pad.xml", 04755, nullptr, 0755, false, true },
        { "a new file, with the mask's mode at its first write", {}, {}, "Pad.xml", "Pad.xml", modeOfANewFile, nullptr, 0755, false, true },
        { "a link and a file where the temporary goes",
          { { ".kestrix-00000001.tmp", "dotfiles/Planted.xml" } },
          { { "Pad.xml", 0600 }, { ".kestrix-00000002.tmp", 0644 } },
          "Pad.xml",
          "Pad.xml",
          0600,
          nullptr,
          0755,
          true,
          false,
          "dotfiles/Planted.xml" },
    };

    const auto root = testsupport::uniqueTemporaryFolder ("kestrix-writer-users-files");
    const juce::String oldText ("old bytes");
    const juce::String newText ("new bytes, longer than the old ones");

    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.label);
        const auto folder = root.getChildFile (juce::String ((int) i));
        ASSERT_TRUE (folder.getChildFile ("dotfiles").createDirectory());

        for (const auto& [path, mode] : c.files)
        {
            // Written in place: the framework's replaceWithText would go through a temporary
            // whose longer name the 250-byte case does not leave room for.
            const auto file = folder.getChildFile (path);
            ASSERT_TRUE (file.appendText (oldText));
            ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), (mode_t) mode), 0);
        }
        for (const auto& [link, pointsTo] : c.links)
        {
            const auto text = juce::String (pointsTo).replace ("@", folder.getFullPathName());
            ASSERT_EQ (symlink (text.toRawUTF8(), folder.getChildFile (link).getFullPathName().toRawUTF8()), 0);
        }
        ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), (mode_t) c.folderMode), 0);

        juce::uint32 drawn = 0;
        if (c.namesDrawnInOrder)
            files::setTemporaryNameSourceForTests ([&drawn]
                                                   { return ++drawn; });
        std::optional<struct stat> statusAtFirstWrite;
        if (c.modeSeenAtFirstWrite)
            files::setStreamOpenerForTests ([&statusAtFirstWrite] (const juce::File& temporary)
                                            { return std::make_unique<StreamThatSeesTheFile> (temporary, statusAtFirstWrite); });

        const auto result = files::replaceFileWhole (folder.getChildFile (c.named), newText);
        chmod (folder.getFullPathName().toRawUTF8(), 0755);
        files::setTemporaryNameSourceForTests ({});
        files::setStreamOpenerForTests ({});

        const auto expectedMode = c.mode == modeOfANewFile ? newFileMode() : c.mode;
        if (c.modeSeenAtFirstWrite)
        {
            const auto modeAtFirstWrite = statusAtFirstWrite.has_value() ? (int) (statusAtFirstWrite->st_mode & 07777) : -1;
            EXPECT_EQ (modeAtFirstWrite, expectedMode) << std::oct << modeAtFirstWrite;
        }
        if (c.namesDrawnInOrder)
            EXPECT_GT (drawn, 2u) << "the names already taken were passed over";
        if (c.neverCreated != nullptr)
            EXPECT_FALSE (folder.getChildFile (c.neverCreated).exists()) << c.neverCreated;

        if (c.written.isNotEmpty())
        {
            EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
            EXPECT_EQ (folder.getChildFile (c.written).loadFileAsString(), newText);
        }
        else
        {
            EXPECT_TRUE (result.failed());
            EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << result.getErrorMessage();
        }

        // The old bytes stand wherever the new ones were not meant to go.
        for (const auto& [path, mode] : c.files)
            if (juce::String (path) != c.written)
                EXPECT_EQ (folder.getChildFile (path).loadFileAsString(), oldText) << path;

        if (expectedMode >= 0)
        {
            const auto modeOf = c.written.isNotEmpty() ? c.written : juce::String (c.files.back().first);
            struct stat status
            {
            };
            ASSERT_EQ (stat (folder.getChildFile (modeOf).getFullPathName().toRawUTF8(), &status), 0);
            EXPECT_EQ (status.st_mode & 07777, (mode_t) expectedMode) << std::oct << (status.st_mode & 07777);
        }

        for (const auto& [link, pointsTo] : c.links)
        {
            const auto linkFile = folder.getChildFile (link);
            EXPECT_TRUE (linkFile.isSymbolicLink()) << link;
            EXPECT_EQ (linkFile.getNativeLinkedTarget(), juce::String (pointsTo).replace ("@", folder.getFullPathName())) << link;
        }

        // What stood at a temporary's name before is someone else's, and stays.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
            if (!c.namesDrawnInOrder || !firstTemporaryNames.contains (entry.getFile().getFileName()))
                EXPECT_FALSE (files::isTemporaryName (entry.getFile().getFileName())) << "left behind: " << entry.getFile().getFullPathName();
    }

    root.deleteRecursively();
}

// A group this process may give its files besides its own: any for an administrator, else one it
// belongs to as well.
std::optional<gid_t> secondGroupOfThisProcess()
{
    if (geteuid() == 0)
        return getegid() + 1;

    std::vector<gid_t> groups ((size_t) juce::jmax (0, getgroups (0, nullptr)));
    groups.resize ((size_t) juce::jmax (0, getgroups ((int) groups.size(), groups.data())));
    for (const auto group : groups)
        if (group != getegid())
            return group;
    return std::nullopt;
}

// Files shared with a group, and a user's file saved by an administrator: the kept mode means what
// it meant only with the file's own owner and group, which the temporary has from its first byte
// (never the group it was created with), and the saved file keeps.
TEST (WholeFileWriterOnUsersFiles, KeepsTheOwnerAndGroupFromTheFirstByte)
{
    const auto group = secondGroupOfThisProcess();
    if (!group.has_value())
        GTEST_SKIP() << "this process has no second group to give a file";

    struct Case
    {
        const char* label;
        bool linked; // Pad.xml links to dotfiles/Pad.xml, which is written
        uid_t owner;
        gid_t group;
        int mode;
    };
    std::vector<Case> cases {
        { "a file shared with another group", false, geteuid(), *group, 0640 },
        { "a linked file shared with another group", true, geteuid(), *group, 0660 },
        { "a set-group-ID file of another group", false, geteuid(), *group, 02750 },
    };
    if (geteuid() == 0)
        cases.push_back ({ "a user's file saved by an administrator", false, 65534, 65534, 0600 });

    const auto root = testsupport::uniqueTemporaryFolder ("kestrix-writer-owners");
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.label);
        const auto folder = root.getChildFile (juce::String ((int) i));
        ASSERT_TRUE (folder.getChildFile ("dotfiles").createDirectory());
        const auto written = folder.getChildFile (c.linked ? "dotfiles/Pad.xml" : "Pad.xml");
        ASSERT_TRUE (written.replaceWithText ("old bytes"));
        ASSERT_EQ (chown (written.getFullPathName().toRawUTF8(), c.owner, c.group), 0);
        ASSERT_EQ (chmod (written.getFullPathName().toRawUTF8(), (mode_t) c.mode), 0);
        if (c.linked)
            ASSERT_EQ (symlink ("dotfiles/Pad.xml", folder.getChildFile ("Pad.xml").getFullPathName().toRawUTF8()), 0);

        std::optional<struct stat> atFirstWrite;
        files::setStreamOpenerForTests ([&atFirstWrite] (const juce::File& temporary)
                                        { return std::make_unique<StreamThatSeesTheFile> (temporary, atFirstWrite); });
        const auto result = files::replaceFileWhole (folder.getChildFile ("Pad.xml"), juce::String ("new bytes"));
        files::setStreamOpenerForTests ({});

        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
        EXPECT_EQ (written.loadFileAsString(), "new bytes");
        struct stat afterwards
        {
        };
        ASSERT_EQ (stat (written.getFullPathName().toRawUTF8(), &afterwards), 0);
        ASSERT_TRUE (atFirstWrite.has_value());

        for (const auto& [when, status] : { std::pair { "at the first write", *atFirstWrite }, std::pair { "afterwards", afterwards } })
        {
            EXPECT_EQ (status.st_uid, c.owner) << when;
            EXPECT_EQ (status.st_gid, c.group) << when;
            EXPECT_EQ (status.st_mode & 07777, (mode_t) c.mode) << when << ": " << std::oct << (status.st_mode & 07777);
        }
    }

    root.deleteRecursively();
}

TEST_F (WholeFileWriterTest, TemporariesHaveAShortNameOfTheirOwnWhateverTheTarget)
{
    struct Name
    {
        const char* name;
        bool ours;
    };
    const Name names[] {
        { ".kestrix-0123abcd.tmp", true },
        { ".kestrix-89abcdef.tmp", true },
        { ".kestrix-0123ABCD.tmp", false },
        { ".kestrix-0123abc.tmp", false },
        { ".kestrix-0123abcde.tmp", false },
        { "kestrix-0123abcd.tmp", false },
        { ".kestrix-0123abcd.tmp.xml", false },
        { ".Bass_tempA.xml", false },
        { ".draft_temp2024.xml", false },
        { ".Pad_temp0123abcd.xml", false },
    };
    for (const auto& n : names)
        EXPECT_EQ (files::isTemporaryName (n.name), n.ours) << n.name;

    // The temporary a save makes is one of those, of the same length for any target: seen
    // through a stream that records its file and then stops short.
    ASSERT_TRUE (folder.getFile().createDirectory());
    for (const auto& target : { juce::String ("a.xml"), juce::String::repeatedString ("n", 251) + ".xml" })
    {
        juce::File temporary;
        files::setStreamOpenerForTests ([&temporary] (const juce::File& file)
                                        {
                                            temporary = file;
                                            return std::make_unique<StreamThatStopsShort> (file, 0); });
        EXPECT_TRUE (files::replaceFileWhole (folder.getFile().getChildFile (target), juce::String ("x")).failed());
        EXPECT_TRUE (files::isTemporaryName (temporary.getFileName())) << temporary.getFileName();
        EXPECT_EQ (temporary.getParentDirectory(), folder.getFile());
    }
}

TEST_F (WholeFileWriterTest, CleansOnlyItsOwnTemporariesOlderThanAMinute)
{
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto now = juce::Time::getCurrentTime();
    const auto twoMinutesAgo = now - juce::RelativeTime::minutes (2.0);

    struct Leftover
    {
        const char* name;
        juce::Time modified;
        bool removed;
    };
    const Leftover leftovers[] {
        { ".kestrix-0123abcd.tmp", twoMinutesAgo, true },
        { ".kestrix-fedcba98.tmp", twoMinutesAgo, true },
        { ".kestrix-89abcdef.tmp", now, false }, // a save that may still be running
        { ".Bass_tempA.xml", twoMinutesAgo, false },
        { ".draft_temp2024.xml", twoMinutesAgo, false },
        { ".Pad_temp0123abcd.xml", twoMinutesAgo, false },
        { ".kestrix-0123ABCD.tmp", twoMinutesAgo, false },
        { "Pad.xml", twoMinutesAgo, false },
    };
    for (const auto& leftover : leftovers)
    {
        const auto file = folder.getFile().getChildFile (leftover.name);
        ASSERT_TRUE (file.replaceWithText ("x"));
        ASSERT_TRUE (file.setLastModificationTime (leftover.modified));
    }

    files::removeLeftoverTemporaries (folder.getFile());

    for (const auto& leftover : leftovers)
        EXPECT_NE (folder.getFile().getChildFile (leftover.name).exists(), leftover.removed) << leftover.name;
}

} // namespace
