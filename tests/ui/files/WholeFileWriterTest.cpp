#include "ui/files/WholeFileWriter.h"

#include <gtest/gtest.h>

#include "support/StreamThatStopsShort.h"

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
        { "stops after 4 bytes", [] (const juce::File& f) { return std::make_unique<StreamThatStopsShort> (f, 4); }, "cut short" },
        { "stops after 0 bytes", [] (const juce::File& f) { return std::make_unique<StreamThatStopsShort> (f, 0); }, "cut short" },
        { "cannot be opened", [] (const juce::File&) { return std::unique_ptr<juce::OutputStream>(); }, "cannot be written" },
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

TEST_F (WholeFileWriterTest, KnowsTheTemporariesThatACrashLeavesBehind)
{
    const auto dir = folder.getFile();
    EXPECT_TRUE (files::isLeftoverTemporary (dir.getChildFile (".Pad_temp0123abcd.xml")));
    EXPECT_TRUE (files::isLeftoverTemporary (dir.getChildFile (".Pad_temp7f3.xml")));
    EXPECT_TRUE (files::isLeftoverTemporary (dir.getChildFile (".Kestrix_temp89abcdef.settings")));
    EXPECT_FALSE (files::isLeftoverTemporary (dir.getChildFile ("Pad_temp0123abcd.xml")));
    EXPECT_FALSE (files::isLeftoverTemporary (dir.getChildFile (".Pad_temp.xml")));
    EXPECT_FALSE (files::isLeftoverTemporary (dir.getChildFile (".Pad_tempo.xml")));
    EXPECT_FALSE (files::isLeftoverTemporary (dir.getChildFile (".Pad_temp0123abcd9.xml")));
}

} // namespace
