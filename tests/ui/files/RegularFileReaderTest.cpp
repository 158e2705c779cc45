/*
 * Checks that readRegularFile reads regular files, directly or through a symbolic link, and
 * reports pipes, sockets, devices and folders as notARegularFile and absent paths as missing. The
 * fixture gives each test a unique temporary folder, deleted in TearDown. It can also bind a Unix
 * socket there, whose descriptor the destructor closes. Each read runs inside the named pipe's
 * readsWithoutWaiting check, and isRegularFile must agree with whether the outcome is read. A
 * second test pins the size limit and the failure descriptions.
 */
#include "ui/files/RegularFileReader.h"

#include <gtest/gtest.h>

#include "support/NamedPipe.h"
#include "support/UniqueTemporaryFolder.h"

#include <sys/socket.h>
#include <sys/un.h>

namespace
{
namespace files = kestrix::ui::files;
using Outcome = files::FileRead::Outcome;

class RegularFileReaderTest : public ::testing::Test
{
protected:
    void TearDown() override { folder.deleteRecursively(); }

    // A listening socket bound at the path, closed with the test.
    juce::File socketAt (const char* name)
    {
        const auto path = folder.getChildFile (name);
        socketDescriptor = ::socket (AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        // Copies at most one byte less than sun_path holds, so the zeroed last byte stays the
        // terminator.
        std::strncpy (address.sun_path, path.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
        EXPECT_EQ (::bind (socketDescriptor, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
        return path;
    }

    ~RegularFileReaderTest() override
    {
        // The descriptor stays -1 unless socketAt ran, so only a made socket is closed.
        if (socketDescriptor >= 0)
            ::close (socketDescriptor);
    }

    const juce::File folder = testsupport::uniqueTemporaryFolder ("regular-file-reader");
    int socketDescriptor = -1;
};

TEST_F (RegularFileReaderTest, ReadsOnlyRegularFilesWithinTheirSize)
{
    const auto text = folder.getChildFile ("preset.xml");
    ASSERT_TRUE (text.replaceWithText ("<PARAMS/>"));
    const auto empty = folder.getChildFile ("empty.xml");
    ASSERT_TRUE (empty.create());
    const auto linked = folder.getChildFile ("linked.xml");
    ASSERT_TRUE (text.createSymbolicLink (linked, true));
    const testsupport::NamedPipe pipe (folder.getChildFile ("pipe.xml"));
    ASSERT_TRUE (pipe.exists());
    const auto linkedPipe = folder.getChildFile ("linked-pipe.xml");
    ASSERT_TRUE (pipe.file.createSymbolicLink (linkedPipe, true));

    struct Case
    {
        const char* name;
        juce::File file;
        Outcome expected;
        juce::String bytes;
    };
    // Every case but the two regular-file contents expects empty bytes, so a refused or missing
    // file must yield no data.
    const Case cases[] {
        { "a regular file", text, Outcome::read, "<PARAMS/>" },
        { "an empty file", empty, Outcome::read, "" },
        { "a link to a regular file", linked, Outcome::read, "<PARAMS/>" },
        { "a named pipe", pipe.file, Outcome::notARegularFile, "" },
        { "a link to a named pipe", linkedPipe, Outcome::notARegularFile, "" },
        { "a socket", socketAt ("socket.xml"), Outcome::notARegularFile, "" },
        { "a device that never ends", juce::File ("/dev/zero"), Outcome::notARegularFile, "" },
        { "a folder", folder, Outcome::notARegularFile, "" },
        { "nothing", folder.getChildFile ("absent.xml"), Outcome::missing, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        files::FileRead read;
        // The test expects this wrapper to report true, so a read that blocks on the pipe fails
        // the case.
        EXPECT_TRUE (pipe.readsWithoutWaiting ([&]
                                               { read = files::readRegularFile (c.file, 1024); }));
        EXPECT_EQ (read.outcome, c.expected);
        EXPECT_EQ (read.bytes.toString(), c.bytes);
        // Only the three cases expected to read count as regular files here.
        EXPECT_EQ (files::isRegularFile (c.file), c.expected == Outcome::read);
    }
}

TEST_F (RegularFileReaderTest, AFileOverTheLimitIsRefusedAfterReadingOneByteMore)
{
    const auto file = folder.getChildFile ("big.json");
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("x", 1025)));

    // A 1025-byte file against a 1024 limit is tooLarge, but a 1025 limit returns all 1025 bytes,
    // so a file exactly at the limit is read.
    EXPECT_EQ (files::readRegularFile (file, 1024).outcome, Outcome::tooLarge);
    EXPECT_EQ (files::readRegularFile (file, 1025).bytes.getSize(), 1025u);
    EXPECT_EQ (files::describeFailure (Outcome::tooLarge), "is too large");
    EXPECT_EQ (files::describeFailure (Outcome::notARegularFile), "is not a regular file");
}

} // namespace
