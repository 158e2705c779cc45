/*
 * Reads a whole file into memory only when the path is a regular file within a size limit, and
 * otherwise reports why through one FileRead outcome. readRegularFile first checks the path's kind
 * through std::filesystem, then reads it. On Windows it reads through a JUCE stream; elsewhere it
 * reads through a descriptor whose own kind is checked again before any byte is read.
 * describeFailure turns an outcome into words for a message.
 */
#include "RegularFileReader.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#if !JUCE_WINDOWS
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kestrix::ui::files
{
namespace
{

FileRead outcomeOnly (FileRead::Outcome outcome)
{
    FileRead read;
    read.outcome = outcome;
    return read;
}

FileRead::Outcome kindOf (const juce::File& file)
{
    std::error_code error;
    const auto status = std::filesystem::status (std::filesystem::path (file.getFullPathName().toStdString()), error);
    // Missing is tested before the error code, so a path that does not exist reports missing even
    // if status also sets the error. status follows links, so a link to a regular file counts as
    // one.
    if (status.type() == std::filesystem::file_type::not_found)
        return FileRead::Outcome::missing;
    if (error)
        return FileRead::Outcome::cannotOpen;
    if (status.type() != std::filesystem::file_type::regular)
        return FileRead::Outcome::notARegularFile;
    return FileRead::Outcome::read;
}

#if JUCE_WINDOWS

FileRead readOpenedFile (const juce::File& file, juce::int64 maxBytes)
{
    juce::FileInputStream stream (file);
    if (!stream.openedOk())
        return outcomeOnly (FileRead::Outcome::cannotOpen);

    FileRead read;
    // Asks for one byte past the limit: with a limit of 100, getting 101 bytes means too large,
    // while exactly 100 still reads.
    read.outcome = stream.readIntoMemoryBlock (read.bytes, (juce::ssize_t) maxBytes + 1) > (size_t) maxBytes
                       ? FileRead::Outcome::tooLarge
                       : FileRead::Outcome::read;
    return read;
}

#else

// Closes the descriptor on every way out.
struct Descriptor
{
    explicit Descriptor (int opened) noexcept
        : fd (opened)
    {
    }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close (fd);
    }
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    const int fd;
};

FileRead readOpenedFile (const juce::File& file, juce::int64 maxBytes)
{
    // O_NONBLOCK: a pipe put in the file's place since its kind was checked opens at once
    // instead of waiting for a writer, and fstat below refuses it. On a regular file it changes
    // nothing.
    const Descriptor opened (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // ENXIO counts as the wrong kind of file; any other open failure counts as unreadable.
    if (opened.fd < 0)
        return outcomeOnly (errno == ENXIO ? FileRead::Outcome::notARegularFile : FileRead::Outcome::cannotOpen);

    struct stat info
    {
    };
    // fstat looks at the file actually opened, not the path, so a file swapped in since kindOf is
    // caught here.
    if (::fstat (opened.fd, &info) != 0)
        return outcomeOnly (FileRead::Outcome::cannotOpen);
    if (!S_ISREG (info.st_mode))
        return outcomeOnly (FileRead::Outcome::notARegularFile);

    FileRead read;
    read.outcome = FileRead::Outcome::read;

    // Reads 16 KiB at a time and checks the size after each chunk. With a limit of 20000, the
    // second chunk brings the total to 32768 and reading stops.
    char chunk[16384];
    for (;;)
    {
        const auto got = ::read (opened.fd, chunk, sizeof (chunk));
        // A read cut short by a signal is retried.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return outcomeOnly (FileRead::Outcome::cannotOpen);
        if (got == 0)
            return read;

        read.bytes.append (chunk, (size_t) got);
        if ((juce::int64) read.bytes.getSize() > maxBytes)
            return outcomeOnly (FileRead::Outcome::tooLarge);
    }
}

#endif

} // namespace

FileRead readRegularFile (const juce::File& file, juce::int64 maxBytes)
{
    // Both checks run: the path check gives missing and the file's kind up front, and the read
    // checks again on what it opens.
    if (const auto kind = kindOf (file); kind != FileRead::Outcome::read)
        return outcomeOnly (kind);

    return readOpenedFile (file, maxBytes);
}

bool isRegularFile (const juce::File& file)
{
    return kindOf (file) == FileRead::Outcome::read;
}

bool isFolder (const juce::File& file)
{
    std::error_code error;
    // The error_code form turns any failure into false instead of an exception.
    return std::filesystem::is_directory (std::filesystem::path (file.getFullPathName().toStdString()), error);
}

juce::String describeFailure (FileRead::Outcome outcome)
{
    switch (outcome)
    {
        // Each phrase reads after a file name. read has no failure text, and a value outside the
        // enum also gives empty text.
        case FileRead::Outcome::read: return {};
        case FileRead::Outcome::missing: return "does not exist";
        case FileRead::Outcome::notARegularFile: return "is not a regular file";
        case FileRead::Outcome::cannotOpen: return "cannot be read";
        case FileRead::Outcome::tooLarge: return "is too large";
    }
    return {};
}

} // namespace kestrix::ui::files
